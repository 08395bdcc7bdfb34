#pragma once

#include <QString>

// Values that travel inside an SMS command, where "." and blanks separate the
// fields: a value holding either would shift every field after it; and the
// phone numbers kept beside them. Every save that stores such a value, typed
// or imported, checks it here.
namespace kalawa {

enum class CommandValue {
    Msisdn, // an outlet's number: digits only
    Id, // a canvaser id, an agent id, a product code: letters and digits only
    Phone, // any other phone number: digits, an optional leading +; may be empty
};

// Empty when the value may go into a command; otherwise the message that
// names the field by its caption.
QString commandValueFault(CommandValue kind, const QString &value, const QString &caption);

// Ids are kept in upper case, as the windows type them: "cv09" is CV09.
inline QString idText(const QString &typed)
{
    return typed.trimmed().toUpper();
}

// Throws InputError with that message.
void checkCommandValue(CommandValue kind, const QString &value, const QString &caption);

} // namespace kalawa
