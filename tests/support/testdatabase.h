#pragma once

#include "db/connection.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace kalawa::test {

// The server ./test.sh started, from KALAWA_TEST_DB_HOST, _PORT, _USER and
// _PASSWORD. A test that needs it and cannot reach it fails; it never skips.
ConnectionSettings serverSettings();

// The three nodes of the Galera cluster ./test.sh started for the tests
// labelled cluster (KALAWA_TEST_GALERA_PORTS), with the single server's user.
constexpr int kClusterNodes = 3;
// node counts from 1.
ConnectionSettings clusterNodeSettings(int node);

// A database of its own for one test, dropped when the object goes.
class TestDatabase
{
public:
    // schema: create the new-installation tables (and the demo data with demo),
    // on server: the single test server, or a cluster node.
    explicit TestDatabase(bool schema = true, bool demo = false, const ConnectionSettings &server = serverSettings());
    ~TestDatabase();

    const ConnectionSettings &settings() const { return m_settings; }
    Connection &connection() { return *m_connection; }
    QString name() const { return m_settings.database; }

    // A connection of another workstation to this database, to hold the
    // locks a window must wait for. The server ends its session once it is
    // idle for 10 s, and the locks with it: a window that waits for the
    // server itself fails its test instead of hanging it.
    std::unique_ptr<Connection> otherWorkstation() const;

    // This database on another cluster node; reads there wait until the node
    // has applied everything committed before.
    ConnectionSettings onNode(int node) const;

    // Runs work(connection, which) for which 0 and 1 at the same time, each in
    // a thread on a connection of its own (to sides[which], this database's
    // server when not given); returns each side's DbError text, empty when it
    // ran through.
    std::array<QString, 2> onTwoConnections(const std::function<void(Connection &, int)> &work);
    std::array<QString, 2> onTwoConnections(
        const std::function<void(Connection &, int)> &work, const std::array<ConnectionSettings, 2> &sides);

private:
    ConnectionSettings m_settings;
    std::unique_ptr<Connection> m_connection;
};

// The 36 staff rights with exactly the given keys granted.
QList<bool> rightsWith(const QStringList &keys);

// Column names of a table in their order, as SHOW COLUMNS gives them.
QStringList columnsOf(Connection &connection, const QString &table);

} // namespace kalawa::test
