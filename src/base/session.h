#pragma once

#include <QSet>
#include <QString>

namespace kalawa {

// Who works at this workstation: the user and the rights they held at login
// are set then; every window that stamps rows (op, userid, approval) reads
// the user from here.
struct Session
{
    QString user; // currentUser
    QString workstation; // workstationId
    QSet<QString> rights = {}; // the keys of the rights held at login, in lower case

    bool holds(const QString &key) const { return rights.contains(key.toLower()); }
};

} // namespace kalawa
