#include "gsmalphabet.h"

#include "base/windows1252.h"

#include <array>

namespace kalawa::gsm {

namespace {

// clang-format off: the tables keep their rows.
constexpr char16_t kBullet = 0x2022; // Windows-1252 95 hex

// The GSM 03.38 default alphabet as the sender looks characters up in it:
// Δ, the Greek capitals and the escape stand as the bullet (95 hex), so a
// bullet in the text becomes Δ and Greek capitals cannot be produced.
constexpr std::array<char16_t, 128> kSendTable = {u'@', 0xA3, u'$', 0xA5, 0xE8, 0xE9, 0xF9, 0xEC, 0xF2, 0xC7, u'\n',
    0xD8, 0xF8, u'\r', 0xC5, 0xE5, kBullet, u'_', kBullet, kBullet, kBullet, kBullet, kBullet, kBullet, kBullet,
    kBullet, kBullet, kBullet, 0xC6, 0xE6, 0xDF, 0xC9, u' ', u'!', u'"', u'#', 0xA4, u'%', u'&', u'\'', u'(', u')',
    u'*', u'+', u',', u'-', u'.', u'/', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<',
    u'=', u'>', u'?', 0xA1, u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', 0xC4, 0xD6, 0xD1, 0xDC, 0xA7, 0xBF, u'a', u'b',
    u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o', u'p', u'q', u'r', u's', u't', u'u',
    u'v', u'w', u'x', u'y', u'z', 0xE4, 0xF6, 0xF1, 0xFC, 0xE0};

// What a received septet shows as, in Windows-1252. It differs from the
// standard at some positions (line breaks read as blanks, Greek capitals as
// Latin look-alikes): replies stored over the years were all read this way.
constexpr std::array<unsigned char, 128> kReceiveTable = {'@', 0xA3, '$', 0xA5, 0xE8, 0xE9, 0xF9, 0xEC, 0xF2, 0xE7, ' ',
    0xD8, 0xF8, ' ', 0xC5, 0xE5, 0xC6, '_', 0xD5, 0xCD, 0xC3, 0xD0, 0xD0, 0xD0, 0xD0, 0xD0, 0xD0, 0, 0xD0, 0xD0, 0xDF,
    0xC9, ' ', '!', '"', '#', 0xA4, '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/', '0', '1', '2', '3', '4',
    '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?', '_', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K',
    'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 0xC4, 0xD6, 'N', 0xDC, 0xA7, 0xA8, 'a',
    'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x',
    'y', 'z', 0xE4, 0xF6, 'n', 0xFC, 'a'};

// clang-format on

struct Extension
{
    char16_t character;
    quint8 septet;
};

constexpr std::array<Extension, 9> kExtensions = {
    {{u'^', 20}, {u'{', 40}, {u'}', 41}, {u'\\', 47}, {u'[', 60}, {u'~', 61}, {u']', 62}, {u'|', 64}, {0x20AC, 101}}};

constexpr quint8 kEscape = 27;

} // namespace

QList<quint8> septetsOf(QChar c)
{
    for (const Extension &e : kExtensions) {
        if (e.character == c.unicode())
            return {kEscape, e.septet};
    }
    // Only what Windows-1252 can hold is looked up, as the table is written in it.
    char byte;
    if (!toWindows1252(c.unicode(), &byte))
        return {};
    for (size_t i = 0; i < kSendTable.size(); ++i) {
        if (kSendTable[i] == c.unicode())
            return {quint8(i)};
    }
    return {};
}

QList<quint8> septetsOf(const QString &text)
{
    QList<quint8> septets;
    septets.reserve(text.size());
    for (const QChar c : text)
        septets += septetsOf(c);
    return septets;
}

char receivedCharacter(quint8 septet)
{
    return septet < kReceiveTable.size() ? char(kReceiveTable[septet]) : '\0';
}

char receivedExtension(quint8 e)
{
    for (const Extension &x : kExtensions) {
        if (x.septet == e) {
            char byte = 0;
            toWindows1252(x.character, &byte);
            return byte;
        }
    }
    return '\0';
}

QByteArray packSeptets(const QList<quint8> &septets)
{
    QByteArray octets((septets.size() * 7 + 7) / 8, '\0');
    for (qsizetype i = 0; i < septets.size(); ++i) {
        const qsizetype bit = i * 7;
        const unsigned value = septets[i] & 0x7F;
        octets[bit / 8] = char(static_cast<unsigned char>(octets[bit / 8]) | ((value << (bit % 8)) & 0xFF));
        if (bit % 8 > 1)
            octets[bit / 8 + 1] = char(value >> (8 - bit % 8));
    }
    return octets;
}

QList<quint8> unpackSeptets(const QByteArray &octets, int count)
{
    QList<quint8> septets;
    septets.reserve(count);
    const auto octet
        = [&](qsizetype i) { return i < octets.size() ? unsigned(static_cast<unsigned char>(octets[i])) : 0u; };
    for (int j = 0; j < count; ++j) {
        const qsizetype bit = qsizetype(j) * 7;
        const unsigned pair = octet(bit / 8) | (octet(bit / 8 + 1) << 8);
        septets += quint8((pair >> (bit % 8)) & 0x7F);
    }
    return septets;
}

} // namespace kalawa::gsm
