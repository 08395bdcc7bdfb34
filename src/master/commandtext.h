#pragma once

#include <QString>

// Values that travel inside an SMS command, where "." and blanks separate the
// fields: a value holding either would shift every field after it. Every
// save that stores such a value, typed or imported, checks it here.
namespace kalawa {

enum class CommandValue {
    Msisdn, // an outlet's number: digits only
    Id, // a canvaser id, an agent id, a product code: letters and digits only
};

// Empty when the value may go into a command; otherwise the message that
// names the field by its caption.
QString commandValueFault(CommandValue kind, const QString &value, const QString &caption);

// Throws InputError with that message.
void checkCommandValue(CommandValue kind, const QString &value, const QString &caption);

} // namespace kalawa
