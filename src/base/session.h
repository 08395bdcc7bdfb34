#pragma once

#include <QString>

namespace kalawa {

// Who works at this workstation: the user is set at login; every window that
// stamps rows (op, userid, approval) reads it from here.
struct Session
{
    QString user; // currentUser
    QString workstation; // workstationId
};

} // namespace kalawa
