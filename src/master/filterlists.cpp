/*
 * Reads the short lists behind the filter and choice boxes: payment methods, outlet numbers
 * matching typed text, and canvaser or agent ids.
 */
#include "filterlists.h"

#include "db/connection.h"
#include "db/sql.h"
#include "master/outlets.h"
#include "master/partners.h"
#include "master/paymentmethods.h"

namespace kalawa {

namespace {

QStringList firstColumn(const ResultSet &rows)
{
    QStringList values;
    for (const QVariantList &row : rows.rows())
        values << row.at(0).toString();
    return values;
}

} // namespace

QStringList paymentMethodNames(Connection &connection)
{
    const ResultSet methods = paymentMethodList(connection);
    QStringList names;
    for (int row = 0; row < methods.rowCount(); ++row)
        names << methods.value(row, QStringLiteral("carabayar")).toString();
    return names;
}

QStringList paymentMethodFilterItems(Connection &connection)
{
    // "SEMUA" comes first so that index 0 of each filter lets every method through.
    return QStringList{kAllPaymentMethods} + paymentMethodNames(connection);
}

QStringList matchingOutletNumbers(Connection &connection, const QString &typed)
{
    if (typed.isEmpty())
        return {};
    const QString limit = QStringLiteral(" LIMIT ") + sql::integer(kOutletMatches);
    // Each half is capped at kOutletMatches before the union. GROUP BY keeps a number found by
    // both halves once, and MIN(side) ranks it as a start match. For example, "0812" typed as "08"
    // is listed among the starts. The outer LIMIT caps the merged list again.
    return firstColumn(connection.select("SELECT msisdn FROM ((SELECT msisdn,0 AS side FROM rs WHERE msisdn LIKE "
            + sql::startsWith(typed) + " ORDER BY msisdn" + limit + ") UNION ALL (SELECT msisdn,1 FROM rs WHERE "
            + msisdnEndsWith(typed) + " ORDER BY msisdnbalik" + limit
            + ")) AS found GROUP BY msisdn ORDER BY MIN(side),msisdn" + limit,
        Retry::Yes));
}

QStringList partnerIds(Connection &connection, PartnerKind kind)
{
    const PartnerTable &t = partnerTable(kind);
    // The table and id column names are spliced in from partnerTable, not quoted as values.
    return firstColumn(connection.select("SELECT " + t.id + " FROM " + t.table + " ORDER BY " + t.id, Retry::Yes));
}

} // namespace kalawa
