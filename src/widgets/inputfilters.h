#pragma once

#include <QString>

class QLineEdit;

namespace kalawa {

class Connection;

// Lets only digits and the characters of extra through when typed into the
// field; editing keys (backspace, arrows, delete) keep working.
void allowDigits(QLineEdit *field, const QString &extra);

// A whole amount, typed or pasted: the dots and blanks of a grouped amount
// ("1.500.000") are dropped, any other character that is not a digit leaves
// the field as it was.
void allowAmount(QLineEdit *field);

// A phone number, typed or pasted: digits and an optional leading +; the
// blanks and dashes of a written number ("0812-345 678") are dropped, any
// other character leaves the field as it was.
void allowPhoneNumber(QLineEdit *field);

// Turns every letter typed or pasted into the field to upper case.
void forceUpperCase(QLineEdit *field);

// Lets the field take no more characters than its column holds. When the
// server cannot tell, the field keeps its limit: the save's check of the
// column still refuses a text that is too long.
void limitToColumn(QLineEdit *field, Connection &connection, const QString &table, const QString &column);

} // namespace kalawa
