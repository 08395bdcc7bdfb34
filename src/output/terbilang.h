#pragma once

#include <QString>

namespace kalawa {

// The amount spelled out in Indonesian words, no currency: 1500 gives
// " seribu lima ratus ". Whole amounts from 0 to 999 999 999 999 only;
// anything else (negative, a fraction, 13 digits or more) gives empty text.
QString terbilang(double amount);

} // namespace kalawa
