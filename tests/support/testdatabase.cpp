/*
 * Gives each test a database of its own on the server ./test.sh started, with settings read from
 * environment variables; a missing or unreachable server ends the program. TestDatabase creates a
 * uniquely named utf8mb4 database through a short-lived admin connection, opens its main
 * connection there and installs the schema on request. Other connections, cluster nodes and the
 * two parallel sides reuse m_settings, and the destructor drops the database.
 */
#include "testdatabase.h"

#include "accounts/staff.h"
#include "db/dberror.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QUuid>

#include <stdexcept>
#include <thread>

namespace kalawa::test {

ConnectionSettings serverSettings()
{
    ConnectionSettings settings;
    settings.host = qEnvironmentVariable("KALAWA_TEST_DB_HOST", QStringLiteral("127.0.0.1"));
    settings.port = qEnvironmentVariable("KALAWA_TEST_DB_PORT");
    settings.user = qEnvironmentVariable("KALAWA_TEST_DB_USER", QStringLiteral("root"));
    settings.password = qEnvironmentVariable("KALAWA_TEST_DB_PASSWORD");
    if (settings.port.isEmpty())
        qFatal("KALAWA_TEST_DB_PORT is not set: run the tests through ./test.sh, which starts the test server");
    return settings;
}

ConnectionSettings clusterNodeSettings(int node)
{
    // Exactly kClusterNodes comma-separated ports; node 1 takes the first, so node must be 1 to 3.
    const QStringList ports = qEnvironmentVariable("KALAWA_TEST_GALERA_PORTS").split(QLatin1Char(','));
    if (ports.size() != kClusterNodes)
        qFatal(
            "KALAWA_TEST_GALERA_PORTS is not set: run the cluster tests through ./test.sh, which starts the cluster");
    // User and password come from serverSettings, which also ends the program when the single
    // server's port is unset.
    ConnectionSettings settings = serverSettings();
    settings.port = ports.at(node - 1);
    return settings;
}

TestDatabase::TestDatabase(bool schema, bool demo, const ConnectionSettings &server)
    : m_settings(server)
{
    // "kt_" and the first 16 hex digits of a random UUID, 19 characters, backquoted in the
    // statement below.
    const QString name = QStringLiteral("kt_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    {
        Connection admin(QStringLiteral("test-admin-") + name);
        admin.setSettings(m_settings);
        if (!admin.open())
            qFatal("test database server unreachable: %s", qPrintable(admin.lastError()));
        admin.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name));
    }
    m_settings.database = name;
    m_connection = std::make_unique<Connection>(QStringLiteral("test-") + name);
    m_connection->setSettings(m_settings);
    m_connection->setReconnectPause(std::chrono::milliseconds(50));
    if (!m_connection->open())
        qFatal("cannot open test database: %s", qPrintable(m_connection->lastError()));
    if (schema)
        installSchema(*m_connection, demo);
}

std::unique_ptr<Connection> TestDatabase::otherWorkstation() const
{
    auto other = std::make_unique<Connection>(QStringLiteral("other-workstation"));
    other->setSettings(m_settings);
    if (!other->open())
        qFatal("cannot open test database: %s", qPrintable(other->lastError()));
    // After 10 idle seconds the server ends this session and drops its locks.
    other->exec(QStringLiteral("SET SESSION wait_timeout=10"));
    return other;
}

ConnectionSettings TestDatabase::onNode(int node) const
{
    ConnectionSettings settings = clusterNodeSettings(node);
    settings.database = m_settings.database;
    // The database was created through another node: this one may not have applied it yet.
    Connection wait(QStringLiteral("test-wait-") + name());
    ConnectionSettings server = settings;
    server.database.clear();
    wait.setSettings(server);
    if (!wait.open() || !wait.probe(QStringLiteral("SELECT 1")))
        qFatal("cluster node %d unreachable: %s", node, qPrintable(wait.lastError()));
    return settings;
}

std::array<QString, 2> TestDatabase::onTwoConnections(const std::function<void(Connection &, int)> &work)
{
    // Both sides on this database's own server.
    return onTwoConnections(work, {m_settings, m_settings});
}

std::array<QString, 2> TestDatabase::onTwoConnections(
    const std::function<void(Connection &, int)> &work, const std::array<ConnectionSettings, 2> &sides)
{
    std::array<QString, 2> failures;
    // Each side opens its own connection inside its thread; a failed open becomes a DbError, so
    // its reason lands in failures like any other.
    auto side = [&](int which) {
        try {
            Connection c(name() + QStringLiteral("-side%1").arg(which));
            c.setSettings(sides[which]);
            if (!c.open())
                throw DbError(c.lastError());
            work(c, which);
        } catch (const DbError &e) {
            failures[which] = e.text();
        }
    };
    // Both threads start before either is joined, so the work overlaps; each side writes only its
    // own slot of failures.
    std::thread first(side, 0);
    std::thread second(side, 1);
    first.join();
    second.join();
    return failures;
}

TestDatabase::~TestDatabase()
{
    try {
        // Reopens a connection that a test closed or a restart broke before dropping the database.
        if (!m_connection->isOpen())
            m_connection->open();
        m_connection->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_settings.database));
    } catch (const DbError &) {
        // A server stopped by the test leaves the database behind in its throwaway folder.
    }
}

// One entry per key of rightKeys(), in its order, true where keys holds it; keys it does not know
// are ignored.
QList<bool> rightsWith(const QStringList &keys)
{
    QList<bool> rights;
    for (const QString &key : rightKeys())
        rights << keys.contains(key);
    return rights;
}

QStringList columnsOf(Connection &connection, const QString &table)
{
    QStringList names;
    // The first column of SHOW COLUMNS is the column name.
    const ResultSet rows = connection.select(QStringLiteral("SHOW COLUMNS FROM `%1`").arg(table));
    for (const QVariantList &row : rows.rows())
        names << row.at(0).toString();
    return names;
}

} // namespace kalawa::test
