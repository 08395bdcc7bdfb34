#pragma once

#include <QString>

namespace kalawa {

class Connection;

// Brings an existing database up to the tables and columns this version uses.
// Run at every login before the password check. Each table and column is
// probed on its own and only what is missing is created or added. A failing
// CREATE or ALTER throws DbError; what ran before it stays done.
void upgradeAtLogin(Connection &connection);

// The two receipt columns of `setting`, probed each time the main window
// becomes active.
void checkAtActivation(Connection &connection);

// Creates the tables of a new installation (and the one `setting` row) in the
// connection's current database; with demo set, loads the demo data too.
void installSchema(Connection &connection, bool demo);

// Runs a script of statements, each ending with a semicolon at the end of a line.
void runScript(Connection &connection, const QString &script);

} // namespace kalawa
