#include "backgroundconnection.h"

#include "connection.h"
#include "dberror.h"
#include "sql.h"

#include <QMutex>
#include <QThread>

namespace kalawa {

// What lives on the background thread: its connection, made and used there
// only, and where a cancel finds it: the server and that server's id of it.
struct BackgroundConnection::Worker
{
    QObject context;
    std::unique_ptr<Connection> connection;
    QMutex mutex;
    QString server;
    qint64 serverId = 0;

    Connection &openTo(const ConnectionSettings &settings)
    {
        static std::atomic<int> made{0};
        if (!connection)
            connection = std::make_unique<Connection>(QStringLiteral("background-") + QString::number(++made));
        if (connection->settings() != settings || !connection->isOpen()) {
            connection->setSettings(settings);
            if (!connection->open())
                throw DbError(connection->lastError());
        }
        // Asked each time: a reconnect behind a statement gets a new id.
        const qint64 id
            = connection->select(QStringLiteral("SELECT CONNECTION_ID()"), Retry::Yes).value(0, 0).toLongLong();
        const QMutexLocker locker(&mutex);
        server = connection->server();
        serverId = id;
        return *connection;
    }
};

BackgroundConnection::BackgroundConnection(Connection &control, QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_thread(new QThread(this))
    , m_worker(std::make_shared<Worker>())
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
    m_worker->context.moveToThread(m_thread);
    m_thread->start();
}

BackgroundConnection::~BackgroundConnection()
{
    cancel();
    // The connection closes on the thread that made it, after the work queued before.
    QMetaObject::invokeMethod(
        &m_worker->context,
        [worker = m_worker] {
            worker->connection.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
}

void BackgroundConnection::start(Work work, std::function<void(std::exception_ptr)> failed)
{
    cancel();
    const quint64 number = ++*m_latest;
    setBusy(true);
    QMetaObject::invokeMethod(
        &m_worker->context,
        [this, number, work = std::move(work), failed = std::move(failed), settings = m_control.settings(),
            worker = m_worker, latest = m_latest] {
            if (*latest != number)
                return;
            std::function<void()> deliver;
            try {
                deliver = work(worker->openTo(settings));
            } catch (...) {
                deliver = [failed, error = std::current_exception()] { failed(error); };
            }
            // This object waits for the thread before it goes, so it is still there.
            QMetaObject::invokeMethod(
                this,
                [this, number, deliver = std::move(deliver)] {
                    if (*m_latest != number)
                        return;
                    setBusy(false);
                    deliver();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BackgroundConnection::cancel()
{
    if (!m_busy)
        return;
    ++*m_latest;
    setBusy(false);
    qint64 id = 0;
    {
        const QMutexLocker locker(&m_worker->mutex);
        // Ids are a server's own: on another node of a cluster this one is someone else's.
        if (m_worker->server == m_control.server())
            id = m_worker->serverId;
    }
    if (id <= 0)
        return;
    try {
        m_control.exec(QStringLiteral("KILL QUERY ") + sql::integer(id));
    } catch (const DbError &) {
        // The statement ended already, or the server is gone: either way nothing runs on.
    }
}

void BackgroundConnection::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

} // namespace kalawa
