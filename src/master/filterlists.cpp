#include "filterlists.h"

#include "db/connection.h"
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
    return QStringList{kAllPaymentMethods} + paymentMethodNames(connection);
}

QStringList outletNumbers(Connection &connection)
{
    return firstColumn(connection.select(QStringLiteral("SELECT msisdn FROM rs ORDER BY msisdn")));
}

QStringList partnerIds(Connection &connection, PartnerKind kind)
{
    const PartnerTable &t = partnerTable(kind);
    return firstColumn(connection.select("SELECT " + t.id + " FROM " + t.table + " ORDER BY " + t.id, Retry::Yes));
}

} // namespace kalawa
