/*
 * Spells a whole amount below 10^12 in Indonesian words. terbilang splits the decimal digits into
 * groups of three from the right, hands each non-zero group to spellGroup, and adds its magnitude
 * word with withMagnitude. The last three digits follow with no magnitude. Every word carries a
 * leading blank, so a non-empty result other than "nol" starts with a blank.
 */
#include "terbilang.h"

#include <cmath>

namespace kalawa {

namespace {

const char *const kDigits[]
    = {"", " satu ", " dua ", " tiga ", " empat ", " lima ", " enam ", " tujuh ", " delapan ", " sembilan "};

QString digit(int d)
{
    return QString::fromLatin1(kDigits[d]);
}

// The words for 0..999; with prefix, a final one is " se" (as in seribu).
QString spellGroup(int n, bool prefix)
{
    const int h = n / 100;
    const int t = (n % 100) / 10;
    const int u = n % 10;
    QString words;
    if (h == 1)
        words += QStringLiteral(" seratus");
    else if (h >= 2)
        words += digit(h) + QStringLiteral("ratus");
    // Ten to nineteen are one word each, and nothing follows them in the group.
    if (t == 1) {
        if (u == 0)
            words += QStringLiteral(" sepuluh ");
        else if (u == 1)
            words += QStringLiteral(" sebelas ");
        else
            words += digit(u) + QStringLiteral("belas ");
        return words;
    }
    if (t >= 2)
        words += digit(t) + QStringLiteral("puluh");
    if (u == 1)
        words += prefix ? QStringLiteral(" se") : digit(1);
    else if (u >= 2)
        words += digit(u);
    return words;
}

// A group followed by its magnitude word; a blank goes between only after
// "ratus" or "puluh", so " se" + "ribu" joins into seribu.
QString withMagnitude(const QString &words, const char *magnitude)
{
    const bool blank = words.endsWith(QLatin1String("ratus")) || words.endsWith(QLatin1String("puluh"));
    return words + (blank ? QStringLiteral(" ") : QString()) + QLatin1String(magnitude);
}

} // namespace

QString terbilang(double amount)
{
    // A negative, fractional or non-finite amount, or one of 10^12 or more, gives an empty string.
    if (!std::isfinite(amount) || amount < 0 || amount != std::floor(amount) || amount >= 1e12)
        return QString();
    if (amount == 0)
        return QStringLiteral("nol");
    const QString digits = QString::number(static_cast<qint64>(amount));
    const qsizetype length = digits.size();
    QString rest = digits;
    QString result;
    if (length >= 10) {
        // For example, 3500000000 has 10 digits; its first digit, 3, gives " tiga miliar", and
        // "500000000" remains.
        const int group = rest.left(length - 9).toInt();
        if (group != 0)
            result += withMagnitude(spellGroup(group, false), "miliar");
        rest = rest.right(9);
    }
    if (rest.size() > 6) {
        const int group = rest.left(rest.size() - 6).toInt();
        if (group != 0)
            result += withMagnitude(spellGroup(group, false), "juta");
        rest = rest.right(6);
    }
    if (rest.size() > 3) {
        const int group = rest.left(rest.size() - 3).toInt();
        // Only a four-digit amount asks for the " se" form. So 1250 gives " seribu", followed by "
        // dua ratus lima puluh" from the last group.
        if (group != 0)
            result += withMagnitude(spellGroup(group, length == 4), "ribu");
        rest = rest.right(3);
    }
    return result + spellGroup(rest.toInt(), false);
}

} // namespace kalawa
