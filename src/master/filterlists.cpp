#include "filterlists.h"

#include "db/connection.h"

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
    return firstColumn(connection.select(QStringLiteral("SELECT carabayar FROM carabayar ORDER BY idx "), Retry::Yes));
}

QStringList paymentMethodFilterItems(Connection &connection)
{
    return QStringList{QStringLiteral("SEMUA")} + paymentMethodNames(connection);
}

QStringList outletNumbers(Connection &connection)
{
    return firstColumn(connection.select(QStringLiteral("SELECT msisdn FROM rs ORDER BY msisdn")));
}

QStringList canvaserFilterItems(Connection &connection)
{
    return firstColumn(connection.select(QStringLiteral("SELECT idcanvaser FROM canvaser ORDER BY idcanvaser")));
}

} // namespace kalawa
