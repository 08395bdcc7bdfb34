#include "connection.h"

#include "backgroundconnection.h"

#include "dberror.h"
#include "rowreader.h"
#include "sql.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

namespace kalawa {

namespace {

// The program's statements quote strings with double quotes, use zero dates
// and give "" for an automatic number, so no ANSI_QUOTES, strict mode or NO_ZERO_DATE.
const char *const kSessionStatements[] = {
    "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'",
    "SET NAMES utf8mb4",
};

// The client's own number for a server that has gone away.
constexpr int kErrorNotConnected = 2006;

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("Kesalahan database") : text;
}

} // namespace

Connection::Connection(const QString &name)
    : m_name(name)
{
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
}

Connection::~Connection()
{
    // Work in the background that outlives this connection sends no KILL through it.
    BackgroundConnection::forget(*this);
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::optional<QList<ServerAddress>> serverAddresses(const ConnectionSettings &settings)
{
    bool ok = false;
    const int defaultPort = settings.port.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    QList<ServerAddress> servers;
    for (const QString &item : settings.host.split(QLatin1Char(','))) {
        const QString entry = item.trimmed();
        // One colon separates a port; an IPv6 address has several.
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon < 0 || colon != entry.lastIndexOf(QLatin1Char(':'))) {
            servers.append({entry, defaultPort});
            continue;
        }
        const int port = entry.mid(colon + 1).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        servers.append({entry.left(colon).trimmed(), port});
    }
    return servers;
}

bool Connection::open()
{
    return openFrom(0);
}

bool Connection::openFrom(int first)
{
    close();
    // Another server or database may be behind the settings now.
    m_textColumns.clear();
    const std::optional<QList<ServerAddress>> servers = serverAddresses(m_settings);
    if (!servers) {
        m_lastError = QStringLiteral("Port bukan angka: ") + m_settings.port;
        return false;
    }
    if (*servers != m_servers) {
        m_servers = *servers;
        m_server = -1;
        first = 0;
    }
    for (int i = 0; i < m_servers.size(); ++i) {
        const int index = (first + i) % m_servers.size();
        if (!openServer(m_servers.at(index)))
            continue;
        const bool moved = m_server >= 0 && m_server != index;
        m_server = index;
        if (moved && m_serverMoved)
            m_serverMoved(server());
        m_gone = false;
        return true;
    }
    QStringList tried;
    for (const ServerAddress &address : m_servers)
        tried << address.text();
    m_lastError = QStringLiteral("Tidak ada server database yang menjawab (%1): %2")
                      .arg(tried.join(QLatin1String(", ")), m_lastError);
    return false;
}

bool Connection::openServer(const ServerAddress &server)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isValid()) {
        m_lastError = QStringLiteral("Driver database QMYSQL tidak tersedia");
        return false;
    }
    db.close();
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    db.setDatabaseName(m_settings.database);
    // Short: a window waits for it, and with every server gone each lookup would.
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3");
    if (!m_settings.tlsAuthority.isEmpty())
        options += QStringLiteral(";SSL_CA=") + m_settings.tlsAuthority;
    db.setConnectOptions(options);
    if (!db.open()) {
        m_lastError = errorText(db.lastError());
        m_refused = db.lastError().nativeErrorCode() == QLatin1String("1045");
        return false;
    }
    m_refused = false;
    QSqlQuery query(db);
    // The client library verifies a server that speaks TLS, yet goes on in
    // clear with one that does not: such a connection is refused here.
    if (!m_settings.tlsAuthority.isEmpty()
        && (!query.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")) || !query.next()
            || query.value(1).toString().isEmpty())) {
        m_lastError = QStringLiteral("Koneksi ke server %1 tidak terenkripsi (TLS): ditolak").arg(server.text());
        db.close();
        return false;
    }
    for (const char *statement : kSessionStatements) {
        if (!query.exec(QString::fromLatin1(statement))) {
            m_lastError = errorText(query.lastError());
            db.close();
            return false;
        }
    }
    // On a Galera cluster a read first waits until this node has applied what
    // the others committed before it: a save that lost to another node's
    // numbers afresh from the winner's rows. A server without Galera has no
    // such setting, and needs none.
    query.exec(QStringLiteral("SET SESSION wsrep_sync_wait=1"));
    // A cluster node cut off from the others accepts the login but no statement.
    if (!query.exec(QStringLiteral("SELECT 1"))) {
        m_lastError = errorText(query.lastError());
        db.close();
        return false;
    }
    m_lastError.clear();
    return true;
}

QString Connection::server() const
{
    return m_server < 0 ? QString() : m_servers.at(m_server).text();
}

