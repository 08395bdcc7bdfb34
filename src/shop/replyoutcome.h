#pragma once

#include <QList>
#include <QString>

namespace kalawa {

class Connection;

// One row of polabalasan: a text whose presence in a reply of the credit
// service tells the outcome of the order.
struct ReplyPattern
{
    QString order; // urutan, a whole number: lower numbers are tried first
    QString pattern; // pola, found anywhere in the reply, whatever its case
    QString outcome; // hasil: kSukses or kGagal

    bool operator==(const ReplyPattern &) const = default;
};

inline const QString kSukses = QStringLiteral("SUKSES");
inline const QString kGagal = QStringLiteral("GAGAL");
inline const QString kGagalKirim = QStringLiteral("GAGAL KIRIM");

// Orders and deposits wait for approval; outlets are sent as they are saved,
// and their flag -1 means an address command is waiting.
enum class OutcomeRows { Orders, Outlets };

// The patterns in the order they are tried (urutan, then as entered).
QList<ReplyPattern> loadReplyPatterns(Connection &connection);

// Replaces every pattern in one transaction. Refused, with nothing written,
// when a row has an order that is not a whole number, an empty pattern or
// an outcome other than SUKSES or GAGAL:
// the message names the row (counted from 1). Empty when saved.
QString saveReplyPatterns(Connection &connection, const QList<ReplyPattern> &patterns);

// A number that changes with the patterns: what was counted with other
// patterns is counted again. Never 0.
quint32 patternVersion(const QList<ReplyPattern> &patterns);

// The SQL expression of a row's outcome from its flag, approval and respond
// ("-", "ANTRI", "GAGAL KIRIM", the hasil of the first matching pattern,
// "TANPA BALASAN", "TIDAK DIKENAL"). prefix qualifies the columns ("p." or
// empty). The patterns are literals: what the shop typed never becomes SQL.
QString outcomeExpression(const QList<ReplyPattern> &patterns, OutcomeRows rows, const QString &prefix = {});
// The same with the stored patterns.
QString outcomeExpression(Connection &connection, OutcomeRows rows, const QString &prefix = {});

// Two counting columns over rows with the given outcome expression: the
// distinct keys that succeeded and those that failed (GAGAL KIRIM included),
// named sukses and gagal.
QString outcomeCountColumns(const QString &outcome, const QString &key);
// " Sukses N, Gagal N", to follow a list's totals.
QString outcomeCountText(qint64 succeeded, qint64 failed);

} // namespace kalawa
