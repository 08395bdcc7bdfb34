/*
 * Carries out the dispatch worker's modem requests as AT exchanges on a ModemPort: the start
 * sequence, one SMS in PDU or text mode, a USSD code, SIM toolkit information, and listing and
 * deleting stored messages. Only the two SMS senders go through exchange, which turns an error
 * reported by the port into PortFailure. sendSms catches any exception from them and writes it to
 * the port's trace file, so a send never throws and fails as false. The other functions call
 * sendAT directly, without asking for an error text.
 */
#include "sending.h"

#include "base/helpers.h"
#include "base/windows1252.h"
#include "base/workstation.h"
#include "commandlog.h"
#include "gsmalphabet.h"
#include "modemport.h"
#include "smspdu.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>

namespace kalawa {

namespace {

const QByteArray kOk = "OK\r\n";
const QByteArray kError = "ERROR";
// ASCII 26, Ctrl-Z, ends the body that follows AT+CMGS.
constexpr char kCtrlZ = 26;

// A failure of the port itself (closed, unplugged), as opposed to a modem
// that answers ERROR or nothing.
class PortFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Only a non-empty error text throws. A modem that answers ERROR returns that answer normally, so
// the caller's loop goes on to the next part.
QByteArray exchange(ModemPort &modem, const QByteArray &command, int seconds, const QByteArray &a, const QByteArray &b)
{
    QString error;
    const QByteArray reply = modem.sendAT(command, seconds, a, b, &error);
    if (!error.isEmpty())
        throw PortFailure(error.toStdString());
    return reply;
}

bool sendPduMode(ModemPort &modem, const QString &number, const QString &text)
{
    // bounded excludes its upper bound, so the reference is 1 to 79. Every part of this text gets
    // the same reference.
    const int reference = QRandomGenerator::global()->bounded(1, 80);
    QByteArray last;
    for (const QByteArray &pdu : buildSubmitPdus(number, text, reference)) {
        // The prompt is not examined: the PDU goes whatever the first answer was.
        exchange(modem, "AT+CMGS=" + QByteArray::number(cmgsLength(pdu)) + "\r", 10, ">", kError);
        // The PDU and a Ctrl-Z end the part; the wait here is longer than for the prompt.
        last = exchange(modem, pdu + kCtrlZ, 20, kOk, kError);
    }
    // Only the last part's answer decides the result. An empty text gives no PDU, so last stays
    // empty and the result is false.
    return last.contains("OK");
}

bool sendTextMode(ModemPort &modem, const QString &number, const QString &text)
{
    // The modem is left in text mode after this send; sendStartSequence is what sets AT+CMGF=0.
    exchange(modem, "AT+CMGF=1\r", 4, kOk, kError);
    QByteArray last;
    // textModePieces gives one empty piece for an empty text, so an empty message is still sent
    // once.
    for (const QString &piece : textModePieces(text)) {
        // normaliseNumber has left only digits, so the number cannot end the quotes.
        exchange(modem, "AT+CMGS=\"" + number.toLatin1() + "\"\r", 4, ">", kError);
        last = exchange(modem, toWindows1252(piece) + kCtrlZ, 15, kOk, kError);
    }
    return last.contains("OK");
}

// One entry of the port's trace file: date, time, what failed and why, and
// "\r\n" so that an empty line follows each entry.
void trace(const QString &port, const QString &label, const QString &message)
{
    // The label starts with a blank and directly follows the timestamp. oneLine keeps the message
    // on the entry's line.
    appendTextLine(portTraceFile(port),
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + label + oneLine(message)
            + QStringLiteral("\r\n"));
}

} // namespace

bool sendsInTextMode(const QString &modemType)
{
    return modemType == QLatin1String("CDMAWAVECOM");
}

bool listsRepliesWhileWaiting(const QString &modemType)
{
    return modemType == QLatin1String("WAVECOM") || modemType == QLatin1String("SIEMENS");
}

QString portTraceFile(const QString &port)
{
    // Each character outside A-Z, a-z, 0-9, '-', '_' and '.' becomes '_'. For example
    // "/dev/ttyUSB0" gives debug_dev_ttyUSB0.txt, which stays inside the data folder.
    QString safe = port;
    for (QChar &c : safe) {
        const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'_' || c == u'.';
        if (!plain)
            c = u'_';
    }
    return QDir(dataFolder()).filePath(QStringLiteral("debug") + safe + QStringLiteral(".txt"));
}

void sendStartSequence(ModemPort &modem)
{
    // Each command is paired with its own timeout in seconds, and they are sent in this order.
    const std::pair<const char *, int> commands[] = {{"AT+STSF=2,\"5FFFFFFF7F\"\r", 2}, {"AT+STSF=1\r", 5},
        {"AT+CMGF=0\r", 5}, {"AT+CNMI=0,1,0,0,0\r", 2}, {"AT+CUSD=1\r", 5}, {"ATE0\r", 5}};
    for (const auto &[command, seconds] : commands)
        modem.sendAT(command, seconds, kOk, kError);
}

bool sendSms(
    ModemPort &modem, const QString &number, const QString &text, const QString &modemType, const QString &port)
{
    // For example "0812 345" becomes "62812345". "+1 555" keeps its '+', so nothing is sent.
    const std::optional<QString> destination = normaliseNumber(number);
    if (!destination)
        return false;
    // The catch covers PortFailure and any other std::exception thrown while the PDUs are built or
    // sent.
    try {
        return sendsInTextMode(modemType) ? sendTextMode(modem, *destination, text)
                                          : sendPduMode(modem, *destination, text);
    } catch (const std::exception &e) {
        trace(port, QStringLiteral(" Kirim Err: "), QString::fromStdString(e.what()));
        return false;
    }
}

bool isUssdCode(const QString &code)
{
    return !code.isEmpty() && std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'+';
    });
}

