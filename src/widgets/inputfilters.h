#pragma once

#include <QString>

class QLineEdit;

namespace kalawa {

// Lets only digits and the characters of extra through when typed into the
// field; editing keys (backspace, arrows, delete) keep working.
void allowDigits(QLineEdit *field, const QString &extra);

// Turns every letter typed or pasted into the field to upper case.
void forceUpperCase(QLineEdit *field);

} // namespace kalawa
