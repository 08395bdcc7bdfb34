#pragma once

#include "columns.h"
#include "resultset.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kalawa {

// Where the database lives, as typed on the "Database" tab or read from init.ini.
struct ConnectionSettings
{
    QString host;
    QString port = QStringLiteral("3306");
    QString user;
    QString password;
    QString database;
    // The certificate of the authority that signed the server's: set, every
    // connection is encrypted (TLS) and the server's certificate verified.
    QString tlsAuthority = {};

    bool operator==(const ConnectionSettings &) const = default;
};

enum class Retry { No, Yes };

// One server of the settings: host may name several, comma-separated, each
// with an optional ":port" (the settings' port otherwise), for a cluster
// whose nodes all take writes.
struct ServerAddress
{
    QString host;
    int port = 0;

    QString text() const { return host + QLatin1Char(':') + QString::number(port); }
    bool operator==(const ServerAddress &) const = default;
};

// The servers in the order given; nullopt when a port is not a whole number.
std::optional<QList<ServerAddress>> serverAddresses(const ConnectionSettings &settings);

// One server connection, used only from the thread that created it (the
// user-interface thread has one, the modem worker its own). Every statement
// of the program runs through here.
class Connection
{
public:
    // name must be unique among the connections that live at the same time.
    explicit Connection(const QString &name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setSettings(const ConnectionSettings &settings) { m_settings = settings; }
    const ConnectionSettings &settings() const { return m_settings; }

    // Closes, copies the settings and opens the first of their servers that
    // answers; false with lastError() (the last server's) when none does.
    // A port that is not a whole number fails without contacting a server.
    bool open();
    void close();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }
    // The last server tried refused the name and password (not the network, not the server).
    bool credentialsRefused() const { return m_refused; }
    // The server in use, "host:port".
    QString server() const;
    // Called with server() when a reconnect lands on another server than before.
    void onServerMoved(std::function<void(const QString &)> moved) { m_serverMoved = std::move(moved); }

    // Close and open again from the settings, the server in use first, then
    // the others in their order; on failure wait the pause and try once more.
    // Once that failed too, each later reconnect tries once, without the
    // pause, until a server answers. Never throws: a lasting failure shows at
    // the next statement.
    void reconnect();
    void setReconnectPause(std::chrono::milliseconds pause) { m_reconnectPause = pause; }

    // Run one statement. With Retry::Yes a failure reconnects and runs it once
    // more; so does a SELECT outside a transaction whose server was lost.
    // A failure that remains throws DbError with the server's text.
    ResultSet select(const QString &statement, Retry retry = Retry::No);
    // Returns how many rows the statement changed (a conditional UPDATE uses it
    // to learn whether it won the row).
    int exec(const QString &statement, Retry retry = Retry::No);

    // Runs a SELECT and tells whether it ran; never throws.
    bool probe(const QString &statement);

    // Runs work between BEGIN and COMMIT; anything thrown rolls back and goes on.
    // A transaction the server rejects (kErrorTransactionRejected: a deadlock,
    // or a write that lost against another cluster node's) runs again from
    // the start of work, up to kTransactionAttempts times in all: work must
    // set its results afresh on every run. When the server is lost before
    // COMMIT is sent, it runs once more after a reconnect; a lost answer to
    // COMMIT (stored or not, nobody knows) is never run again.
    void transaction(const std::function<void()> &work);
    static constexpr int kTransactionAttempts = 10;
    // How many rejected transactions ran again since the connection was made.
    int transactionRetries() const { return m_transactionRetries; }

    // The text columns of a table of the current database, as the server
    // describes them; asked once per table while the connection stays open.
    TextColumns textColumns(const QString &table);

private:
    bool openFrom(int first);
    bool openServer(const ServerAddress &server);
    void rollback();
    ResultSet run(const QString &statement, bool wantRows, int *affected = nullptr);
    ResultSet runWithRetry(const QString &statement, bool wantRows, Retry retry, int *affected = nullptr);

    QString m_name;
    ConnectionSettings m_settings;
    QString m_lastError;
    std::chrono::milliseconds m_reconnectPause{1000};
    QHash<QString, TextColumns> m_textColumns;
    int m_transactionRetries = 0;
    bool m_inTransaction = false;
    bool m_refused = false;
    QList<ServerAddress> m_servers;
    int m_server = -1; // index into m_servers of the one in use, -1 before the first open
    bool m_gone = false; // no server answered a reconnect, pause and second try included
    std::function<void(const QString &)> m_serverMoved;
};

// The database server's clock, which every workstation shares.
QDateTime serverDateTime(Connection &connection);

} // namespace kalawa
