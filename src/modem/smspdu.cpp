/*
 * Writes outgoing SMS as SMS-SUBMIT PDUs and reads AT+CMGL listings back into ReceivedSms entries.
 * When sending, pduTextParts splits the text, submitPdu turns each part into hexadecimal through
 * the gsm septet helpers, and buildSubmitPdus gives every part one reference. When receiving,
 * decodeSmsList pairs each header line with the PDU line after it. decodeDeliverPdu takes out the
 * index, sender and text, and sevenBitText stores the concatenation septets in u and k. joinParts
 * then merges parts that share a key into the first listed one, ordered by slot. One concatenated
 * flag is shared across the whole listing, so the last 7-bit message sets it.
 */
#include "smspdu.h"

#include "base/helpers.h"
#include "base/windows1252.h"
#include "gsmalphabet.h"

#include <array>

namespace kalawa {

namespace {

constexpr int kSinglePartLimit = 160;
// 144 septets plus the 8 that submitPdu counts for the header stay within the 160 of a single
// message.
constexpr int kLongPartLength = 144;
constexpr int kTextModePieceLength = 157;
constexpr int kSlotCount = 11;

QByteArray hex2(int value)
{
    // Only the low octet is kept, in upper case: 5 gives "05", 255 gives "FF", 256 gives "00".
    return QByteArray::number(value & 0xFF, 16).rightJustified(2, '0').toUpper();
}

int upperHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of the hexadecimal characters at offset..offset+width-1; 0 when
// any of them is missing or not an upper-case hexadecimal digit.
int hexValue(const QByteArray &text, qsizetype offset, int width)
{
    // An offset or width that runs past the end reads as 0, so a truncated PDU decodes to zeros
    // instead of reading past the text.
    if (offset < 0 || offset + width > text.size())
        return 0;
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const int digit = upperHexDigit(text[offset + i]);
        if (digit < 0)
            return 0;
        value = value * 16 + digit;
    }
    return value;
}

// The digits are padded with F to an even count, then each pair is swapped: "62812" becomes
// "62812F", then "2618F2".
QByteArray semiOctets(const QString &digits)
{
    QByteArray padded = digits.toLatin1();
    if (padded.size() % 2)
        padded += 'F';
    QByteArray swapped;
    for (qsizetype i = 0; i + 1 < padded.size(); i += 2)
        swapped.append(padded[i + 1]).append(padded[i]);
    return swapped;
}

QByteArray swappedOctets(const QByteArray &text, qsizetype from, qsizetype count)
{
    QByteArray out;
    // The caller must ensure that 2*count characters exist from 'from' onwards.
    for (qsizetype i = 0; i < count; ++i)
        out.append(text[from + 2 * i + 1]).append(text[from + 2 * i]);
    return out;
}

// Originating address (type of address, then the digit octets) to the sender
// the worker logs.
QString senderOf(const QByteArray &address)
{
    // The address starts with the two-character type octet; the rest is the digit octets.
    const qsizetype octets = address.size() / 2 - 1;
    QByteArray sender;
    // A type octet beginning with 9, such as 91, is international, and its digits are taken whole.
    if (address.startsWith('9')) {
        if (octets > 0)
            sender = swappedOctets(address, 2, octets);
    } else {
        // Not international: the first digit is dropped and 62 put in front,
        // which turns a national 08... into 628...
        sender = "62" + address.mid(2, 1);
        if (octets > 1)
            sender += swappedOctets(address, 4, octets - 1);
    }
    // Removes the F that pads an odd digit count.
    sender.replace("F", "");
    // One fixed sender value is given a name instead of a number.
    if (sender == "62C6155E677A7D")
        return QStringLiteral("M-Tronik");
    if (sender.startsWith("62962") || sender == "629")
        return QStringLiteral("62962");
    // A 62 prefix becomes 0: "62812..." becomes "0812...".
    if (sender.startsWith("62"))
        sender.replace(0, 2, "0");
    return QString::fromLatin1(sender);
}

QByteArray ucs2Text(const QByteArray &userData)
{
    QByteArray text;
    // Each four-digit UCS-2 unit gives one byte, its low octet. A partial unit at the end is
    // dropped.
    for (qsizetype i = 0; i + 4 <= userData.size(); i += 4)
        text += char(hexValue(userData, i, 4) & 0xFF);
    return text;
}

QByteArray sevenBitText(const QByteArray &userData, ReceivedSms &entry, bool &concatenated)
{
    // User data that starts with a header length of 05 and element 00 counts as concatenated.
    concatenated = userData.size() > 5 && userData.startsWith("05") && userData.mid(2, 2) == "00";
    const int n = int(userData.size() / 2);
    QByteArray octets(n, '\0');
    for (int i = 0; i < n; ++i)
        octets[i] = char(hexValue(userData, 2 * i, 2));
    const QList<quint8> s = gsm::unpackSeptets(octets, n);

    // One character (or none) per septet. An escape followed by a septet with
    // no extension character shows nothing; that septet then shows its own.
    QList<QByteArray> shown(n);
    for (int j = 0; j < n; ++j) {
        // Septet 27 is the escape of the GSM alphabet.
        if (s[j] == 27) {
            if (j < n - 1) {
                if (const char extension = gsm::receivedExtension(s[j + 1])) {
                    shown[j] = QByteArray(1, extension);
                    ++j;
                }
            }
            continue;
        }
        shown[j] = QByteArray(1, gsm::receivedCharacter(s[j]));
    }

    int first = 0;
    if (concatenated) {
        // Scanning back from the end, the last septet below 5 and everything before it are taken
        // as the header. They are stored in u in reverse, so u[0] is that septet, and the text
        // starts after it. For example septets [a,b,3,9,x] give u=[3,b,a], k=3 and the text of 9
        // and x. When no septet is below 5, nothing is stripped.
        int j = n - 1;
        while (j >= 0 && s[j] >= 5)
            --j;
        if (j >= 0) {
            for (int i = j; i >= 0; --i)
                entry.u += s[i];
            entry.k = j + 1;
            first = j + 1;
        }
    }
    QByteArray text;
    for (int j = first; j < n; ++j)
        text += shown[j];
    return text;
}

QByteArray cleaned(QByteArray text)
{
    // Quotes and Ctrl-Z are removed, and backslash, CR and LF become blanks, so the text stays on
    // one line.
    text.removeIf([](char c) { return c == '"' || c == '\'' || c == '\x1a'; });
    text.replace('\\', ' ').replace('\r', ' ').replace('\n', ' ');
    return text;
}

bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// u[0] and u[1] of a part, read as one number: 3 and 7 give 307.
qint64 slotValue(const ReceivedSms &x)
{
    return (QString::number(x.u[0]) + QString::number(x.u[1]).rightJustified(2, u'0')).toLongLong();
}

int slotOf(const ReceivedSms &x, qint64 base, qint64 step)
{
    const qint64 q = slotValue(x);
    // The slot is 0 up to base, and above it the difference divided by step, rounded up. With base
    // 64, a value of 307 gives ceil(243/64) = 4.
    return q <= base ? 0 : int((q - base + step - 1) / step);
}

QString keyOf(const ReceivedSms &x)
{
    QString key;
    // Every counted septet after u[0] and u[1] is written in decimal and joined. Parts with equal
    // keys belong to one message.
    for (int i = 2; i < x.k; ++i)
        key += QString::number(x.u[i]);
    return key;
}

// Joins the parts that follow each part into it. Returns whether any entry was
// compared with a later one.
bool joinParts(QList<ReceivedSms> &entries)
{
    bool compared = false;
    for (qsizetype p = 0; p < entries.size(); ++p) {
        ReceivedSms &first = entries[p];
        // Entries already joined have k = 0, and entries with no key septets have k ≤ 2; neither
        // starts a join.
        if (first.sender.startsWith(QLatin1String("62962")) || first.k <= 2)
            continue;
        // u[k-1] is the first septet of the user data. A 5 there gives a base of 32, anything else
        // gives 64.
        const qint64 base = first.u[first.k - 1] == 5 ? 32 : 64;
        const qint64 step = base;
        std::array<QString, kSlotCount> slotTexts;
        QStringList beyond; // slot numbers past the last slot, kept in listing order
        int top = 0;
        const auto place = [&](int slot, const QString &text) {
            // Slots 0 to 10 keep only their last text; a higher slot is appended after them, in
            // listing order.
            if (slot < kSlotCount) {
                slotTexts[slot] = text;
                top = std::max(top, slot);
            } else {
                beyond += text;
            }
        };
        place(slotOf(first, base, step), first.text);
        const QString key = keyOf(first);
        for (qsizetype e = p + 1; e < entries.size(); ++e) {
            // Set whenever a later entry exists, matching or not.
            compared = true;
            ReceivedSms &part = entries[e];
            if (part.k >= 2 && keyOf(part) == key) {
                place(slotOf(part, base, step), part.text);
                part.text.clear();
                // The absorbed part is emptied and marked with k = 0, so the outer loop skips it
                // when it gets there.
                part.k = 0;
            }
        }
        QString joined;
        // Empty slots below top add nothing.
        for (int i = 0; i <= top; ++i)
            joined += slotTexts[i];
        first.text = joined + beyond.join(QString());
    }
    return compared;
}

} // namespace

