/*
 * Converts between typed numbers and exact counts of hundredths held in a 128-bit integer, and
 * tells when such a count still fits a DOUBLE column exactly. readHundredths relies on
 * ungroupedNumber to drop group points, then builds the value digit by digit. hundredthsText
 * writes the value back without grouping.
 */
#include "hundredths.h"

#include "base/helpers.h"

#include <algorithm>

namespace kalawa {

namespace {

// 10^30: no column or sum comes near it.
constexpr Hundredths kTooLong = Hundredths(1'000'000'000'000'000) * 1'000'000'000'000'000;

} // namespace

std::optional<Hundredths> readHundredths(const QString &text, int decimals)
{
    const QString plain = ungroupedNumber(text);
    QStringView t = QStringView(plain).trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    const qsizetype mark = t.indexOf(u',');
    const QStringView whole = mark < 0 ? t : t.left(mark);
    const QStringView fraction = mark < 0 ? QStringView() : t.mid(mark + 1);
    const auto digitsOnly = [](QStringView part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // A badly grouped text arrives empty from ungroupedNumber and fails here, as does a bare sign
    // or too many decimals.
    if (whole.isEmpty() || !digitsOnly(whole) || !digitsOnly(fraction) || fraction.size() > decimals)
        return std::nullopt;
    Hundredths value = 0;
    for (QChar c : whole) {
        value = value * 10 + (c.unicode() - u'0');
        // Once the whole part reaches 10^30, its remaining digits are ignored, which keeps the
        // multiplication by 100 inside 128 bits.
        if (value >= kTooLong) {
            value = kTooLong;
            break;
        }
    }
    value *= 100;
    for (qsizetype i = 0; i < fraction.size(); ++i)
        value += (fraction.at(i).unicode() - u'0') * (i == 0 ? 10 : 1);
    return negative ? -value : value;
}

bool fitsDouble(Hundredths value)
{
    const Hundredths largest = Hundredths(100) << 53;
    return value <= largest && value >= -largest;
}

QString hundredthsText(Hundredths value)
{
    const bool negative = value < 0;
    if (negative)
        value = -value;
    QString digits;
    for (Hundredths whole = value / 100; whole > 0 || digits.isEmpty(); whole /= 10)
        digits.prepend(QChar(u'0' + int(whole % 10)));
    const int cents = int(value % 100);
    if (cents != 0)
        digits += QLatin1Char(',') + QString::number(cents).rightJustified(2, u'0');
    // Only a trailing zero of the cents is dropped: 50 cents shows ",5", and 5 cents shows ",05".
    if (digits.endsWith(u'0') && cents != 0)
        digits.chop(1);
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace kalawa
