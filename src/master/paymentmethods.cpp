/*
 * Reads, adds and deletes rows of the carabayar table. The list is ordered by idx. Adding checks
 * the name, rejects an existing name and stores the settlement flag as text.
 */
#include "paymentmethods.h"

#include "db/columns.h"
#include "db/connection.h"
#include "db/sql.h"

namespace kalawa {

ResultSet paymentMethodList(Connection &connection)
{
    // Ordered by idx, with Retry::Yes passed to select.
    return connection.select(QStringLiteral("SELECT * FROM carabayar order by idx"), Retry::Yes);
}

PaymentMethodSave addPaymentMethod(Connection &connection, const QString &name, bool needsSettlement)
{
    // An empty name returns Empty before any query; this function does no trimming.
    if (name.isEmpty())
        return {PaymentMethodSave::Empty, {}};
    checkFields(
        connection, QStringLiteral("carabayar"), {{QStringLiteral("carabayar"), name, QStringLiteral("Cara Bayar")}});
    // Quoted once and reused in both the lookup and the insert.
    const QString quoted = sql::text(name);
    const ResultSet stored = connection.select("SELECT carabayar FROM carabayar WHERE carabayar=" + quoted);
    if (!stored.isEmpty())
        return {PaymentMethodSave::Duplicate, stored.firstText()};
    connection.exec("INSERT INTO carabayar (carabayar,perlupelunasan) VALUES (" + quoted + ","
        + sql::text(needsSettlement ? "YA" : "TIDAK") + ")");
    return {};
}

void deletePaymentMethod(Connection &connection, const QString &name)
{
    // Deletes every row whose carabayar equals the name exactly; a name with no match changes
    // nothing.
    connection.exec("DELETE FROM carabayar WHERE carabayar=" + sql::text(name));
}

} // namespace kalawa