std::optional<QString> normaliseNumber(const QString &number)
{
    QString n = number;
    n.remove(u' ');
    // The leading 0 is replaced before "+62" anywhere is replaced: "081" gives "6281", "+6281"
    // gives "6281", and "+1..." keeps its '+' and is refused.
    if (n.startsWith(u'0'))
        n.replace(0, 1, QStringLiteral("62"));
    n.replace(QLatin1String("+62"), QLatin1String("62"));
    for (const QChar c : n) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return n;
}

QStringList pduTextParts(const QString &text)
{
    QString t = text;
    // CR LF becomes one character before the length is counted.
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    if (t.isEmpty())
        return {};
    if (t.size() <= kSinglePartLimit)
        return {t};
    QStringList parts;
    // For example 300 characters give parts of 144, 144 and 12.
    for (qsizetype i = 0; i < t.size(); i += kLongPartLength)
        parts += t.mid(i, kLongPartLength);
    return parts;
}

QByteArray submitPdu(const QString &number, const QString &partText, int reference, int total, int part)
{
    const bool header = total > 0;
    const QList<quint8> septets = gsm::septetsOf(partText);
    QByteArray pdu = "00";
    // 71 differs from 31 only in the bit that announces a user data header.
    pdu += header ? "71" : "31";
    // Message reference 00, then the number's digit count, the international type 91, and the
    // digits as semi-octets.
    pdu += "00" + hex2(int(number.size())) + "91" + semiOctets(number);
    // Protocol identifier 00, data coding 00 for the 7-bit alphabet, and a relative validity
    // period octet.
    pdu += "0000AA";
    // The 7 header octets take exactly 56 bits, 8 septets, so the packed text that follows needs
    // no fill bits.
    pdu += hex2(int(septets.size()) + (header ? 8 : 0));
    if (header)
        pdu += "06080400" + hex2(reference) + hex2(total) + hex2(part);
    pdu += gsm::packSeptets(septets).toHex().toUpper();
    return pdu;
}

