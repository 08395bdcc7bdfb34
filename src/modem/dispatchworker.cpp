#include "dispatchworker.h"

#include "base/helpers.h"
#include "base/workstation.h"
#include "db/dberror.h"
#include "modem/commandlog.h"
#include "modem/modemport.h"
#include "modem/sending.h"
#include "modem/smspdu.h"
#include "modem/workercontrol.h"
#include "shop/commands.h"
#include "shop/shopsettings.h"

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
    while (!m_control.stopRequested()) {
        try {
            // What an outage kept back goes first, in the order it happened.
            storeKept(store);
            if (!m_centersRead) {
                // Read once: a changed number takes effect at the next start.
                const ShopSettings shop = loadShopSettings(connection);
                m_smsCenter = shop.smscenter;
                m_agentSmsCenter = shop.smscenteragen;
                m_pin = shop.pin;
                m_agentPin = shop.pinagen;
                m_centersRead = true;
            }
            runCycle(store);
            m_lastCycleSucceeded = true;
            retryPause = m_timing.retryPause;
            noteDatabaseBack();
        } catch (const DbError &error) {
            m_lastCycleSucceeded = false;
            m_databaseDown = true;
            noteDatabaseFailure(error.text());
            if (!m_singleCycle && !m_control.pauseUnlessStopped(retryPause)) {
                retryPause = std::min(retryPause * 2, m_timing.maxRetryPause);
                connection.reconnect();
            }
        }
        if (m_singleCycle)
            break;
    }
    storeKeptAtEnd(connection, store);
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
        const QString port = m_control.fields().port;
        const QString answer = sendUssd(m_modem, dial, port);
        emit replyReceived(dial, answer);
        // The code is logged as the sender, so its answer can be found again.
        const QDateTime at = QDateTime::currentDateTime();
        keep(store,
            {[=](DispatchStore &s) { s.logMessage(port, dial, answer, at); },
                QStringLiteral("logtrxsms %1: %2").arg(dial, answer), QString()});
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
        // In flight before it goes out, and only when this worker took it:
        // whatever happens next, and whoever else runs, it is sent once.
        if (!store.claim(queue, pending, today))
            continue;
        // Messages already waiting belong to earlier commands, not to this one.
        listAndHandle(store, nullptr);
        // Stored commands carry a placeholder for the PIN, which only this account reads.
        const bool sent = sendCommand(
            destination, withPin(pending.command, queue == CommandQueue::AgentDeposit ? m_agentPin : m_pin));
        const QString reply = awaitReply(store);
        keep(store,
            {[=](DispatchStore &s) { s.storeResult(queue, pending.nota, today, sent, reply); },
                QStringLiteral("%1 nota %2 flag %3 respond %4")
                    .arg(DispatchStore::tableName(queue), pending.nota,
                        sent ? QStringLiteral("1") : QStringLiteral("-1"), reply),
                QString()});
    }
}

