/*
 * Moves approved commands of the order tables through their sending. pendingCommands lists up to
 * five queued commands; claimCommand then marks their rows in flight and reads what the command
 * names. storeCommandResult writes the reply with its outcome and flag 1 or -1, and records a sent
 * command in kiriman. Later, sentCommands and storeLateReply let a reply that came after the wait
 * land on its order. Every change to an order's rows is wrapped in keepDaySummary, so the day
 * summary is taken away before the change and added back after it.
 */
#include "commandqueue.h"

#include "db/connection.h"
#include "db/sql.h"
#include "ledger/daysummary.h"
#include "ledger/notaguard.h"
#include "ledger/replyoutcome.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kalawa {

namespace {

QString notaOfDay(const QString &nota, const QDate &today)
{
    // The nota's rows dated the given day, so a nota number that repeats on another day is never
    // touched.
    return whereNota(nota) + " AND tanggal=" + sql::date(today);
}

QString dateTime(const QDateTime &at)
{
    return sql::text(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString ofModem(const ModemName &modem)
{
    // Starts with WHERE, so callers append their own conditions with AND.
    return " WHERE pcmodem=" + sql::text(modem.workstation) + " AND portmodem=" + sql::text(modem.port);
}

// kiriman.jumlah: [[quantity, product], ...], the product empty for a deposit.
QString amountsText(const QList<OrderLine> &amounts)
{
    QJsonArray array;
    for (const OrderLine &line : amounts)
        array.append(QJsonArray{line.quantity, line.product});
    // Compact JSON. For example, lines (5, X) and (10, empty) give [["5","X"],["10",""]].
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<OrderLine> amountsFrom(const QString &text)
{
    QList<OrderLine> amounts;
    // Text that is not a JSON array parses to an empty array, which gives an empty list.
    for (const QJsonValue &line : QJsonDocument::fromJson(text.toUtf8()).array())
        amounts.append({line[0].toString(), line[1].toString()});
    return amounts;
}

OrderTable tableNamed(const QString &name)
{
    for (OrderTable table : {OrderTable::Sales, OrderTable::CanvaserDeposit, OrderTable::AgentDeposit}) {
        if (tableName(table) == name)
            return table;
    }
    // A name matching none of the three tables is read as the sales table.
    return OrderTable::Sales;
}

// What the command of the nota's rows in flight names, as approval composed it.
CommandFacts factsOf(Connection &connection, OrderTable table, const QString &nota, const QDate &today)
{
    // Deposits have no product, so an empty literal fills the product column and the query shape
    // stays the same for every table.
    const QString amount = table == OrderTable::Sales ? QStringLiteral("qty,kodeproduk") : QStringLiteral("nominal,''");
    const ResultSet rows = connection.select("SELECT " + partyColumn(table) + "," + amount + " FROM " + tableName(table)
        + notaOfDay(nota, today) + " AND flag=" + sql::integer(kFlagInFlight) + " ORDER BY idx");
    // The destination is read from the first row. Ordering by idx keeps the lines in the order
    // they were entered.
    CommandFacts facts{rows.value(0, 0).toString(), {}};
    for (int row = 0; row < rows.rowCount(); ++row)
        facts.amounts.append({displayText(rows.value(row, 1)), rows.value(row, 2).toString()});
    return facts;
}

} // namespace

QList<QueuedCommand> pendingCommands(
    Connection &connection, OrderTable table, const QString &workstation, const QDate &today)
{
    const ResultSet rows = connection.select("SELECT formatsms,nota FROM " + tableName(table)
        + " WHERE flag=0 AND approval like " + sql::like("%|" + workstation)
        + " and formatsms<>\"\" AND tanggal=" + sql::date(today) + " GROUP BY formatsms,nota ORDER BY idx LIMIT 5");
    QList<QueuedCommand> commands;
    for (const QVariantList &row : rows.rows())
        commands.append({row.at(0).toString(), row.at(1).toString()});
    return commands;
}

std::optional<CommandFacts> claimCommand(Connection &connection, OrderTable table, const QueuedCommand &command,
    const QString &workstation, const QDate &today)
{
    std::optional<CommandFacts> claimed;
    connection.transaction([&] {
        // Cleared at the start of the body, so if the body runs again, no facts from an earlier
        // run are returned.
        claimed.reset();
        int rows = 0;
        keepDaySummary(connection, table, command.nota, [&] {
            // The update repeats the selection's conditions and adds flag=0, so it changes rows
            // only while they are still queued with this command. When two workers race, only the
            // first gets a nonzero row count.
            rows = connection.exec("UPDATE " + tableName(table) + " SET flag=" + sql::integer(kFlagInFlight)
                + notaOfDay(command.nota, today) + " AND flag=0 AND approval like " + sql::like("%|" + workstation)
                + " AND formatsms=" + sql::text(command.command));
        });
        if (rows > 0)
            claimed = factsOf(connection, table, command.nota, today);
    });
    return claimed;
}

void storeCommandResult(Connection &connection, OrderTable table, const QString &nota, const QDate &today, bool sent,
    const QString &reply, const std::optional<SentRecord> &record)
{
    connection.transaction([&] {
        // "Simpan Pola" writes the same row first: the reply is classified
        // with the patterns it leaves, or before it classifies every reply again.
        guardRow(connection, kPatternGuard);
        const QList<ReplyPattern> patterns = loadReplyPatterns(connection);
        keepDaySummary(connection, table, nota, [&] {
            // Assignments run left to right: hasil classifies the respond just set.
            connection.exec("UPDATE " + tableName(table) + " SET respond=" + sql::text(reply) + ",hasil="
                + replyClassification(patterns, QStringLiteral("respond")) + ",flag=" + sql::integer(sent ? 1 : -1)
                + notaOfDay(nota, today) + " AND flag=" + sql::integer(kFlagInFlight));
        });
        // terjawab is 1 only for a non-empty reply, so an unanswered command stays open for
        // storeLateReply.
        if (sent && record) {
            connection.exec("INSERT INTO kiriman (waktukirim,pcmodem,portmodem,tabel,nota,tanggal,tujuan,jumlah,"
                            "terjawab) VALUES ("
                + dateTime(record->sentAt) + "," + sql::text(record->modem.workstation) + ","
                + sql::text(record->modem.port) + "," + sql::text(tableName(table)) + "," + sql::text(nota) + ","
                + sql::date(today) + "," + sql::text(record->facts.destination) + ","
                + sql::text(amountsText(record->facts.amounts)) + "," + sql::integer(reply.isEmpty() ? 0 : 1) + ")");
        }
    });
}

QList<SentCommand> sentCommands(Connection &connection, const ModemName &modem, const QDateTime &since)
{
    const ResultSet rows = connection.select("SELECT tabel,nota,tanggal,waktukirim,tujuan,jumlah,terjawab FROM kiriman"
            + ofModem(modem) + " AND waktukirim>=" + dateTime(since) + " ORDER BY waktukirim,idkirim",
        Retry::Yes);
    QList<SentCommand> sent;
    for (const QVariantList &row : rows.rows()) {
        sent.append({tableNamed(row.at(0).toString()), row.at(1).toString(), row.at(2).toDate(), row.at(3).toDateTime(),
            {row.at(4).toString(), amountsFrom(row.at(5).toString())}, row.at(6).toInt() != 0});
    }
    return sent;
}

bool storeLateReply(Connection &connection, const ModemName &modem, const SentCommand &command, const QString &reply)
{
    bool stored = false;
    connection.transaction([&] {
        // Locks the same guard row as the pattern store, so the patterns read below cannot change
        // before this reply is classified.
        guardRow(connection, kPatternGuard);
        // A second reply to the same command, on another connection, waits
        // for this mark or is rejected, and then finds it answered.
        stored = connection.exec("UPDATE kiriman SET terjawab=1" + ofModem(modem)
                     + " AND tabel=" + sql::text(tableName(command.table)) + " AND nota=" + sql::text(command.nota)
                     + " AND tanggal=" + sql::date(command.date) + " AND terjawab=0")
            > 0;
        // Another connection already marked the command answered, so nothing on the order is
        // changed.
        if (!stored)
            return;
        const QList<ReplyPattern> patterns = loadReplyPatterns(connection);
        keepDaySummary(connection, command.table, command.nota, [&] {
            connection.exec("UPDATE " + tableName(command.table) + " SET respond=" + sql::text(reply)
                + ",hasil=" + replyClassification(patterns, QStringLiteral("respond"))
                + notaOfDay(command.nota, command.date) + " AND flag=1 AND respond=''");
        });
    });
    return stored;
}

} // namespace kalawa
