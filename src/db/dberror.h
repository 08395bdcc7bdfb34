#pragma once

#include <QString>
#include <stdexcept>

namespace kalawa {

// A failed statement or connection. text() carries the server's own message;
// message() is what the user reads: an Indonesian sentence, then that text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text);
    QString text() const { return m_text; }
    virtual QString message() const;

private:
    QString m_text;
};

// A typed value that no statement can take (a LIMIT that is not a whole
// number, a text too long for its column): the statement never runs, and
// the message is the text alone, which names the field.
class InputError : public DbError
{
public:
    using DbError::DbError;
    QString message() const override { return text(); }
};

} // namespace kalawa