void Connection::close()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isValid())
        db.close();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::database(m_name, false).isOpen();
}

void Connection::reconnect()
{
    const int first = std::max(m_server, 0);
    if (openFrom(first) || m_gone)
        return;
    QThread::msleep(static_cast<unsigned long>(m_reconnectPause.count()));
    m_gone = !openFrom(first);
}

ResultSet Connection::select(const QString &statement, Retry retry)
{
    return runWithRetry(statement, true, retry);
}

int Connection::exec(const QString &statement, Retry retry)
{
    int affected = 0;
    runWithRetry(statement, false, retry, &affected);
    return affected;
}

bool Connection::probe(const QString &statement)
{
    try {
        run(statement, true);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

void Connection::transaction(const std::function<void()> &work)
{
    bool reconnected = false;
    for (int attempt = 1;; ++attempt) {
        bool committing = false;
        try {
            exec(QStringLiteral("START TRANSACTION"));
            m_inTransaction = true;
            work();
            committing = true;
            exec(QStringLiteral("COMMIT"));
            m_inTransaction = false;
            return;
        } catch (const DbError &error) {
            rollback();
            if (error.code() == kErrorTransactionRejected) {
                if (attempt == kTransactionAttempts) {
                    throw DbError(QStringLiteral("server menolak transaksi %1 kali berturut-turut, tidak ada yang "
                                                 "disimpan (%2)")
                                      .arg(kTransactionAttempts)
                                      .arg(error.text()),
                        error.code());
                }
                ++m_transactionRetries;
                // An uneven pause that doubles after each loss (up to a third of a
                // second), so that saves that met do not meet again in step.
                QThread::msleep(QRandomGenerator::global()->bounded(0, 5 << std::min(attempt, 6)));
                continue;
            }
            if (!isServerLost(error) || committing || reconnected)
                throw;
            reconnected = true;
            reconnect();
            if (!isOpen())
                throw;
        } catch (...) {
            rollback();
            throw;
        }
    }
}

void Connection::rollback()
{
    m_inTransaction = false;
    try {
        exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
        // The connection is gone; the server rolls back on its own.
    }
}

TextColumns Connection::textColumns(const QString &table)
{
    const auto known = m_textColumns.constFind(table);
    if (known != m_textColumns.constEnd())
        return *known;
    const ResultSet rows = select("SELECT COLUMN_NAME,CHARACTER_MAXIMUM_LENGTH,CHARACTER_OCTET_LENGTH,"
                                  "CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                                  "AND TABLE_NAME="
            + sql::text(table),
        Retry::Yes);
    TextColumns columns;
    for (const QVariantList &row : rows.rows()) {
        const QString charset = row.at(3).toString();
        if (!charset.isEmpty())
            columns.insert(row.at(0).toString().toLower(), {row.at(1).toLongLong(), row.at(2).toLongLong(), charset});
    }
    // A table that is missing now may be created by the upgrade: ask again then.
    if (!columns.isEmpty())
        m_textColumns.insert(table, columns);
    return columns;
}

ResultSet Connection::runWithRetry(const QString &statement, bool wantRows, Retry retry, int *affected)
{
    try {
        return run(statement, wantRows, affected);
    } catch (const DbError &error) {
        // A read outside a transaction may always run again, on the server
        // that answers now; a transaction runs again as a whole or not at all:
        // a statement of it run again on its own would leave the rest of the
        // transaction to run without it, one statement at a time.
        if (m_inTransaction)
            throw;
        const bool lostRead = wantRows && isServerLost(error);
        if (retry == Retry::No && !lostRead)
            throw;
        reconnect();
        return run(statement, wantRows, affected);
    }
}

ResultSet Connection::run(const QString &statement, bool wantRows, int *affected)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen())
        throw DbError(
            m_lastError.isEmpty() ? QStringLiteral("Database tidak terhubung") : m_lastError, kErrorNotConnected);
    // Rows are read straight from the client library, as they arrive.
    if (wantRows) {
        st_mysql *native = nativeConnection(db.driver()->handle());
        if (!native)
            throw DbError(QStringLiteral("Driver database bukan MySQL/MariaDB"));
        return readRows(native, statement, affected);
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement))
        throw DbError(errorText(query.lastError()), query.lastError().nativeErrorCode().toInt());
    if (affected)
        *affected = query.numRowsAffected();
    return {};
}

QDateTime serverDateTime(Connection &connection)
{
    const ResultSet now = connection.select(QStringLiteral("SELECT NOW()"), Retry::Yes);
    return now.isEmpty() ? QDateTime::currentDateTime() : now.value(0, 0).toDateTime();
}

} // namespace kalawa
