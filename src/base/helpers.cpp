/*
 * Small stateless routines for the program's text conventions: CR LF line ends, numbers shown with
 * points between thousands and a comma as decimal mark, and one-byte Latin-1 files. splitText
 * feeds alignLines, and repeatText feeds both padText and alignLines. Grouping and formatting work
 * on UTF-8 bytes, with QString wrappers converting on either side. parseNumber reads back what the
 * formatters write by first dropping group points through ungroupedNumber.
 */
#include "helpers.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace kalawa {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

QStringList splitText(const QString &text, const QString &separator)
{
    QStringList pieces;
    // An empty separator would match at every position, so the text comes back whole, or nothing
    // for empty text.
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
    // A trailing separator leaves from at the end, so no empty last piece is added: "a=" gives
    // [a].
    if (from < text.size())
        pieces << text.mid(from);
    return pieces;
}

QString repeatText(int count, const QString &text)
{
    return count > 0 ? text.repeated(count) : QString();
}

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

QString alignLines(const QString &text, int mode, int width)
{
    if (mode != 1 && mode != 2)
        return text;
    QString out;
    for (const QString &line : splitText(text, kCrLf)) {
        const int room = width - int(line.size());
        // Centring puts half the spare room before the line: "abcd" in width 10 gets 3 blanks. A
        // line wider than width gets none, as repeatText returns empty for a negative count.
        const int blanks = mode == 1 ? room / 2 : room;
        out += repeatText(blanks, QStringLiteral(" ")) + line + kCrLf;
    }
    return out;
}

QString padZero(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

void appendGroupedThousands(QByteArray &out, QByteArrayView text)
{
    // Groups count characters, not bytes: UTF-8 continuation bytes ride along.
    const auto counts = [](char c) { return c != '.' && (uchar(c) & 0xC0) != 0x80; };
    const qsizetype total = std::count_if(text.begin(), text.end(), counts);
    qsizetype left = total;
    for (const char c : text) {
        if (c == '.')
            continue;
        if (counts(c)) {
            // A point goes before each remaining run of three counted characters, never before the
            // first: "1500000" has total 7, so points fall when 6 and 3 remain, giving
            // "1.500.000".
            if (left % 3 == 0 && left != total)
                out += '.';
            --left;
        }
        out += c;
    }
}

void appendFormattedNumber(QByteArray &out, QByteArrayView text)
{
    const qsizetype comma = text.indexOf(',');
    if (comma < 0) {
        appendGroupedThousands(out, text);
        return;
    }
    appendGroupedThousands(out, text.first(comma));
    // Only the piece after the first comma follows; nothing after it, no comma.
    const QByteArrayView rest = text.sliced(comma + 1);
    if (rest.isEmpty())
        return;
    const qsizetype next = rest.indexOf(',');
    out += ',';
    out += next < 0 ? rest : rest.first(next);
}

QString groupThousands(const QString &text)
{
    QByteArray out;
    appendGroupedThousands(out, text.toUtf8());
    return QString::fromUtf8(out);
}

QString formatNumber(const QString &text)
{
    QByteArray out;
    appendFormattedNumber(out, text.toUtf8());
    return QString::fromUtf8(out);
}

QString ungroupedNumber(const QString &text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    // The whole text must be grouped correctly, so "1.5" or "12.34" yields an empty text, which
    // parseNumber then refuses.
    static const QRegularExpression grouped(QStringLiteral("^\\s*[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?\\s*$"));
    if (!grouped.match(text).hasMatch())
        return QString();
    QString plain = text;
    return plain.remove(QLatin1Char('.'));
}

double parseNumber(const QString &text, bool *ok)
{
    QString t = ungroupedNumber(text).trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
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
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Written as Latin-1, one byte per character, through QSaveFile, so the old file is replaced
    // only when commit succeeds.
    const QByteArray bytes = text.toLatin1();
    return file.write(bytes) == bytes.size() && file.commit();
}

bool saveTextFile(const QString &fileName, const QString &text)
{
    return writeTextFile(fileName, text + kCrLf);
}

bool appendTextLine(const QString &fileName, const QString &text)
{
    // The first line ends like every other, or the next entry would be glued to it.
    QFile file(fileName);
    // A missing file is created by writeTextFile holding this one line, and false reports that
    // nothing was appended.
    if (!file.exists() || !file.open(QIODevice::Append)) {
        writeTextFile(fileName, text + kCrLf);
        return false;
    }
    const QByteArray bytes = (text + kCrLf).toLatin1();
    return file.write(bytes) == bytes.size();
}

} // namespace kalawa
