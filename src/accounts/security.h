#pragma once

#include "db/listquery.h"
#include "db/resultset.h"

#include <QString>

namespace kalawa {

class Connection;

// Every staff member logs in with a database account of their own, and the
// server refuses what their rights (hakuser, read at every statement) do not
// allow: triggers check each change of an order, a deposit, master data and
// the settings; definer procedures are the only way to staff accounts and
// rights; column grants keep the transaction PINs from staff; and triggers
// write every change into riwayat, which no staff account can change.
//
// Accounts of the database D: staff "D:<user id in lower case>"@"%", with
// the role "D+staf" (or "D+kios" for a self-service terminal); the gateway
// "D+gateway"@"%"; the owner of the routines "D+pemilik"@"localhost", whose
// password nobody keeps.

QString staffAccountName(const QString &database, const QString &userId);

// A fresh random password of letters and digits only: it goes into
// connection files, whose scrambled form must not hold "=", a line break or
// a blank. For the gateway's account and the routines' owner.
QString randomPassword();
QString gatewayAccountName(const QString &database);

// The server's own hash of a password (mysql_native_password): what a staff
// account is created or changed with, so the password never travels in a
// statement.
QString serverPasswordHash(const QString &password);

// Installs or brings up to date, in the connection's current database, the
// roles, the routines, the triggers, the audit trail, the grants and the
// gateway's account (its password set when one is given). Stored commands
// lose their PIN. Needs an administrator's connection (CREATE USER, GRANT
// OPTION, SET USER). Running it again changes nothing that is in place.
void secureDatabase(Connection &admin, const QString &gatewayPassword = QString());

// The database has been converted: staff save through the server's procedures.
bool isSecured(Connection &connection);

// After a staff account logged in: turns on the role it was granted, now and
// as its default for the connections that follow.
void activateStaffRole(Connection &connection);

// A staff member changes their own password.
void changeOwnPassword(Connection &connection, const QString &password);

// In an office still shared through one account, a staff member whose
// password the program has just checked gets an account of their own.
void createFirstAccount(Connection &shared, const QString &userId, const QString &password);

// The audit trail as "Manajemen Staff" reads it: changes of the date range
// whose user, table, row or values contain key, newest first. Empty for an
// account without that right.
ResultSet searchAudit(Connection &connection, const ListQuery &query);

// The end of a conversion: the shared account (user@host as the server
// names it) loses its rights on the database and the old password hashes go.
void retireSharedAccount(Connection &admin, const QString &account);

} // namespace kalawa
