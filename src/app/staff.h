#pragma once

#include <QList>
#include <QString>

namespace kalawa {

class Connection;

// The 36 right keys in the order the staff window saves them.
const QList<QString> &rightKeys();

struct StaffAccount
{
    QString userId;
    QString password;
    QList<bool> rights; // one per rightKeys() entry
};

// Writes an account and its 36 rights in one transaction. Throws DbError;
// returns false (and writes nothing) when the user id is already taken.
bool addStaff(Connection &connection, const StaffAccount &account);

} // namespace kalawa
