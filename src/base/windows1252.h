#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Windows-1252, the one-byte code page of the old workstations' files, the
// modem's text and the LX printer; the program keeps text as QString.
// Bytes 80-9F that the code page leaves unassigned (81, 8D, 8F, 90, 9D) stand
// for the C1 control of the same number, both ways, as Windows reads them:
// nothing read from a file or a modem is lost, and it goes back out unchanged.
namespace kalawa {

// The byte of a character; false when the code page has none for it.
bool toWindows1252(char32_t c, char *byte);
// One byte per character, "?" for each character without one (a character
// outside the Basic Multilingual Plane, too, is one "?").
QByteArray toWindows1252(const QString &text);

QChar fromWindows1252(char byte);
QString fromWindows1252(QByteArrayView bytes);

} // namespace kalawa
