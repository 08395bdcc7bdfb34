/*
 * Text and file helpers for the program's own formats: lines end in CR LF, shown numbers put '.'
 * between thousands and ',' before decimals, sqlNumber writes a plain '.' decimal, and files are
 * read and written as Latin-1. splitText underlies the line and number functions. The write
 * helpers go through QSaveFile, so a failed write leaves the old file in place.
 */
#include "helpers.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cmath>

namespace kalawa {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

// An empty separator gives the whole text as one piece, or nothing for empty text; a trailing
// separator adds no empty last piece, while leading or doubled ones do: "a,,b," gives a, empty, b.
QStringList splitText(const QString &text, const QString &separator)
{
    QStringList pieces;
    if (separator.isEmpty()) {
        if (!text.isEmpty())
            pieces << text;
        return pieces;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            break;
        pieces << text.mid(from, at - from);
        from = at + separator.size();
    }
    if (from < text.size())
        pieces << text.mid(from);
    return pieces;
}

QString repeatText(int count, const QString &text)
{
    return count > 0 ? text.repeated(count) : QString();
}

// Mode -1 pads on the right, 1 on the left, and any other value on both sides with n/2 fills each;
// "abc" centred in width 7 gets two fills per side. A text already that wide comes back unchanged.
QString padText(int mode, const QString &text, const QString &fill, int width)
{
    const int n = width - int(text.size());
    if (n <= 0)
        return text;
    if (mode == -1)
        return text + repeatText(n, fill);
    if (mode == 1)
        return repeatText(n, fill) + text;
    const QString side = repeatText(n / 2, fill);
    return side + text + side;
}

// Mode 1 centres each line, mode 2 right-aligns it, and every line, the last included, ends in CR
// LF; a line wider than width gets no blanks, since repeatText gives nothing for a count below
// one.
QString alignLines(const QString &text, int mode, int width)
{
    if (mode != 1 && mode != 2)
        return text;
    QString out;
    for (const QString &line : splitText(text, kCrLf)) {
        const int room = width - int(line.size());
        const int blanks = mode == 1 ? room / 2 : room;
        out += repeatText(blanks, QStringLiteral(" ")) + line + kCrLf;
    }
    return out;
}

QString padZero(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Dots already present are dropped first, so "1234567" and "1.234567" both give "1.234.567".
QString groupThousands(const QString &text)
{
    QString rest = text;
    rest.remove(QLatin1Char('.'));
    QString result;
    while (rest.size() > 3) {
        result = QLatin1Char('.') + rest.right(3) + result;
        rest.chop(3);
    }
    return rest + result;
}

QString formatNumber(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QStringList pieces = splitText(text, QStringLiteral(","));
    if (pieces.isEmpty())
        return QString();
    QString result = groupThousands(pieces.at(0));
    if (pieces.size() > 1)
        result += QLatin1Char(',') + pieces.at(1);
    return result;
}

QString sqlNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == 0)
        return QStringLiteral("0"); // also turns -0 into 0
    // Fixed notation with the fewest digits that read back the same value, so 1e20 prints in full
    // and 0.1 as 0.1, never with an exponent.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

double parseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Comma and dot both serve as the decimal mark, but only one may occur: "1.234,5" becomes two
    // dots and is refused, returning 0.
    bool valid = !t.isEmpty() && t.count(QLatin1Char('.')) <= 1;
    double value = valid ? t.toDouble(&valid) : 0;
    valid = valid && std::isfinite(value);
    if (ok)
        *ok = valid;
    return valid ? value : 0;
}

QString readTextFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return QString();
    // Lines end at CR LF, LF or CR, as a line-by-line reader sees them.
    QString text = QString::fromLatin1(bytes);
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n')).join(kCrLf) + kCrLf;
}

bool writeTextFile(const QString &fileName, const QString &text)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit; toLatin1 turns
    // characters outside Latin-1 into '?'.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toLatin1();
    return file.write(bytes) == bytes.size() && file.commit();
}

bool saveTextFile(const QString &fileName, const QString &text)
{
    return writeTextFile(fileName, text + kCrLf);
}

bool appendTextLine(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    if (!file.exists()) {
        writeTextFile(fileName, text);
        return false;
    }
    if (!file.open(QIODevice::Append)) {
        writeTextFile(fileName, text);
        return false;
    }
    const QByteArray bytes = (text + kCrLf).toLatin1();
    return file.write(bytes) == bytes.size();
}

} // namespace kalawa
