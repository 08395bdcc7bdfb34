#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The GSM 7-bit default alphabet. Modems and the old trace files speak
// Windows-1252 (base/windows1252.h); the program keeps text as QString.
namespace kalawa::gsm {

// Septets of the GSM 7-bit default alphabet for one character: the escape
// pairs first, then the position in the alphabet; empty for a character the
// alphabet lacks (it is dropped).
QList<quint8> septetsOf(QChar c);
QList<quint8> septetsOf(const QString &text);

// The Windows-1252 character a received septet stands for (the escape, 27,
// gives 0: it is handled by the caller).
char receivedCharacter(quint8 septet);
// The extension character after an escape; 0 when e has none.
char receivedExtension(quint8 e);

// Septet i occupies bits 7i to 7i+6 of the little-endian bit stream.
QByteArray packSeptets(const QList<quint8> &septets);
// The first count septets of the octets (missing bits read as zero).
QList<quint8> unpackSeptets(const QByteArray &octets, int count);

} // namespace kalawa::gsm
