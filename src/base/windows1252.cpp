/*
 * Maps between Unicode characters and Windows-1252 bytes with one 32-entry table for bytes 80 to
 * 9F. Every other byte equals its Latin-1 code point, so both directions consult the table only in
 * that range.
 */
#include "windows1252.h"

#include <algorithm>
#include <array>

namespace kalawa {

namespace {

// clang-format off: bytes 80 to 9F, the only ones that differ from Latin-1.
constexpr std::array<char16_t, 32> kHighBytes = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
// clang-format on

} // namespace

bool toWindows1252(char32_t c, char *byte)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        *byte = char(c);
        return true;
    }
    // A character outside the direct ranges is looked up in the table; its index gives the byte,
    // and a character not found has no byte.
    const auto at = std::find(kHighBytes.begin(), kHighBytes.end(), c);
    if (at == kHighBytes.end())
        return false;
    *byte = char(0x80 + (at - kHighBytes.begin()));
    return true;
}

QByteArray toWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Decoding to UCS-4 first makes a surrogate pair one character, hence one "?".
    for (const uint c : text.toUcs4()) {
        char byte = '?';
        toWindows1252(c, &byte);
        bytes += byte;
    }
    return bytes;
}

QChar fromWindows1252(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x80 && b < 0xA0 ? QChar(kHighBytes[b - 0x80]) : QChar(b);
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = fromWindows1252(bytes[i]);
    return text;
}

} // namespace kalawa