QList<QByteArray> buildSubmitPdus(const QString &number, const QString &text, int reference)
{
    const QStringList parts = pduTextParts(text);
    // A single part is built without a header. Zero parts (an empty text) fall through to an empty
    // list.
    if (parts.size() == 1)
        return {submitPdu(number, parts.first())};
    QList<QByteArray> pdus;
    for (qsizetype i = 0; i < parts.size(); ++i)
        pdus += submitPdu(number, parts[i], reference, int(parts.size()), int(i + 1));
    return pdus;
}

int cmgsLength(const QByteArray &pdu)
{
    // The "00" SMSC field is left out, and two hexadecimal characters make one octet: 60
    // characters give 29.
    return int((pdu.size() - 2) / 2);
}

QStringList textModePieces(const QString &text)
{
    // In text mode the modem reads the message raw: a Ctrl-Z would end it and
    // an ESC cancel it early, and what followed would run as commands.
    QString plain = text;
    plain.removeIf([](QChar c) { return c < u'\x20' && c != u'\r' && c != u'\n'; });
    if (plain.isEmpty())
        return {QString()};
    QStringList pieces;
    for (qsizetype i = 0; i < plain.size(); i += kTextModePieceLength)
        pieces += plain.mid(i, kTextModePieceLength);
    return pieces;
}

