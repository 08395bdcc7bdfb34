#include "backgroundconnection.h"

#include "connection.h"
#include "dberror.h"
#include "sql.h"

#include <QHash>
#include <QMutex>
#include <QThread>

namespace kalawa {

namespace {

std::atomic<int> openedConnections{0};

} // namespace

// One window connection's background: the thread, its connection (made and
// used there only), and what a cancel needs to find the statement running:
// the server, that server's id of the connection, and whose run it is.
struct BackgroundConnection::Shared
{
    QThread thread;
    QObject context; // lives on the thread
    QObject delivery; // lives on the owner's thread
    std::unique_ptr<Connection> connection;
    QMutex mutex;
    QString server;
    qint64 serverId = 0;
    const BackgroundConnection *runningFor = nullptr;
    quint64 runningNumber = 0;
    bool counted = false; // in openedConnections
    std::atomic_bool controlGone{false}; // the window connection no longer exists

    Shared()
    {
        context.moveToThread(&thread);
        thread.start();
    }

    ~Shared()
    {
        // The connection closes on the thread that made it, after the work queued before.
        QMetaObject::invokeMethod(
            &context,
            [this] {
                if (counted)
                    --openedConnections;
                connection.reset();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        thread.wait();
    }

    Connection &openTo(const ConnectionSettings &settings)
    {
        static std::atomic<int> made{0};
        if (!connection)
            connection = std::make_unique<Connection>(QStringLiteral("background-") + QString::number(++made));
        if (connection->settings() != settings || !connection->isOpen()) {
            connection->setSettings(settings);
            // No server answering is a lost server, as the window connection words it; a refused password is not.
            if (!connection->open())
                throw DbError(connection->lastError(), connection->credentialsRefused() ? 0 : kErrorCannotConnect);
            if (!std::exchange(counted, true))
                ++openedConnections;
        }
        // Asked each time: a reconnect behind a statement gets a new id.
        const qint64 id
            = connection->select(QStringLiteral("SELECT CONNECTION_ID()"), Retry::Yes).value(0, 0).toLongLong();
        const QMutexLocker locker(&mutex);
        server = connection->server();
        serverId = id;
        return *connection;
    }

    static QMutex registryMutex;
    static QHash<const Connection *, std::weak_ptr<Shared>> registry;

    // The one background of the window connection, made for its first user.
    static std::shared_ptr<Shared> of(const Connection &control)
    {
        const QMutexLocker locker(&registryMutex);
        std::shared_ptr<Shared> shared = registry.value(&control).lock();
        if (!shared) {
            registry.removeIf([](const auto &entry) { return entry.value().expired(); });
            shared = std::make_shared<Shared>();
            registry.insert(&control, shared);
        }
        return shared;
    }
};

QMutex BackgroundConnection::Shared::registryMutex;
QHash<const Connection *, std::weak_ptr<BackgroundConnection::Shared>> BackgroundConnection::Shared::registry;

void BackgroundConnection::forget(const Connection &control)
{
    const QMutexLocker locker(&Shared::registryMutex);
    if (const std::shared_ptr<Shared> shared = Shared::registry.take(&control).lock())
        shared->controlGone = true;
}

BackgroundConnection::BackgroundConnection(Connection &control, QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_shared(Shared::of(control))
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
}

BackgroundConnection::~BackgroundConnection()
{
    // Its statement running is killed, so that the last object of a window
    // does not wait for it to end; whatever is still queued neither runs nor delivers.
    if (!m_shared->controlGone)
        cancel();
    ++*m_latest;
}

int BackgroundConnection::openConnections()
{
    return openedConnections;
}

void BackgroundConnection::start(Work work, std::function<void(std::exception_ptr)> failed)
{
    cancel();
    const quint64 number = ++*m_latest;
    setBusy(true);
    Shared *shared = m_shared.get(); // alive until its thread has run all that was queued
    QMetaObject::invokeMethod(
        &shared->context,
        [this, shared, number, work = std::move(work), failed = std::move(failed), settings = m_control.settings(),
            latest = m_latest] {
            if (*latest != number)
                return;
            {
                const QMutexLocker locker(&shared->mutex);
                shared->runningFor = this;
                shared->runningNumber = number;
            }
            std::function<void()> deliver;
            try {
                deliver = work(shared->openTo(settings));
            } catch (...) {
                deliver = [failed, error = std::current_exception()] { failed(error); };
            }
            {
                const QMutexLocker locker(&shared->mutex);
                shared->runningFor = nullptr;
            }
            // Delivered on the owner's thread, and only while this run is still
            // the object's latest: an object gone or cancelled meanwhile gets nothing.
            QMetaObject::invokeMethod(
                &shared->delivery,
                [this, number, latest, deliver = std::move(deliver)] {
                    if (*latest != number)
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
    const quint64 number = (*m_latest)++;
    setBusy(false);
    if (m_shared->controlGone)
        return;
    // Only this object's statement, and only on the server the id belongs to:
    // on another node of a cluster it is someone else's. The lock is held
    // until the KILL has been answered, so that the thread cannot move on to
    // another object's work meanwhile and have that killed instead.
    const QMutexLocker locker(&m_shared->mutex);
    if (m_shared->runningFor != this || m_shared->runningNumber != number || m_shared->server != m_control.server())
        return;
    const qint64 id = m_shared->serverId;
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
