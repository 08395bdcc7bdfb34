/*
 * Stores, lists and totals the transfers of the canvaser and agent deposit tables.
 * saveDepositEntry checks a typed nota before it opens any transaction. Inside one transaction it
 * writes the table's guard row, locks the nota, looks for a matching transfer, numbers the nota
 * and inserts the row through keepDaySummary, so the day summary moves with the insert.
 * searchDepositRows and depositRowTotals build their condition with the same where, so a list and
 * its totals always cover the same rows.
 */
#include "depositledger.h"

#include "base/helpers.h"
#include "db/connection.h"
#include "db/sql.h"
#include "ledger/daysummary.h"
#include "ledger/notaguard.h"
#include "ledger/replyoutcome.h"
#include "shop/commands.h"
#include "shop/shopsettings.h"

namespace kalawa {

namespace {

// The search key is tried against the party column, nota, note and nominal; the date range is
// inclusive at both ends; the payment method is added only when one is given, and the filter's
// canvaser is never read.
QString where(OrderTable table, const OrderFilter &filter)
{
    const QString key = sql::contains(filter.query.key);
    QString text = "(" + partyColumn(table) + " like " + key + " or nota like " + key + " or catatan like " + key
        + " or nominal like " + key + ") and tanggal between " + sql::date(filter.query.from) + " AND "
        + sql::date(filter.query.to);
    if (!filter.paymentMethod.isEmpty())
        text += " AND carabayar=" + sql::text(filter.paymentMethod);
    return text;
}

} // namespace

LedgerSave saveDepositEntry(Connection &connection, OrderTable table, const DepositEntry &entry)
{
    // Only the exact text kAutoNota asks for numbering. Any other nota is checked here, so a bad
    // one returns InvalidNota before a transaction is opened or anything is written.
    const bool numbered = entry.nota == kAutoNota;
    if (!numbered) {
        if (const QString fault = typedNotaFault(entry.nota); !fault.isEmpty())
            return {LedgerSave::InvalidNota, {}, fault};
    }
    const QString name = tableName(table);
    const QString party = partyColumn(table);
    const QString nominal = sql::integer(entry.nominal);
    LedgerSave result;
    connection.transaction([&] {
        // The guard row is written before any read. A second save into the same table through
        // another node is then rejected at commit and runs again, and this time it sees this row
        // as a duplicate.
        guardRow(connection, name);
        // Reset on every run of the lambda, so a rerun after a rejected commit starts from Saved
        // with the typed nota; a numbered nota is filled in further down.
        result = {LedgerSave::Saved, entry.nota, {}};
        if (!numbered && lockNota(connection, table, entry.nota).rows > 0) {
            result = {LedgerSave::NotaExists, {}, notaTaken(entry.nota)};
            return;
        }
        // Any stored transfer with the same party id, date and nominal counts as a duplicate,
        // whatever its nota; Duplicate carries no message.
        if (!connection
                 .select("SELECT idx FROM " + name + " WHERE " + party + "=" + sql::text(entry.id)
                     + " AND tanggal=" + sql::date(entry.date) + " AND nominal=" + nominal + " LIMIT 1")
                 .isEmpty()) {
            result = {LedgerSave::Duplicate, {}, {}};
            return;
        }
        // Numbering comes after both checks and inside the guarded transaction, so two concurrent
        // saves cannot take the same number.
        if (numbered)
            result.nota = nextNota(connection, table);
        keepDaySummary(connection, table, result.nota, [&] {
            connection.exec("INSERT INTO " + name + " (nota,tanggal,waktu," + party
                + ",nominal,catatan,flag,op,carabayar) VALUES (" + sql::text(result.nota) + "," + sql::date(entry.date)
                + "," + sql::text(entry.time) + "," + sql::text(entry.id) + "," + nominal + "," + sql::text(entry.note)
                + ",0," + sql::text(entry.user) + "," + sql::text(entry.paymentMethod) + ")");
        });
    });
    // Holds whatever the last run of the transaction body assigned.
    return result;
}

ResultSet searchDepositRows(Connection &connection, OrderTable table, const OrderFilter &filter)
{
    // The numeric flag is shown as text: 0, 1, and any other value each get their own label. hasil
    // comes from orderOutcome.
    ResultSet rows = connection.select("select idx,tanggal,waktu,nota," + partyColumn(table)
            + ",nominal,catatan,carabayar,statusbayar,approval,IF(flag=0,\"BELUM SMS\",IF(flag=1,\"TERKIRIM\","
              "\"GAGAL KIRIM\")) as flag,formatsms,respond,op,"
            + orderOutcome() + " AS hasil from " + tableName(table) + " WHERE " + where(table, filter)
            + " ORDER BY idx desc limit " + sql::limit(filter.query.limit),
        Retry::Yes);
    const ShopSettings shop = loadShopSettings(connection);
    // The agent table masks shop.pinagen; both other tables mask shop.pin.
    return withMaskedCommands(
        std::move(rows), QStringLiteral("formatsms"), table == OrderTable::AgentDeposit ? shop.pinagen : shop.pin);
}

QString depositRowTotals(Connection &connection, OrderTable table, const OrderFilter &filter)
{
    const ResultSet sum
        = connection.select("select sum(nominal)," + outcomeCountColumns(orderOutcome(), QStringLiteral("idx"))
                + " FROM " + tableName(table) + " WHERE " + where(table, filter),
            Retry::Yes);
    // With no matching rows, SUM gives NULL, and the total is then written as 0 rather than as an
    // empty value.
    const bool none = sum.isEmpty() || sum.value(0, 0).isNull();
    return " Total = " + (none ? QStringLiteral("0") : formatNumber(displayText(sum.value(0, 0)))) + ","
        + outcomeCountText(sum.value(0, 1).toLongLong(), sum.value(0, 2).toLongLong());
}

ResultSet depositRowOfNota(Connection &connection, OrderTable table, const QString &nota)
{
    return connection.select("SELECT * FROM " + tableName(table) + whereNota(nota) + " ORDER BY idx LIMIT 1");
}

} // namespace kalawa