ReceivedSms decodeDeliverPdu(const QByteArray &header, const QByteArray &pduLine, bool &concatenated)
{
    ReceivedSms entry;
    // A header such as "+CMGL: 3,0,,25" gives the field "3,0,,25" and the index "3". A missing
    // field leaves the index empty.
    const QStringList fields = splitText(QString::fromLatin1(header), QStringLiteral(" "));
    if (fields.size() > 1)
        entry.index = splitText(fields[1], QStringLiteral(",")).value(0);

    // The line was split at CR, so it starts with the LF of the line break.
    const QByteArray pdu = pduLine.mid(1);
    // s is the SMSC field's length in hexadecimal characters. b is the sender's digit count, read
    // after the SMSC field and the first octet.
    const qsizetype s = 2 * qsizetype(hexValue(pdu, 0, 2));
    const qsizetype b = hexValue(pdu, 4 + s, 2);
    // o covers the address length octet, the type octet and b digits rounded up to even. For 12
    // digits o is 16, which leaves the type plus 6 digit octets. Then come the PID, the DCS at
    // 6+s+o, the 7-octet timestamp, and the UDL at 22+s+o.
    const qsizetype o = b + 4 + (b % 2);
    if (pdu.size() < 24 + s + o)
        return entry;

    const QByteArray address = pdu.mid(6 + s, o - 2);
    // Data coding 08 is UCS-2; every other value is read as 7-bit.
    const bool ucs2 = pdu.mid(6 + s + o, 2) == "08";
    const int udl = hexValue(pdu, 22 + s + o, 2);
    QByteArray userData = pdu.mid(24 + s + o);
    // Short user data is padded with '0' to twice the UDL.
    if (userData.size() < 2 * udl)
        userData = userData.leftJustified(2 * udl, '0');

    entry.sender = senderOf(address);
    const QByteArray text = ucs2 ? ucs2Text(userData) : sevenBitText(userData, entry, concatenated);
    entry.text = fromWindows1252(cleaned(text));
    return entry;
}

QList<ReceivedSms> decodeSmsList(const QByteArray &listing)
{
    const QStringList text = splitText(QString::fromLatin1(listing), QStringLiteral("\r"));
    QList<QByteArray> lines;
    lines.reserve(text.size());
    for (const QString &line : text)
        lines += line.toLatin1();

    QList<ReceivedSms> entries;
    bool concatenated = false;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        // A line that follows a header and contains '+' is another header, not a PDU, so that pair
        // is skipped.
        if (!lines[i].contains("+CMT") && !lines[i].contains("+CMGL:"))
            continue;
        if (lines[i + 1].contains('+'))
            continue;
        ReceivedSms entry = decodeDeliverPdu(lines[i], lines[i + 1], concatenated);
        // Entries whose index is not all digits are dropped before joining.
        if (isDecimal(entry.index))
            entries += entry;
    }
    const bool compared = joinParts(entries);
    if (concatenated && !compared)
        return {};
    return entries;
}

} // namespace kalawa
