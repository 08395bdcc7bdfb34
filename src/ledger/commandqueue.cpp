#include "commandqueue.h"

#include "db/connection.h"
#include "db/sql.h"
#include "ledger/daysummary.h"
#include "ledger/notaguard.h"
#include "ledger/replyoutcome.h"

namespace kalawa {

namespace {

QString notaOfDay(const QString &nota, const QDate &today)
{
    return whereNota(nota) + " AND tanggal=" + sql::date(today);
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

bool claimCommand(Connection &connection, OrderTable table, const QueuedCommand &command, const QString &workstation,
    const QDate &today)
{
    int claimed = 0;
    connection.transaction([&] {
        keepDaySummary(connection, table, command.nota, [&] {
            claimed = connection.exec("UPDATE " + tableName(table) + " SET flag=" + sql::integer(kFlagInFlight)
                + notaOfDay(command.nota, today) + " AND flag=0 AND approval like " + sql::like("%|" + workstation)
                + " AND formatsms=" + sql::text(command.command));
        });
    });
    return claimed > 0;
}

void storeCommandResult(
    Connection &connection, OrderTable table, const QString &nota, const QDate &today, bool sent, const QString &reply)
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
    });
}

} // namespace kalawa
