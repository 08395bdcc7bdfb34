#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Text, number and file helpers shared by every window and by the modem worker.
// None of them keeps state between calls; all are safe from any thread.
namespace kalawa {

// Cuts text at every separator; empty pieces are kept except a last one.
// "a=b" -> [a, b]; "a=" -> [a]; "a==b" -> [a, "", b]; "" -> [].
QStringList splitText(const QString &text, const QString &separator);

QString repeatText(int count, const QString &text);

// mode -1: text then fill; mode 1: fill then text; other: fill on both sides.
QString padText(int mode, const QString &text, const QString &fill, int width);

// mode 1 centres, mode 2 right-aligns each CR LF line within width; every line ends with CR LF.
QString alignLines(const QString &text, int mode, int width);

QString padZero(qint64 value, int width);

// 1500000 -> 1.500.000; existing dots are dropped first. Whole numbers only.
QString groupThousands(const QString &text);

// "1234567,5" -> "1.234.567,5": groups the whole part, keeps the comma fraction.
QString formatNumber(const QString &text);

// The same two rules on UTF-8 bytes, appended to out: the page of a long list
// formats its numbers without a QString for each cell.
void appendGroupedThousands(QByteArray &out, QByteArrayView text);
void appendFormattedNumber(QByteArray &out, QByteArrayView text);

// A number as the program shows it, "1.234.567,5", without its group points:
// "1234567,5". Points are group marks only, between groups of three digits
// before the comma; a text with points anywhere else gives an empty text.
// A text without points comes back as it is.
QString ungroupedNumber(const QString &text);

// Reads a number typed as the program shows it, a comma as decimal mark
// ("12,5", "1.500"); ok=false when it is not one.
double parseNumber(const QString &text, bool *ok);

// Every line of the file followed by CR LF; empty text on any error.
QString readTextFile(const QString &fileName);
// The text plus CR LF; false on any error.
bool saveTextFile(const QString &fileName, const QString &text);
// Exactly the text; false on any error.
bool writeTextFile(const QString &fileName, const QString &text);
// Appends the text and CR LF. A file that does not exist yet is created
// holding that line, and the result is then false.
bool appendTextLine(const QString &fileName, const QString &text);

} // namespace kalawa
