#include "connection.h"

#include "dberror.h"
#include "sql.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace kalawa {

namespace {

// The program's statements quote strings with double quotes, use zero dates
// and give "" for an automatic number, so no ANSI_QUOTES, strict mode or NO_ZERO_DATE.
const char *const kSessionStatements[] = {
    "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'",
    "SET NAMES utf8mb4",
};

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("Kesalahan database") : text;
}

QVariant cleaned(const QVariant &value)
{
    // A zero date arrives as an invalid date: it reads as nothing.
    if (value.typeId() == QMetaType::QDate && !value.toDate().isValid())
        return QString();
    if (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid())
        return QString();
    return value;
}

} // namespace

Connection::Connection(const QString &name)
    : m_name(name)
{
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
}

Connection::~Connection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::open()
{
    close();
    // Another server or database may be behind the settings now.
    m_textColumns.clear();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isValid()) {
        m_lastError = QStringLiteral("Driver database QMYSQL tidak tersedia");
        return false;
    }
    bool portOk = false;
    const int port = m_settings.port.trimmed().toInt(&portOk);
    if (!portOk) {
        m_lastError = QStringLiteral("Port bukan angka: ") + m_settings.port;
        return false;
    }
    db.setHostName(m_settings.host);
    db.setPort(port);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    db.setDatabaseName(m_settings.database);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    if (!db.open()) {
        m_lastError = errorText(db.lastError());
        return false;
    }
    QSqlQuery query(db);
    for (const char *statement : kSessionStatements) {
        if (!query.exec(QString::fromLatin1(statement))) {
            m_lastError = errorText(query.lastError());
            db.close();
            return false;
        }
    }
    m_lastError.clear();
    return true;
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
    if (open())
        return;
    QThread::msleep(static_cast<unsigned long>(m_reconnectPause.count()));
    open();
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
    exec(QStringLiteral("START TRANSACTION"));
    try {
        work();
    } catch (...) {
        try {
            exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
            // The connection is gone; the server rolls back on its own.
        }
        throw;
    }
    exec(QStringLiteral("COMMIT"));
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
    if (retry == Retry::No)
        return run(statement, wantRows, affected);
    try {
        return run(statement, wantRows, affected);
    } catch (const DbError &) {
        reconnect();
        return run(statement, wantRows, affected);
    }
}

ResultSet Connection::run(const QString &statement, bool wantRows, int *affected)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.isOpen())
        throw DbError(m_lastError.isEmpty() ? QStringLiteral("Database tidak terhubung") : m_lastError);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement))
        throw DbError(errorText(query.lastError()));
    if (affected)
        *affected = query.numRowsAffected();
    if (!wantRows || !query.isSelect())
        return {};
    const QSqlRecord record = query.record();
    QStringList columns;
    QList<QMetaType> types;
    for (int i = 0; i < record.count(); ++i) {
        columns << record.fieldName(i);
        types << record.field(i).metaType();
    }
    QList<QVariantList> rows;
    if (query.size() > 0)
        rows.reserve(query.size());
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << cleaned(query.value(i));
        rows << row;
    }
    return ResultSet(columns, rows, types);
}

QDateTime serverDateTime(Connection &connection)
{
    const ResultSet now = connection.select(QStringLiteral("SELECT NOW()"), Retry::Yes);
    return now.isEmpty() ? QDateTime::currentDateTime() : now.value(0, 0).toDateTime();
}

} // namespace kalawa
