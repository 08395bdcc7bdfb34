/*
 * Tells why a value cannot be carried as a command field, or returns empty when it can.
 */
#include "commandvalues.h"

#include <algorithm>

namespace kalawa {

QString commandValueProblem(const QString &caption, const QString &value, CommandValue kind)
{
    const bool letters = kind == CommandValue::LettersAndDigits;
    const auto allowed = [letters](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (letters && ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')));
    };
    // Because an empty value fails, "" is refused too. "08abc12" as Digits fails at 'a'.
    if (!value.isEmpty() && std::all_of(value.begin(), value.end(), allowed))
        return QString();
    return caption + QStringLiteral(" \"") + value
        + (letters ? QStringLiteral("\" hanya boleh berisi huruf dan angka")
                   : QStringLiteral("\" hanya boleh berisi angka"));
}

} // namespace kalawa
