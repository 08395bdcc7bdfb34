/*
 * Deletes, settles and approves stored orders, each in a single transaction. refusalOf runs the
 * approval checks: as a plain read for approvalRefusal, or with FOR UPDATE inside approveOrder.
 * commandOf then builds the command from the rows refusalOf has locked and from the shop settings
 * read within the same transaction. Deletion and the approval write both go through
 * keepDaySummary, so the day summary follows them.
 */
#include "notachanges.h"

#include "base/session.h"
#include "db/connection.h"
#include "db/sql.h"
#include "ledger/daysummary.h"
#include "ledger/notaguard.h"
#include "shop/commands.h"
#include "shop/shopsettings.h"

#include <QList>
#include <QStringList>

namespace kalawa {

namespace {

// A column that must hold one value on every row of a nota, since approval
// builds the one command from the first row; the caption names it in the
// refusal.
struct SingleValue
{
    QString column;
    QString caption;
};

// Sales rows differ per product, so only outlet, canvaser and method must agree. A deposit nota
// must also agree on its amount. The final return is reached only for a value outside the enum.
QList<SingleValue> singleValues(OrderTable table)
{
    const SingleValue method{QStringLiteral("carabayar"), QStringLiteral("Cara Bayar")};
    const SingleValue amount{QStringLiteral("nominal"), QStringLiteral("Nominal")};
    switch (table) {
    case OrderTable::Sales:
        return {{QStringLiteral("msisdnrs"), QStringLiteral("RS")},
            {QStringLiteral("idcanvaser"), QStringLiteral("Canvaser")}, method};
    case OrderTable::CanvaserDeposit:
        return {{QStringLiteral("idcanvaser"), QStringLiteral("Canvaser")}, method, amount};
    case OrderTable::AgentDeposit: return {{QStringLiteral("idagen"), QStringLiteral("Agen")}, method, amount};
    }
    return {};
}

// The refusals of approvalRefusal; lock is " FOR UPDATE" inside the
// approval, so that the rows read are the rows it writes.
QString refusalOf(Connection &connection, OrderTable table, const QString &nota, const QString &lock)
{
    const QList<SingleValue> single = singleValues(table);
    // One query returns the row count in column 0 and, in column i+1, the distinct count of
    // single[i].
    QStringList counts{QStringLiteral("COUNT(*)")};
    for (const SingleValue &value : single)
        counts << "COUNT(DISTINCT " + value.column + ")";
    const QString from = " FROM " + tableName(table) + whereNota(nota);
    const ResultSet distinct = connection.select("SELECT " + counts.join(QLatin1Char(',')) + from + lock, Retry::Yes);
    if (distinct.value(0, 0).toInt() == 0)
        return notaNotFound(nota);
    for (int i = 0; i < single.size(); ++i) {
        // For example, a deposit nota whose rows hold two different carabayar values counts 2 in
        // that column, and is refused with the caption "Cara Bayar".
        if (distinct.value(0, i + 1).toInt() > 1)
            return "Nota " + nota + " berisi lebih dari satu " + single.at(i).caption + ", tidak dapat diapproval";
    }
    const ResultSet row
        = connection.select("SELECT statusbayar,carabayar" + from + " ORDER BY idx LIMIT 1" + lock, Retry::Yes);
    // Only the first row's status and method are read. The method check above has already ensured
    // that every row shares the first row's method. needsSettlement is queried only when that row
    // is not settled.
    if (!isSettled(row.value(0, 0).toString()) && needsSettlement(connection, row.value(0, 1).toString()))
        return "Mohon lakukan pelunasan dahulu untuk nota : " + nota;
    return QString();
}

// The command of the nota's rows (locked already by refusalOf) with the formats and PIN stored now.
QString commandOf(Connection &connection, OrderTable table, const QString &nota)
{
    // Read inside the approval's transaction, so the command uses the formats and PINs stored at
    // this moment.
    const ShopSettings shop = loadShopSettings(connection);
    const QString from = " FROM " + tableName(table) + whereNota(nota) + " ORDER BY idx";
    if (table == OrderTable::Sales) {
        // Sales give one command line per row in idx order, built from qty as display text and the
        // product code. The outlet comes from the first row, which refusalOf has made the same on
        // every row.
        const ResultSet rows = connection.select("SELECT kodeproduk,qty,msisdnrs" + from + " FOR UPDATE");
        QList<OrderLine> lines;
        for (int row = 0; row < rows.rowCount(); ++row)
            lines.append({displayText(rows.value(row, 1)), rows.value(row, 0).toString()});
        return salesOrderCommand(shop.formatorder, rows.value(0, 2).toString(), lines, shop.pin);
    }
    // Deposits build the command from the first row alone; party and nominal were checked as
    // single-valued.
    const ResultSet row = connection.select("SELECT " + partyColumn(table) + ",nominal" + from + " LIMIT 1 FOR UPDATE");
    const bool agent = table == OrderTable::AgentDeposit;
    return depositCommand(agent ? shop.formatdepagen : shop.formatdep, row.value(0, 0).toString(),
        row.value(0, 1).toDouble(), agent ? shop.pinagen : shop.pin);
}

} // namespace

bool deleteOrder(Connection &connection, OrderTable table, const QString &nota)
{
    bool deleted = false;
    connection.transaction([&] {
        // Deletion is allowed when no row is approved. This includes a nota with no rows left,
        // which then returns true and deletes nothing.
        deleted = !lockNota(connection, table, nota).approved;
        if (!deleted)
            return;
        keepDaySummary(
            connection, table, nota, [&] { connection.exec("DELETE FROM " + tableName(table) + whereNota(nota)); });
    });
    return deleted;
}

QString settleOrder(Connection &connection, OrderTable table, const QString &nota, const QString &user)
{
    QString refusal;
    connection.transaction([&] {
        const QString name = tableName(table);
        // Locks every row of the nota, but only the first row's status decides whether the nota is
        // already settled.
        const ResultSet row = connection.select("SELECT statusbayar FROM " + name + whereNota(nota) + " FOR UPDATE");
        refusal = row.isEmpty()                     ? notaNotFound(nota)
            : isSettled(row.value(0, 0).toString()) ? QStringLiteral("Sudah Lunas sebelumnya !")
                                                    : QString();
        if (refusal.isEmpty())
            connection.exec("UPDATE " + name + " SET statusbayar=" + sql::text("LUNAS|" + user) + whereNota(nota));
    });
    return refusal;
}

QString approvalRefusal(Connection &connection, OrderTable table, const QString &nota)
{
    // Takes no lock, so the answer can change before an approval; approveOrder therefore runs the
    // same checks again under lock.
    return refusalOf(connection, table, nota, QString());
}

QString approveOrder(Connection &connection, OrderTable table, const QString &nota, const Session &session)
{
    QString refusal;
    connection.transaction([&] {
        refusal = refusalOf(connection, table, nota, QStringLiteral(" FOR UPDATE"));
        if (!refusal.isEmpty())
            return;
        // Built before the write, from the rows as they stand when locked.
        const QString command = commandOf(connection, table, nota);
        keepDaySummary(connection, table, nota, [&] {
            // flag 0 makes orderOutcome report the nota as queued again, whatever state it had
            // before.
            connection.exec("UPDATE " + tableName(table)
                + " SET approval=" + sql::text(session.user + "|" + session.workstation)
                + ",formatsms=" + sql::text(command) + ",flag=0" + whereNota(nota));
        });
    });
    return refusal;
}

} // namespace kalawa
