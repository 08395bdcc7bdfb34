#include "replyoutcome.h"

#include "db/connection.h"
#include "db/sql.h"
#include "ledger/daysummary.h"
#include "ledger/notaguard.h"
#include "ledger/ordertable.h"

namespace kalawa {

namespace {

const QString kTidakDikenal = QStringLiteral("TIDAK DIKENAL");

// Every stored reply again, one statement per order table; the days whose
// Sukses and Gagal were counted before are counted again at their next report.
void classifyAgain(Connection &connection, const QList<ReplyPattern> &patterns)
{
    for (OrderTable table : {OrderTable::Sales, OrderTable::CanvaserDeposit, OrderTable::AgentDeposit}) {
        connection.exec("UPDATE " + tableName(table) + " SET hasil=" + replyClassification(patterns, "respond")
            + " WHERE respond<>\"\" OR hasil<>\"\"");
    }
    markDaySummaryStale(connection);
}

} // namespace

QList<ReplyPattern> loadReplyPatterns(Connection &connection)
{
    const ResultSet rows = connection.select(
        QStringLiteral("SELECT urutan,pola,hasil FROM polabalasan ORDER BY urutan,idx"), Retry::Yes);
    QList<ReplyPattern> patterns;
    for (int row = 0; row < rows.rowCount(); ++row)
        patterns.append({rows.value(row, 0).toString(), rows.value(row, 1).toString(), rows.value(row, 2).toString()});
    return patterns;
}

QString saveReplyPatterns(Connection &connection, const QList<ReplyPattern> &patterns)
{
    for (int row = 0; row < patterns.size(); ++row) {
        const ReplyPattern &pattern = patterns.at(row);
        const QString where = QStringLiteral(" pada baris ") + QString::number(row + 1);
        bool whole = false;
        pattern.order.trimmed().toInt(&whole);
        if (!whole)
            return QStringLiteral("Urutan harus angka") + where;
        if (pattern.pattern.trimmed().isEmpty())
            return QStringLiteral("Pola masih kosong") + where;
        if (pattern.outcome != kSukses && pattern.outcome != kGagal)
            return QStringLiteral("Hasil harus SUKSES atau GAGAL") + where;
    }
    connection.transaction([&] {
        // A reply stored meanwhile writes the same guard row: it is classified
        // with the new patterns, or before this reclassifies it.
        guardRow(connection, kPatternGuard);
        connection.exec(QStringLiteral("DELETE FROM polabalasan"));
        for (const ReplyPattern &pattern : patterns) {
            connection.exec("INSERT INTO polabalasan (urutan,pola,hasil) VALUES ("
                + sql::integer(pattern.order.trimmed().toInt()) + "," + sql::text(pattern.pattern) + ","
                + sql::text(pattern.outcome) + ")");
        }
        classifyAgain(connection, loadReplyPatterns(connection));
    });
    return QString();
}

void classifyStoredReplies(Connection &connection)
{
    connection.transaction([&] {
        guardRow(connection, kPatternGuard);
        classifyAgain(connection, loadReplyPatterns(connection));
    });
}

QString replyClassification(const QList<ReplyPattern> &patterns, const QString &reply)
{
    QString expression = "(CASE WHEN TRIM(" + reply + ")=\"\" THEN \"\" ";
    for (const ReplyPattern &pattern : patterns) {
        // An empty pattern would be found in every reply; the editor refuses it.
        if (pattern.pattern.isEmpty())
            continue;
        // The reply columns compare without regard to case (their collation is _ci).
        expression += "WHEN LOCATE(" + sql::text(pattern.pattern) + "," + reply + ")>0 THEN "
            + sql::text(pattern.outcome) + " ";
    }
    return expression + "ELSE " + sql::text(kTidakDikenal) + " END)";
}

namespace {

// After the queue: a command in flight may yet be carried out, so it is
// neither queued nor failed; one the modem refused is.
QString sendingStates(const QString &flag)
{
    return "WHEN " + flag + "=2 THEN \"DIKIRIM\" WHEN " + flag + "<>1 THEN \"GAGAL KIRIM\" ";
}

} // namespace

QString orderOutcome(const QString &prefix)
{
    const QString flag = prefix + QStringLiteral("flag");
    return "(CASE WHEN " + prefix + "approval=\"\" THEN \"-\" WHEN " + flag + "=0 THEN \"ANTRI\" " + sendingStates(flag)
        + "WHEN " + prefix + "hasil=\"\" THEN \"TANPA BALASAN\" ELSE " + prefix + "hasil END)";
}

QString outcomeExpression(Connection &connection, OutcomeRows rows, const QString &prefix)
{
    if (rows == OutcomeRows::Orders)
        return orderOutcome(prefix);
    const QString flag = prefix + QStringLiteral("flag");
    const QString respond = prefix + QStringLiteral("respond");
    // An outlet loaded from a file never had a command: no reply is expected.
    return "(CASE WHEN " + flag + " IN (0,-1) THEN \"ANTRI\" " + sendingStates(flag) + "WHEN TRIM(" + respond
        + ")=\"\" THEN IF(" + prefix + "terkirim=0,\"-\",\"TANPA BALASAN\") ELSE "
        + replyClassification(loadReplyPatterns(connection), respond) + " END)";
}

QString outcomeCountColumns(const QString &outcome, const QString &key)
{
    return "COUNT(DISTINCT IF(" + outcome + "=" + sql::text(kSukses) + "," + key
        + ",NULL)) AS sukses,COUNT(DISTINCT IF(" + outcome + " IN (" + sql::text(kGagal) + "," + sql::text(kGagalKirim)
        + ")," + key + ",NULL)) AS gagal";
}

QString outcomeCountText(qint64 succeeded, qint64 failed)
{
    return QStringLiteral(" Sukses %1, Gagal %2").arg(succeeded).arg(failed);
}

} // namespace kalawa
