#pragma once

#include "columns.h"
#include "resultset.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

namespace kalawa {

// Where the database lives, as typed on the "Database" tab or read from init.ini.
struct ConnectionSettings
{
    QString host;
    QString port = QStringLiteral("3306");
    QString user;
    QString password;
    QString database;

    bool operator==(const ConnectionSettings &) const = default;
};

enum class Retry { No, Yes };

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

    // Closes, copies the settings and opens; false with lastError() on failure.
    // A port that is not a whole number fails without contacting the server.
    bool open();
    void close();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }

    // Close and open again from the settings; on failure wait the pause and
    // try once more. Never throws: a lasting failure shows at the next statement.
    void reconnect();
    void setReconnectPause(std::chrono::milliseconds pause) { m_reconnectPause = pause; }

    // Run one statement. With Retry::Yes a failure reconnects and runs it once
    // more. A failure that remains throws DbError with the server's text.
    ResultSet select(const QString &statement, Retry retry = Retry::No);
    // Returns how many rows the statement changed (a conditional UPDATE uses it
    // to learn whether it won the row).
    int exec(const QString &statement, Retry retry = Retry::No);

    // Runs a SELECT and tells whether it ran; never throws.
    bool probe(const QString &statement);

    // Runs work between BEGIN and COMMIT; anything thrown rolls back and goes on.
    void transaction(const std::function<void()> &work);

    // The text columns of a table of the current database, as the server
    // describes them; asked once per table while the connection stays open.
    TextColumns textColumns(const QString &table);

private:
    ResultSet run(const QString &statement, bool wantRows, int *affected = nullptr);
    ResultSet runWithRetry(const QString &statement, bool wantRows, Retry retry, int *affected = nullptr);

    QString m_name;
    ConnectionSettings m_settings;
    QString m_lastError;
    std::chrono::milliseconds m_reconnectPause{1000};
    QHash<QString, TextColumns> m_textColumns;
};

// The database server's clock, which every workstation shares.
QDateTime serverDateTime(Connection &connection);

} // namespace kalawa
