/*
 * Reads and replaces the reply patterns of polabalasan and turns them into SQL that classifies
 * each order or outlet row by its flag, approval and reply. saveReplyPatterns checks every row
 * before it deletes and inserts, so a refused list leaves the table as it was. outcomeExpression
 * builds a CASE from the patterns in the order loadReplyPatterns returns them, so the first
 * pattern found in the reply decides. patternVersion hashes the same list, so a changed list
 * yields a different number.
 */
#include "replyoutcome.h"

#include "db/connection.h"
#include "db/sql.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace kalawa {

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
    // The delete and the inserts share one transaction, so a failed insert leaves the old patterns
    // in place.
    connection.transaction([&] {
        connection.exec(QStringLiteral("DELETE FROM polabalasan"));
        for (const ReplyPattern &pattern : patterns) {
            connection.exec("INSERT INTO polabalasan (urutan,pola,hasil) VALUES ("
                + sql::integer(pattern.order.trimmed().toInt()) + "," + sql::text(pattern.pattern) + ","
                + sql::text(pattern.outcome) + ")");
        }
    });
    return QString();
}

quint32 patternVersion(const QList<ReplyPattern> &patterns)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const ReplyPattern &pattern : patterns)
        hash.addData((pattern.order + QChar(1) + pattern.pattern + QChar(1) + pattern.outcome + QChar(2)).toUtf8());
    // The first four bytes of the SHA-256 digest, read big-endian, form the number; a 0 is turned
    // into 1.
    const quint32 version = qFromBigEndian<quint32>(hash.result().constData());
    return version == 0 ? 1 : version;
}

QString outcomeExpression(const QList<ReplyPattern> &patterns, OutcomeRows rows, const QString &prefix)
{
    const QString flag = prefix + QStringLiteral("flag");
    const QString respond = prefix + QStringLiteral("respond");
    QString matches;
    for (const ReplyPattern &pattern : patterns) {
        // An empty pattern would be found in every reply; the editor refuses it.
        if (pattern.pattern.isEmpty())
            continue;
        // The reply columns compare without regard to case (their collation is _ci).
        matches += "WHEN LOCATE(" + sql::text(pattern.pattern) + "," + respond + ")>0 THEN "
            + sql::text(pattern.outcome) + " ";
    }
    const QString replied
        = matches.isEmpty() ? QStringLiteral("\"TIDAK DIKENAL\"") : "CASE " + matches + "ELSE \"TIDAK DIKENAL\" END";
    QString expression = QStringLiteral("(CASE ");
    // Checked in this order: for an order, an empty approval gives "-" before any flag is read;
    // flag 0 (or 0 and -1 for outlets) gives ANTRI; any flag other than 1 gives GAGAL KIRIM. Only
    // flag 1 reaches the reply; for example, flag 1 with a blank respond gives TANPA BALASAN.
    if (rows == OutcomeRows::Orders)
        expression += "WHEN " + prefix + "approval=\"\" THEN \"-\" WHEN " + flag + "=0 THEN \"ANTRI\" ";
    else
        expression += "WHEN " + flag + " IN (0,-1) THEN \"ANTRI\" ";
    expression += "WHEN " + flag + "<>1 THEN \"GAGAL KIRIM\" WHEN TRIM(" + respond
        + ")=\"\" THEN \"TANPA BALASAN\" ELSE " + replied + " END)";
    return expression;
}

QString outcomeExpression(Connection &connection, OutcomeRows rows, const QString &prefix)
{
    return outcomeExpression(loadReplyPatterns(connection), rows, prefix);
}

QString outcomeCountColumns(const QString &outcome, const QString &key)
{
    // COUNT(DISTINCT key) counts a key once however many rows carry it, so a nota with three
    // SUKSES lines adds 1 to sukses.
    return "COUNT(DISTINCT IF(" + outcome + "=" + sql::text(kSukses) + "," + key
        + ",NULL)) AS sukses,COUNT(DISTINCT IF(" + outcome + " IN (" + sql::text(kGagal) + "," + sql::text(kGagalKirim)
        + ")," + key + ",NULL)) AS gagal";
}

QString outcomeCountText(qint64 succeeded, qint64 failed)
{
    return QStringLiteral(" Sukses %1, Gagal %2").arg(succeeded).arg(failed);
}

} // namespace kalawa
