#pragma once

#include <QString>
#include <stdexcept>

namespace kalawa {

// A failed statement or connection. text() carries the server's own message;
// message() is what the user reads: an Indonesian sentence, then that text.
class DbError : public std::runtime_error
{
public:
    // code: the server's error number, 0 when the error is not the server's.
    explicit DbError(const QString &text, int code = 0);
    QString text() const { return m_text; }
    int code() const { return m_code; }
    virtual QString message() const;

private:
    QString m_text;
    int m_code;
};

// Deadlock, or on a Galera cluster a transaction that lost certification
// against one committed through another node: the server has rolled it back
// and it may run again from its start.
constexpr int kErrorTransactionRejected = 1213;

// A column the account may not read or write (column privileges).
constexpr int kErrorColumnDenied = 1143;

// A column the table does not have (one a later conversion adds).
constexpr int kErrorUnknownColumn = 1054;

// The client's own number for a server it cannot connect to over TCP.
constexpr int kErrorCannotConnect = 2003;

// The server went away, cannot be reached, or (a cluster node cut off from
// the others) does not take statements: another server may.
bool isServerLost(const DbError &error);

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
