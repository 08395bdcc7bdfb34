#include "commandtext.h"

#include "db/dberror.h"

#include <algorithm>

namespace kalawa {

QString commandValueFault(CommandValue kind, const QString &value, const QString &caption)
{
    const auto allowed = [kind](QChar c) {
        const bool digit = c >= u'0' && c <= u'9';
        return digit || (kind == CommandValue::Id && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')));
    };
    if (std::all_of(value.cbegin(), value.cend(), allowed))
        return QString();
    const QString rule = kind == CommandValue::Msisdn ? QStringLiteral(" hanya boleh angka: \"")
                                                      : QStringLiteral(" hanya boleh huruf dan angka: \"");
    return caption + rule + value + QLatin1Char('"');
}

void checkCommandValue(CommandValue kind, const QString &value, const QString &caption)
{
    const QString fault = commandValueFault(kind, value, caption);
    if (!fault.isEmpty())
        throw InputError(fault);
}

} // namespace kalawa