QString ussdCodeRule()
{
    return QStringLiteral("Kode USSD harus diisi dan hanya boleh berisi angka, *, # dan +, tanpa spasi");
}

QString sendUssd(ModemPort &modem, const QString &code, const QString &port)
{
    // The check comes before anything reaches the modem.
    if (!isUssdCode(code)) {
        trace(port, QStringLiteral(" Dial Err: "), ussdCodeRule());
        return QString();
    }
    QByteArray answer = modem.sendAT("AT+CUSD=1,\"" + toWindows1252(code) + "\";\r", 20, ",15", kError);
    // Quotes and CR/LF are removed so that the answer reads as one line.
    answer.removeIf([](char c) { return c == '"' || c == '\'' || c == '\r' || c == '\n'; });
    return fromWindows1252(answer);
}

void stkGetInfo(ModemPort &modem, const QByteArray &listing)
{
    const QByteArray marker = "+STIN:";
    // The search runs on an upper-case copy. Upper-casing a QByteArray keeps its length, so the
    // offset also holds in the original listing.
    const qsizetype at = listing.toUpper().indexOf(marker);
    if (at < 0)
        return;
    const QByteArray rest = listing.mid(at + marker.size());
    qsizetype start = 0;
    // Blanks after the marker are skipped, then the digits are taken. "+STIN: 3" gives "3" and the
    // request AT+STGI=3.
    while (start < rest.size() && rest[start] == ' ')
        ++start;
    qsizetype end = start;
    while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9')
        ++end;
    // Without a number there is no indication to ask about.
    if (end == start)
        return;
    modem.sendAT("AT+STGI=" + rest.mid(start, end - start) + "\r", 2, "+STIN:", kError);
}

QByteArray subscriberNumbers(ModemPort &modem)
{
    return modem.sendAT("AT+CNUM\r", 2, kOk, kError);
}

QByteArray listMessages(ModemPort &modem)
{
    return modem.sendAT("AT+CMGL=4\r", 10, kOk, kError);
}

void deleteMessage(ModemPort &modem, const QString &index)
{
    // The index goes to the modem as Latin-1 text.
    modem.sendAT("AT+CMGD=" + index.toLatin1() + "\r", 1, kOk, kError);
}

} // namespace kalawa