void TMyThread::sendOutlets(DispatchStore &store)
{
    for (const QueuedOutlet &outlet : store.pendingOutlets(QDate::currentDate())) {
        if (m_control.stopRequested())
            return;
        // Built before the row is claimed: a failure here leaves the outlet pending, not in flight.
        const QString create = outlet.flag == 0 ? store.createOutletCommand(outlet) : QString();
        if (!store.claimOutlet(outlet))
            continue;
        std::optional<QString> reply;
        if (outlet.flag == 0) {
            listAndHandle(store, nullptr);
            const bool sent = sendCommand(m_smsCenter, create);
            reply = sent ? awaitReply(store) : QString();
        }
        if (outlet.hasAddress())
            sendCommand(m_smsCenter, outlet.addressCommand());
        const QString msisdn = outlet.msisdn;
        keep(store,
            {[=](DispatchStore &s) { s.storeOutletResult(msisdn, reply); },
                QStringLiteral("rs msisdn %1 flag 1 respond %2").arg(msisdn, reply.value_or(QString())), QString()});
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
    // Other modem types do not list replies: their wait runs its full length.
    const bool lists = listsRepliesWhileWaiting(m_control.fields().modemType);
    int secondsShown = -1;
    QString reply;
    ReplyWaitEnd end = ReplyWaitEnd::Reply;
    for (;;) {
        const int seconds = int(std::chrono::ceil<std::chrono::seconds>(left()).count());
        if (seconds != secondsShown)
            emit waitingForReply(secondsShown = seconds);
        // The pass in which the deadline passes still lists, and what it finds counts.
        const bool late = left().count() == 0;
        if (lists)
            listAndHandle(store, &reply);
        if (!reply.isEmpty())
            break;
        if (late) {
            end = ReplyWaitEnd::Deadline;
            break;
        }
        if (m_control.pauseUnlessAborted(std::min(left(), m_timing.listingPause))) {
            end = ReplyWaitEnd::Abort;
            break;
        }
    }
    emit replyWaitOver(end);
    return reply;
}

void TMyThread::listAndHandle(DispatchStore &store, QString *reply)
{
    const QByteArray listing = listMessages(m_modem);
    if (reply)
        stkGetInfo(m_modem, listing);
    for (const ReceivedSms &entry : decodeSmsList(listing)) {
        if (handle(store, entry) && reply && !entry.text.isEmpty())
            *reply = entry.text;
    }
}

bool TMyThread::handle(DispatchStore &store, const ReceivedSms &entry)
{
    // Listed again because its log row is still kept back: seen before, not new.
    if (isKept(entry.index))
        return false;
    emit replyReceived(entry.sender, entry.text);
    // Messages from the operator's own service numbers are not kept.
    if (entry.sender.startsWith(QLatin1String("62962"))) {
        deleteMessage(m_modem, entry.index);
        return true;
    }
    const QString port = m_control.fields().port;
    const QDateTime at = QDateTime::currentDateTime();
    try {
        keep(store,
            {[=](DispatchStore &s) { s.logMessage(port, entry.sender, entry.text, at); },
                QStringLiteral("logtrxsms %1: %2").arg(entry.sender, entry.text), entry.index});
    } catch (const DbError &error) {
        // The message stays in the modem and in memory; a reply wait goes on meanwhile.
        if (!std::exchange(m_databaseDown, true))
            noteDatabaseFailure(error.text());
    }
    return true;
}

void TMyThread::keep(DispatchStore &store, UnstoredWrite write)
{
    m_unstored.append(std::move(write));
    storeKept(store);
}

void TMyThread::storeKept(DispatchStore &store)
{
    bool stored = false;
    while (!m_unstored.isEmpty()) {
        m_unstored.first().write(store); // a failure leaves it and all after it kept
        const QString index = m_unstored.takeFirst().messageIndex;
        if (!index.isEmpty())
            deleteMessage(m_modem, index);
        stored = true;
    }
    if (stored)
        noteDatabaseBack();
}

bool TMyThread::isKept(const QString &messageIndex) const
{
    return std::any_of(
        m_unstored.begin(), m_unstored.end(), [&](const UnstoredWrite &w) { return w.messageIndex == messageIndex; });
}

void TMyThread::storeKeptAtEnd(Connection &connection, DispatchStore &store)
{
    if (m_unstored.isEmpty())
        return;
    try {
        if (m_databaseDown)
            connection.reconnect();
        storeKept(store);
    } catch (const DbError &error) {
        noteDatabaseFailure(error.text());
        // The worker ends without the database: what it could not store is
        // written down instead of vanishing (kept messages stay in the modem).
        for (const UnstoredWrite &w : std::as_const(m_unstored)) {
            appendTextLine(QDir(dataFolder()).filePath(QStringLiteral("debugall.txt")),
                QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" Tidak tersimpan: ")
                    + oneLine(w.description));
        }
        m_unstored.clear();
    }
}

void TMyThread::noteDatabaseFailure(const QString &error)
{
    appendTextLine(QDir(dataFolder()).filePath(QStringLiteral("debugall.txt")),
        QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" Database Err:") + oneLine(error));
    emit databaseUnreachable(error);
}

void TMyThread::noteDatabaseBack()
{
    if (std::exchange(m_databaseDown, false))
        emit databaseReachable();
}

} // namespace kalawa
