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

// A database of its own for one test, dropped when the object goes.
class TestDatabase
{
public:
    // schema: create the new-installation tables (and the demo data with demo).
    explicit TestDatabase(bool schema = true, bool demo = false);
    ~TestDatabase();

    const ConnectionSettings &settings() const { return m_settings; }
    Connection &connection() { return *m_connection; }
    QString name() const { return m_settings.database; }

    // Runs work(connection, which) for which 0 and 1 at the same time, each in
    // a thread on a connection of its own; returns each side's DbError text,
    // empty when it ran through.
    std::array<QString, 2> onTwoConnections(const std::function<void(Connection &, int)> &work);

private:
    ConnectionSettings m_settings;
    std::unique_ptr<Connection> m_connection;
};

// The 36 staff rights with exactly the given keys granted.
QList<bool> rightsWith(const QStringList &keys);

// Column names of a table in their order, as SHOW COLUMNS gives them.
QStringList columnsOf(Connection &connection, const QString &table);

} // namespace kalawa::test
