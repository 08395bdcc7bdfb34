#pragma once

#include <QString>

#include <optional>

// Quantities, prices and amounts held exactly, counted in hundredths. The
// money columns are DOUBLE: they hold whole numbers exactly only up to 2^53,
// and sums and products taken in floating point drift long before that, so
// the order and deposit windows compute in whole hundredths instead.
namespace kalawa {

__extension__ typedef __int128 Hundredths;

// Reads a number typed as the program shows it: a comma as decimal mark,
// points between groups of three digits or none ("10.500", "10500",
// "1.234,5"), a sign allowed, blanks around it ignored, with at most
// `decimals` (0 to 2) decimals; nullopt otherwise. A number too long to hold reads as
// 10^30, beyond every limit.
std::optional<Hundredths> readHundredths(const QString &text, int decimals);

// At most 2^53 in magnitude: the largest whole number a DOUBLE holds exactly.
bool fitsDouble(Hundredths value);

// "1234,5": a comma before decimals, none for a whole number, no grouping,
// as the lists show numbers.
QString hundredthsText(Hundredths value);

} // namespace kalawa
