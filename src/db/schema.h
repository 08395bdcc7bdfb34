#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace kalawa {

class Connection;

// What the upgrade needs from the floor that owns the order tables: the
// ledger classifies the stored replies of an old database once their column
// is there (classifyStoredReplies).
using ClassifyReplies = std::function<void(Connection &)>;

// Brings an existing database up to the tables and columns this version uses.
// Run at every login before the password check. The database keeps the
// number of the upgrade's last step it has done (kalawa_skema): an up-to-date
// one costs one read, an older one runs the steps after it, in order, each
// recorded as it ends. A database of a version before kalawa_skema runs them
// all; each probes what it adds, so only what is missing is created or added.
// A failing CREATE or ALTER throws DbError; the steps before it stay done and
// recorded. Rewriting a whole table is left to convertTable.
void upgradeAtLogin(Connection &connection, const ClassifyReplies &classifyReplies);

// The database has done every step of this version's upgrade. Staff who log
// in with accounts of their own may not change tables: kalawa-setup does.
bool schemaUpToDate(Connection &connection);

// A table of an old database that still needs rewriting: to InnoDB, with its
// primary key (identical repeated rows merged) and its date index.
struct PendingConversion
{
    QString table;
    qint64 rows = 0;
    int seconds = 0; // roughly, on one server

    // Worth a question: other workstations wait for it noticeably.
    bool big() const;
    QString question() const;
};
QList<PendingConversion> pendingConversions(Connection &connection);

struct TableConversion
{
    bool busy = false; // another connection is converting it: nothing was done
    QString notice; // for the user when a key had to be left out
};

// Rewrites one table as pendingConversions says, its row in kalawa_konversi
// written first so that two workstations never convert the same table. Rows that
// repeat a new key are merged only when they are identical; otherwise the
// table stays without that key and notice names the rows' first key column.
TableConversion convertTable(Connection &connection, const QString &table);

// Creates the tables of a new installation (and the one `setting` row) in the
// connection's current database, recorded as up to date; with demo set, loads
// the demo data too.
void installSchema(Connection &connection, bool demo);
// The demo data alone: products, payment methods, outlets, canvasers, agents and the shop settings.
void installDemoData(Connection &connection);

// The text of one of the program's own SQL files (":/sql/..."); DbError when missing.
QString resourceText(const QString &path);

// Runs a script of statements, each ending with a semicolon at the end of a line.
void runScript(Connection &connection, const QString &script);

} // namespace kalawa
