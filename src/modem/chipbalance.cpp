/*
 * Reads modem balance answers and keeps them in the saldochip table. ussdAnswerText takes the text
 * out of a +CUSD line, balanceAmount finds the amount in it, and chipNumber takes the chip's
 * number from a +CNUM answer. storeChipBalance inserts one answer. latestChipBalances and
 * dayChipBalances select the highest idsaldo per group, turn those rows into ChipBalance values
 * through chipBalances, and lay them out as result sets whose Saldo column is typed double and
 * whose other columns are text.
 */
#include "chipbalance.h"

#include "base/helpers.h"
#include "commandlog.h"
#include "db/connection.h"
#include "db/sql.h"
#include "sending.h"

#include <QRegularExpression>

namespace kalawa {

namespace {

// A number as written in Indonesia: dots between thousands (commas taken too),
// or a plain run of digits; then maybe a comma and the hundredths.
const QString kAmount = QStringLiteral("(\\d{1,3}(?:[.,]\\d{3})+|\\d+)(?:,(\\d{1,2}))?(?!\\d)");

// The first group loses its separators and the second, when present, becomes the decimal part.
// Example: "1.250.000,50" gives "1250000" and "50", so 1250000.5. For "10,50" the grouped form
// needs three digits after the comma, so "10" matches plainly and ",50" supplies the cents: 10.5.
// But "1,250" is grouped, so it reads as 1250.
double amountOf(const QRegularExpressionMatch &match)
{
    QString whole = match.captured(1);
    whole.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    const QString cents = match.captured(2);
    return (whole + (cents.isEmpty() ? QString() : QLatin1Char('.') + cents)).toDouble();
}

// A chip whose number is unknown is labelled by its port.
QString chipLabel(const QString &chip, const QString &port)
{
    return chip.isEmpty() ? port : chip;
}

QString rupiah(double amount)
{
    return QStringLiteral("Rp ") + formatNumber(displayText(amount));
}

// The rows of saldochip named by the inner selection of their ids.
QList<ChipBalance> chipBalances(Connection &connection, const QString &latestIds, const QString &order)
{
    // latestIds must select one idsaldo column. The join keeps just those rows, and order is
    // inserted as written.
    const ResultSet rows = connection.select(
        "SELECT s.tanggal,s.waktu,s.pcmodem,s.portmodem,s.nomorchip,s.isipesan,s.saldo FROM saldochip s JOIN ("
            + latestIds + ") m ON m.idsaldo=s.idsaldo ORDER BY " + order,
        Retry::Yes);
    QList<ChipBalance> balances;
    for (const QVariantList &row : rows.rows()) {
        // tanggal gives the date and waktu is read as "hh:mm:ss" text. A NULL saldo becomes no
        // amount.
        balances.append({QDateTime(row.at(0).toDate(), QTime::fromString(row.at(1).toString(), u"hh:mm:ss")),
            row.at(2).toString(), row.at(3).toString(), row.at(4).toString(), row.at(5).toString(),
            row.at(6).isNull() ? std::nullopt : std::optional<double>(row.at(6).toDouble())});
    }
    return balances;
}

QVariant amountCell(const ChipBalance &balance)
{
    // No amount gives a null cell, so Saldo shows empty rather than 0.
    return balance.amount ? QVariant(*balance.amount) : QVariant();
}

} // namespace

bool isUssdBalanceCode(const QString &code)
{
    return code.startsWith(u'*') || code.startsWith(u'#');
}

QString balanceCodeRefusal(const QString &code)
{
    // Only codes starting with * or # go through isUssdCode; an SMS keyword is never refused.
    return isUssdBalanceCode(code) && !isUssdCode(code) ? ussdCodeRule() : QString();
}

QString ussdAnswerText(const QString &answer)
{
    const QLatin1String marker("+CUSD:");
    const qsizetype at = answer.indexOf(marker);
    if (at < 0)
        return QString();
    // +CUSD: <status>[,<text>,<coding>]
    QString rest = answer.mid(at + marker.size());
    const qsizetype comma = rest.indexOf(u',');
    // A status with no text, such as "+CUSD: 2", gives an empty text.
    if (comma < 0)
        return QString();
    // Example: " 0,Saldo Rp 10.000,15" drops everything up to the first comma, leaving "Saldo Rp
    // 10.000,15". The trailing coding ",15" is then removed, giving "Saldo Rp 10.000".
    rest = rest.mid(comma + 1);
    static const QRegularExpression coding(QStringLiteral(",\\d+\\s*$"));
    rest.remove(coding);
    return rest.trimmed();
}

std::optional<double> balanceAmount(const QString &text)
{
    // The lookbehind stops "rp" or "idr" from matching inside a longer word.
    static const QRegularExpression afterCurrency(
        QStringLiteral("(?<![a-z])(?:rp|idr)\\.?\\s*") + kAmount, QRegularExpression::CaseInsensitiveOption);
    // "Saldo Anda: 450.000", "sisa saldo 1.250.000": only words, blanks and a colon between.
    static const QRegularExpression afterWord(
        QStringLiteral("(?:saldo|sisa)[a-z\\s:]*?") + kAmount, QRegularExpression::CaseInsensitiveOption);
    // Currency is tried first. For "saldo 2 hari, Rp 5.000" that gives 5000, while the word
    // pattern alone would stop at 2.
    for (const QRegularExpression *pattern : {&afterCurrency, &afterWord}) {
        const QRegularExpressionMatch match = pattern->match(text);
        if (match.hasMatch())
            return amountOf(match);
    }
    return std::nullopt;
}

QString chipNumber(const QByteArray &cnumAnswer)
{
    // +CNUM: "name","+6281234567890",145
    static const QRegularExpression number(QStringLiteral("\\+CNUM:[^,\\r\\n]*,\\s*\"?\\+?(\\d+)"));
    const QString digits = number.match(QString::fromLatin1(cnumAnswer)).captured(1);
    // Example: "6281234567890" becomes "081234567890". Digits without the 62 prefix are returned
    // unchanged.
    return digits.startsWith(QLatin1String("62")) ? QStringLiteral("0") + digits.mid(2) : digits;
}

bool isLowBalance(const ChipBalance &balance, double threshold)
{
    // A threshold of 0 or below turns the warning off, and an answer without an amount is never
    // low.
    return threshold > 0 && balance.amount && *balance.amount < threshold;
}

QString chipBalanceNote(const ChipBalance &balance, double threshold)
{
    const QString chip = chipLabel(balance.chip, balance.port);
    if (isLowBalance(balance, threshold))
        return QStringLiteral("Saldo chip %1 tinggal %2").arg(chip, rupiah(*balance.amount));
    return QStringLiteral("Saldo chip %1: %2")
        .arg(chip, balance.amount ? rupiah(*balance.amount) : oneLine(balance.text));
}

void storeChipBalance(Connection &connection, const ChipBalance &balance)
{
    // An answer without an amount stores NULL in saldo.
    connection.exec("INSERT INTO saldochip (tanggal,waktu,pcmodem,portmodem,nomorchip,isipesan,saldo) VALUES ("
        + sql::date(balance.at.date()) + "," + sql::time(balance.at.time()) + "," + sql::text(balance.workstation) + ","
        + sql::text(balance.port) + "," + sql::text(balance.chip) + "," + sql::text(balance.text) + ","
        + (balance.amount ? sql::number(*balance.amount) : QStringLiteral("NULL")) + ")");
}

ResultSet latestChipBalances(Connection &connection, double threshold)
{
    const QMetaType text = QMetaType::fromType<QString>();
    QList<QVariantList> rows;
    // One row per workstation and port, taking its highest idsaldo.
    for (const ChipBalance &b : chipBalances(connection,
             QStringLiteral("SELECT MAX(idsaldo) AS idsaldo FROM saldochip GROUP BY pcmodem,portmodem"),
             QStringLiteral("s.nomorchip,s.portmodem,s.pcmodem"))) {
        // Keterangan carries the note only for a low balance and stays empty otherwise.
        rows.append(
            {chipLabel(b.chip, b.port), b.port, b.workstation, b.at.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                amountCell(b), b.text, isLowBalance(b, threshold) ? chipBalanceNote(b, threshold) : QString()});
    }
    return ResultSet(
        {QStringLiteral("Modem"), QStringLiteral("Port"), QStringLiteral("Workstation"), QStringLiteral("Waktu"),
            QStringLiteral("Saldo"), QStringLiteral("Pesan"), QStringLiteral("Keterangan")},
        rows, {text, text, text, text, QMetaType::fromType<double>(), text, text});
}

ResultSet dayChipBalances(Connection &connection, const QDate &from, const QDate &to)
{
    const QMetaType text = QMetaType::fromType<QString>();
    QList<QVariantList> rows;
    // Grouping by tanggal as well gives one row per day and modem within the dates.
    for (const ChipBalance &b : chipBalances(connection,
             "SELECT MAX(idsaldo) AS idsaldo FROM saldochip WHERE tanggal BETWEEN " + sql::date(from) + " AND "
                 + sql::date(to) + " GROUP BY tanggal,pcmodem,portmodem",
             QStringLiteral("s.tanggal DESC,s.nomorchip,s.portmodem,s.pcmodem"))) {
        rows.append({b.at.date().toString(QStringLiteral("dd/MM/yyyy")), chipLabel(b.chip, b.port),
            b.at.time().toString(QStringLiteral("hh:mm:ss")), amountCell(b), b.text});
    }
    return ResultSet({QStringLiteral("Tanggal"), QStringLiteral("Modem"), QStringLiteral("Waktu"),
                         QStringLiteral("Saldo"), QStringLiteral("Pesan")},
        rows, {text, text, text, QMetaType::fromType<double>(), text});
}

} // namespace kalawa
