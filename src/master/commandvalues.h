#pragma once

#include <QString>

namespace kalawa {

// Values that the SMS commands carry as fields: "." and blanks separate a
// command's fields (and "," its order lines), so such a value holds none.
enum class CommandValue {
    Digits, // an outlet's MSISDN
    LettersAndDigits, // a canvaser id, an agent id, a product code
};

// Why the value cannot go into a command, naming the field by its caption
// ("MSISDN RS \"08abc12\" hanya boleh berisi angka"); empty when it can.
// Letters and digits are those of ASCII; an empty value is refused.
QString commandValueProblem(const QString &caption, const QString &value, CommandValue kind);

} // namespace kalawa
