#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The one place that turns values into SQL literals. Statements are written
// as text with these literals spliced in; nothing typed or stored reaches a
// statement without passing through one of them.
namespace kalawa {

// Shortest decimal text with a point as decimal mark: 2.5 -> "2.5", 15000 -> "15000".
QString sqlNumber(double value);

} // namespace kalawa

namespace kalawa::sql {

// A double-quoted string literal with quote, backslash and control characters escaped.
QString text(const QString &value);

// A LIKE pattern literal: % and _ keep their wildcard meaning, everything
// else (a backslash included) matches itself.
QString like(const QString &pattern);

// "%value%" with the value matched literally apart from its own % and _.
QString contains(const QString &value);

// "value%": what starts with the value, its % and _ matched literally too.
QString startsWith(const QString &value);

// A number with a point as decimal mark (sqlNumber).
QString number(double value);
QString integer(qint64 value);
// A number counted in hundredths, written exactly: 123450 -> "1234.5".
QString hundredths(qint64 value);

// "yyyy-mm-dd" and "hh:mm:ss" literals.
QString date(const QDate &value);
QString time(const QTime &value);

// A LIMIT count typed by the user: a whole number, 0 or more. Anything else
// throws DbError with a message for the user.
QString limit(const QString &typed);

// A whole number typed into the field with the given caption (a sign allowed,
// blanks around it ignored). Anything else throws DbError naming the field.
QString wholeNumber(const QString &typed, const QString &field);

} // namespace kalawa::sql
