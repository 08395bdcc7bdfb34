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

// Replaces every pattern and classifies every stored reply of the order
// tables again with them, in one transaction ("Simpan Pola"). Refused, with
// nothing written, when a row has an order that is not a whole number, an
// empty pattern or an outcome other than SUKSES or GAGAL: the message names
// the row (counted from 1). Empty when saved.
QString saveReplyPatterns(Connection &connection, const QList<ReplyPattern> &patterns);

// Classifies every stored reply of the order tables again with the stored
// patterns, in a transaction of its own: the upgrade of a database whose
// orders had no stored outcome yet.
void classifyStoredReplies(Connection &connection);

// The SQL expression that classifies the reply in column (or expression)
// reply: "" when it is blank, else the hasil of the first pattern found in
// it, else "TIDAK DIKENAL". The column hasil of the order tables holds it for
// their respond, written with every reply. The patterns are literals: what
// the shop typed never becomes SQL.
QString replyClassification(const QList<ReplyPattern> &patterns, const QString &reply);

// The SQL expression of the outcome a list shows for a row, from its flag,
// approval and stored outcome: "-" (not approved), "ANTRI", "DIKIRIM" (in
// flight), "GAGAL KIRIM", "TANPA BALASAN", or the stored hasil. Outlets
// (their respond classified with the stored patterns) show "ANTRI" for flag
// 0 and -1, and "-" when their create command never went out (terkirim 0)
// and they hold no reply. prefix qualifies the columns ("p." or empty).
QString outcomeExpression(Connection &connection, OutcomeRows rows, const QString &prefix = {});
// The same for order rows, which need no pattern.
QString orderOutcome(const QString &prefix = {});

// Two counting columns over rows with the given outcome expression: the
// distinct keys that succeeded and those that failed (GAGAL KIRIM included),
// named sukses and gagal.
QString outcomeCountColumns(const QString &outcome, const QString &key);
// " Sukses N, Gagal N", to follow a list's totals.
QString outcomeCountText(qint64 succeeded, qint64 failed);

} // namespace kalawa
