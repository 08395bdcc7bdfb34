#pragma once

#include "db/resultset.h"

#include <QList>
#include <QString>

#include <optional>

namespace kalawa {

class Connection;

// One of the 36 rights of a staff account, in the order the staff window
// saves them: its key in hakuser, the check box that edits it and its caption.
// Boxes that are not shown are still saved.
struct StaffRight
{
    QString key;
    QString checkBox;
    QString caption;
    bool shown = true;
};
const QList<StaffRight> &rightTable();

// The 36 right keys in table order.
const QList<QString> &rightKeys();

struct StaffAccount
{
    QString userId;
    // Typed password; in an edit, empty keeps the stored one.
    QString password;
    QList<bool> rights; // one per rightKeys() entry
};

enum class StaffSave { Saved, Duplicate };
enum class StaffMode { Add, Edit };

// Writes an account and its 36 rights in one transaction. Add refuses a user
// id that is taken (Duplicate, nothing written); Edit rewrites the account
// under its id. A user id its columns would cut or change, and an edit with
// an empty password of an account that is not stored (there is no password
// to keep), throw InputError and write nothing. Throws DbError.
StaffSave saveStaff(Connection &connection, const StaffAccount &account, StaffMode mode);

// Removes an account and its rights.
void deleteStaff(Connection &connection, const QString &userId);

// The staff list: user ids containing key, at most limit rows. The password
// column is not part of it.
ResultSet searchStaff(Connection &connection, const QString &key, const QString &limit);

// The 36 rights as stored for a user (all false for an unknown one).
QList<bool> storedRights(Connection &connection, const QString &userId);

// The stored user id whose password matches; the id is compared by the
// column's collation, the password here in the program (the server never
// sees it). A password still in the old scrambled form is accepted and
// rewritten as a hash.
std::optional<QString> checkPassword(Connection &connection, const QString &user, const QString &password);

} // namespace kalawa
