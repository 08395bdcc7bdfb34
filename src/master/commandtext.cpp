/*
 * Checks whether a value fits the character rule of its kind and builds a message that names the
 * field by its caption; checkCommandValue turns that message into an InputError.
 */
#include "commandtext.h"

#include "db/dberror.h"

#include <algorithm>

namespace kalawa {

QString commandValueFault(CommandValue kind, const QString &value, const QString &caption)
{
    const auto allowed = [kind](QChar c) {
        const bool digit = c >= u'0' && c <= u'9';
        // Msisdn and Phone accept only digits; Id also accepts ASCII letters of either case.
        return digit || (kind == CommandValue::Id && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')));
    };
    // Only Phone may begin with one '+'. For Msisdn a '+' fails the digit test like any other
    // character.
    const bool plus = kind == CommandValue::Phone && value.startsWith(QLatin1Char('+'));
    const QStringView rest = QStringView(value).sliced(plus ? 1 : 0);
    // An empty value passes for every kind, since all_of over nothing is true, but a lone "+" is
    // refused: "+62812" passes as Phone, "+" does not.
    if (std::all_of(rest.cbegin(), rest.cend(), allowed) && !(plus && rest.isEmpty()))
        return QString();
    QString rule;
    switch (kind) {
    case CommandValue::Msisdn: rule = QStringLiteral(" hanya boleh angka: \""); break;
    case CommandValue::Id: rule = QStringLiteral(" hanya boleh huruf dan angka: \""); break;
    case CommandValue::Phone: rule = QStringLiteral(" hanya boleh angka, boleh diawali +: \""); break;
    }
    return caption + rule + value + QLatin1Char('"');
}

void checkCommandValue(CommandValue kind, const QString &value, const QString &caption)
{
    const QString fault = commandValueFault(kind, value, caption);
    if (!fault.isEmpty())
        throw InputError(fault);
}

} // namespace kalawa
