#include "dispatchworker.h"

#include "db/dberror.h"
#include "db/helpers.h"
#include "db/workstation.h"
#include "modem/commandlog.h"
#include "modem/modemport.h"
#include "modem/sending.h"
#include "modem/smspdu.h"
#include "modem/workercontrol.h"
#include "orders/shopsettings.h"

#include <QDir>

#include <algorithm>
#include <atomic>

namespace kalawa {

namespace {

QString uniqueConnectionName()
{
    static std::atomic_int counter{0};
    return QStringLiteral("dispatch-worker-%1").arg(++counter);
}

} // namespace

TMyThread::TMyThread(ModemPort &modem, WorkerControl &control, const ConnectionSettings &database,
    const QString &workstationId, QObject *parent)
    : QThread(parent)
    , m_modem(modem)
    , m_control(control)
    , m_database(database)
    , m_workstationId(workstationId)
{
}

TMyThread::~TMyThread()
{
    // Whoever owns the worker asks it to stop first; it ends after its command in hand.
    wait();
}

void TMyThread::run()
{
    Connection connection(uniqueConnectionName());
    connection.setSettings(m_database);
    connection.setReconnectPause(std::chrono::milliseconds(0));
    connection.open();
    DispatchStore store(connection, m_workstationId);
    m_centersRead = false;

    sendStartSequence(m_modem);

    std::chrono::milliseconds retryPause = m_timing.retryPause;
    bool unreachable = false;
    while (!m_control.stopRequested()) {
        try {
            if (!m_centersRead) {
                // Read once: a changed number takes effect at the next start.
                m_smsCenter = getsmscenter(connection);
                m_agentSmsCenter = getsmscenteragen(connection);
                m_centersRead = true;
            }
            runCycle(store);
            m_lastCycleSucceeded = true;
            retryPause = m_timing.retryPause;
            if (std::exchange(unreachable, false))
                emit databaseReachable();
        } catch (const DbError &error) {
            m_lastCycleSucceeded = false;
            unreachable = true;
            noteDatabaseFailure(error.text());
            if (!m_singleCycle && !m_control.pauseUnlessStopped(retryPause)) {
                retryPause = std::min(retryPause * 2, m_timing.maxRetryPause);
                connection.reconnect();
            }
        }
        if (m_singleCycle)
            break;
    }
}

void TMyThread::runCycle(DispatchStore &store)
{
    const struct
    {
        CommandQueue queue;
        const QString &destination;
    } queues[] = {
        {CommandQueue::Sales, m_smsCenter},
        {CommandQueue::CanvaserDeposit, m_smsCenter},
        {CommandQueue::AgentDeposit, m_agentSmsCenter},
    };
    for (const auto &q : queues) {
        sendQueue(store, q.queue, q.destination);
        if (m_control.pauseUnlessStopped(m_timing.queuePause))
            return;
    }
    sendOutlets(store);
    if (m_control.pauseUnlessStopped(m_timing.outletPause))
        return;

    const QString dial = m_control.takeDial();
    if (!dial.isEmpty()) {
        const QString answer = sendUssd(m_modem, dial, m_control.fields().port);
        emit replyReceived(dial, answer);
        // The code is logged as the sender, so its answer can be found again.
        store.logMessage(m_control.fields().port, dial, answer, QDateTime::currentDateTime());
    }
    if (m_control.takeSmsRequest())
        sendCommand(m_smsCenter, m_control.fields().smsText.trimmed());

    listAndHandle(store, nullptr);
}

void TMyThread::sendQueue(DispatchStore &store, CommandQueue queue, const QString &destination)
{
    const QDate today = QDate::currentDate();
    for (const QueuedCommand &pending : store.pendingCommands(queue, today)) {
        if (m_control.stopRequested())
            return;
        // In flight before it goes out: whatever happens next, it is never sent twice.
        store.markSending(queue, pending.nota, today);
        const bool sent = sendCommand(destination, pending.command);
        const QString reply = awaitReply(store);
        store.storeResult(queue, pending.nota, today, sent, reply);
    }
}

void TMyThread::sendOutlets(DispatchStore &store)
{
    for (const QueuedOutlet &outlet : store.pendingOutlets(QDate::currentDate())) {
        if (m_control.stopRequested())
            return;
        // Built before the row is marked: a failure here leaves the outlet pending, not in flight.
        const QString create = outlet.flag == 0 ? store.createOutletCommand(outlet) : QString();
        store.markOutletSending(outlet.msisdn);
        if (outlet.flag == 0) {
            const bool sent = sendCommand(m_smsCenter, create);
            store.storeOutletReply(outlet.msisdn, sent ? awaitReply(store) : QString());
        }
        if (outlet.hasAddress())
            sendCommand(m_smsCenter, outlet.addressCommand());
        store.markOutletDone(outlet.msisdn);
    }
}

bool TMyThread::sendCommand(const QString &destination, const QString &command)
{
    const WorkerFields fields = m_control.fields();
    const bool accepted = sendSms(m_modem, destination, command, fields.modemType, fields.port);
    emit commandSent(destination, command, accepted);
    return accepted;
}

QString TMyThread::awaitReply(DispatchStore &store)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + m_timing.replyWait;
    const auto left = [deadline] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
            std::chrono::milliseconds(0));
    };
    if (!listsRepliesWhileWaiting(m_control.fields().modemType)) {
        // This modem type does not list replies: the wait runs its full length.
        m_control.pauseUnlessAborted(left());
        return QString();
    }
    QString reply;
    for (;;) {
        // The pass in which the deadline passes still lists, and what it finds counts.
        const bool late = left().count() == 0;
        listAndHandle(store, &reply);
        if (!reply.isEmpty() || late || m_control.pauseUnlessAborted(std::min(left(), m_timing.listingPause)))
            return reply;
    }
}

void TMyThread::listAndHandle(DispatchStore &store, QString *reply)
{
    const QByteArray listing = listMessages(m_modem);
    if (reply)
        stkGetInfo(m_modem, listing);
    for (const ReceivedSms &entry : decodeSmsList(listing)) {
        handle(store, entry);
        if (reply && !entry.text.isEmpty())
            *reply = entry.text;
    }
}

void TMyThread::handle(DispatchStore &store, const ReceivedSms &entry)
{
    emit replyReceived(entry.sender, entry.text);
    // Messages from the operator's own service numbers are not kept.
    if (!entry.sender.startsWith(QLatin1String("62962")))
        store.logMessage(m_control.fields().port, entry.sender, entry.text, QDateTime::currentDateTime());
    deleteMessage(m_modem, entry.index);
}

void TMyThread::noteDatabaseFailure(const QString &error)
{
    appendTextLine(QDir(dataFolder()).filePath(QStringLiteral("debugall.txt")),
        QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" Database Err:") + oneLine(error));
    emit databaseUnreachable(error);
}

} // namespace kalawa
