#include "dispatchworker.h"

#include "base/helpers.h"
#include "base/workstation.h"
#include "db/dberror.h"
#include "modem/chipbalance.h"
#include "modem/commandlog.h"
#include "modem/modemport.h"
#include "modem/sending.h"
#include "modem/smspdu.h"
#include "modem/workercontrol.h"
#include "shop/commands.h"
#include "shop/replymatch.h"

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

DispatchWorker::DispatchWorker(ModemPort &modem, WorkerControl &control, const ConnectionSettings &database,
    const QString &workstationId, QObject *parent)
    : QThread(parent)
    , m_modem(modem)
    , m_control(control)
    , m_database(database)
    , m_workstationId(workstationId)
{
}

DispatchWorker::~DispatchWorker()
{
    // Whoever owns the worker asks it to stop first; it ends after its command in hand.
    wait();
}

void DispatchWorker::run()
{
    Connection connection(uniqueConnectionName());
    connection.setSettings(m_database);
    connection.setReconnectPause(std::chrono::milliseconds(0));
    connection.open();
    m_connection = &connection;
    DispatchStore store(connection, m_workstationId);
    m_centersRead = false;

    sendStartSequence(m_modem);
    m_chip = chipNumber(subscriberNumbers(m_modem));

    std::chrono::milliseconds retryPause = m_timing.retryPause;
    while (!m_control.stopRequested()) {
        try {
            // What an outage kept back goes first, in the order it happened.
            storeKept(store);
            m_shop = loadShopSettings(connection);
            if (!m_centersRead) {
                // Read once: a changed number takes effect at the next start.
                m_smsCenter = m_shop.smscenter;
                m_agentSmsCenter = m_shop.smscenteragen;
                m_centersRead = true;
            }
            m_sent = store.sentCommands(modemName(), QDateTime::currentDateTime());
            const bool busy = runCycle(store);
            m_lastCycleSucceeded = true;
            retryPause = m_timing.retryPause;
            noteDatabaseBack();
            // Commands still waiting go out at once: other gateways on the same
            // queue keep going too, each claiming its own.
            if (!busy && !m_singleCycle)
                m_control.pauseUnlessStopped(m_timing.idlePause);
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
    m_connection = nullptr;
}

bool DispatchWorker::runCycle(DispatchStore &store)
{
    askBalanceIfDue(store);
    const struct
    {
        CommandQueue queue;
        const QString &destination;
    } queues[] = {
        {CommandQueue::Sales, m_smsCenter},
        {CommandQueue::CanvaserDeposit, m_smsCenter},
        {CommandQueue::AgentDeposit, m_agentSmsCenter},
    };
    bool busy = false;
    for (const auto &q : queues) {
        busy = sendQueue(store, q.queue, q.destination) || busy;
        if (m_control.stopRequested())
            return busy;
    }
    busy = sendOutlets(store) || busy;
    if (m_control.stopRequested())
        return busy;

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
    return busy;
}

bool DispatchWorker::sendQueue(DispatchStore &store, CommandQueue queue, const QString &destination)
{
    const QDate today = QDate::currentDate();
    const QList<QueuedCommand> commands = store.pendingCommands(queue, today);
    for (const QueuedCommand &pending : commands) {
        if (m_control.stopRequested())
            break;
        // In flight before it goes out, and only when this worker took it:
        // whatever happens next, and whoever else runs, it is sent once.
        const std::optional<CommandFacts> facts = store.claim(queue, pending, today);
        if (!facts)
            continue;
        // Messages already waiting belong to earlier commands, not to this one.
        listAndHandle(store, nullptr);
        // Stored commands carry a placeholder for the PIN, which only this account reads.
        const bool sent = sendCommand(
            destination, withPin(pending.command, queue == CommandQueue::AgentDeposit ? m_shop.pinagen : m_shop.pin));
        const QDateTime sentAt = QDateTime::currentDateTime();
        // A send cut short because the modem stopped answering may or may not
        // have gone out: its rows stay in flight, never sent again by themselves.
        if (!sent && m_control.abortRequested())
            break;
        const QString reply = awaitReply(store, *facts);
        const SentRecord record{modemName(), sentAt, *facts};
        if (sent)
            m_sent.append({queue, pending.nota, today, sentAt, *facts, !reply.isEmpty()});
        keep(store,
            {[=](DispatchStore &s) { s.storeResult(queue, pending.nota, today, sent, reply, record); },
                QStringLiteral("%1 nota %2 flag %3 respond %4")
                    .arg(DispatchStore::tableName(queue), pending.nota,
                        sent ? QStringLiteral("1") : QStringLiteral("-1"), reply),
                QString()});
        if (sent)
            ++m_sendsSinceBalanceCheck;
        askBalanceIfDue(store);
    }
    return !commands.isEmpty();
}

bool DispatchWorker::sendOutlets(DispatchStore &store)
{
    const QList<QueuedOutlet> outlets = store.pendingOutlets(QDate::currentDate());
    for (const QueuedOutlet &outlet : outlets) {
        if (m_control.stopRequested())
            break;
        // Built before the row is claimed: a failure here leaves the outlet pending, not in flight.
        const QString create = outlet.flag == 0 ? store.createOutletCommand(outlet) : QString();
        if (!store.claimOutlet(outlet))
            continue;
        std::optional<QString> reply;
        if (outlet.flag == 0) {
            listAndHandle(store, nullptr);
            const bool sent = sendCommand(m_smsCenter, create);
            reply = sent ? awaitReply(store, {outlet.msisdn, {}}) : QString();
        }
        if (outlet.hasAddress())
            sendCommand(m_smsCenter, outlet.addressCommand());
        const QString msisdn = outlet.msisdn;
        keep(store,
            {[=](DispatchStore &s) { s.storeOutletResult(msisdn, reply); },
                QStringLiteral("rs msisdn %1 flag 1 respond %2").arg(msisdn, reply.value_or(QString())), QString()});
    }
    return !outlets.isEmpty();
}

void DispatchWorker::askBalanceIfDue(DispatchStore &store)
{
    const QString code = m_shop.kodesaldo;
    if (code.isEmpty())
        return;
    const auto now = std::chrono::steady_clock::now();
    const int interval = m_shop.balanceInterval();
    const bool scheduled
        = !m_lastBalanceCheck || (interval > 0 && now - *m_lastBalanceCheck >= std::chrono::minutes(interval));
    if (!scheduled && m_sendsSinceBalanceCheck < kSendsPerBalanceCheck)
        return;
    m_lastBalanceCheck = now;
    m_sendsSinceBalanceCheck = 0;

    const QString port = m_control.fields().port;
    QString answer;
    if (isUssdBalanceCode(code)) {
        answer = ussdAnswerText(sendUssd(m_modem, code, port));
    } else {
        // The operator answers by SMS, like a command: the keyword with the PIN.
        listAndHandle(store, nullptr);
        sendCommand(m_smsCenter, balanceCommand(code, m_shop.pin));
        answer = awaitReply(store, {});
    }
    if (answer.isEmpty())
        return;
    // Kept and shown to whoever reads balances: an answer that echoes the keyword keeps no PIN.
    const ChipBalance balance{QDateTime::currentDateTime(), m_workstationId, port, m_chip,
        maskPinsInText(answer, m_shop.pins()), balanceAmount(answer)};
    // Shown before it is stored: a database that went away does not hide a low balance.
    const double threshold = m_shop.balanceThreshold();
    emit chipBalanceRead(chipBalanceNote(balance, threshold), isLowBalance(balance, threshold));
    Connection *connection = m_connection;
    keep(store,
        {[=](DispatchStore &) { storeChipBalance(*connection, balance); },
            QStringLiteral("saldochip %1: %2").arg(balance.port, balance.text), QString()});
}

bool DispatchWorker::sendCommand(const QString &destination, const QString &command)
{
    const WorkerFields fields = m_control.fields();
    const bool accepted = sendSms(m_modem, destination, command, fields.modemType, fields.port);
    emit commandSent(destination, command, accepted);
    return accepted;
}

QString DispatchWorker::awaitReply(DispatchStore &store, const CommandFacts &facts)
{
    m_inHand = facts;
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
    m_inHand.reset();
    emit replyWaitOver(end);
    return reply;
}

void DispatchWorker::listAndHandle(DispatchStore &store, QString *reply)
{
    const QByteArray listing = listMessages(m_modem);
    if (reply)
        stkGetInfo(m_modem, listing);
    for (const ReceivedSms &entry : decodeSmsList(listing)) {
        if (handle(store, entry) && reply && !entry.text.isEmpty())
            *reply = entry.text;
    }
}

bool DispatchWorker::handle(DispatchStore &store, const ReceivedSms &entry)
{
    // Listed again because its log row is still kept back: seen before, not new.
    if (isKept(entry.index))
        return false;
    emit replyReceived(entry.sender, entry.text);

    // Which command it answers: the one in hand, an earlier one still
    // without its reply, or none. A part joined into another entry answers nothing.
    QList<SentFacts> sent;
    for (const SentCommand &command : std::as_const(m_sent))
        sent.append({command.facts, command.answered});
    std::optional<int> inHand;
    if (m_inHand) {
        inHand = int(sent.size());
        sent.append({*m_inHand, false});
    }
    const std::optional<int> answers = entry.text.isEmpty() ? std::nullopt : matchReply(entry.text, sent, inHand);
    const bool answersInHand = answers && answers == inHand;
    std::optional<SentCommand> earlier;
    if (answers && !answersInHand) {
        m_sent[*answers].answered = true;
        earlier = m_sent.at(*answers);
    }

    // Messages from the operator's own service numbers are not logged.
    const bool logged = !entry.sender.startsWith(QLatin1String("62962"));
    if (!logged && !earlier) {
        deleteMessage(m_modem, entry.index);
        return answersInHand;
    }
    const QString port = m_control.fields().port;
    const QDateTime at = QDateTime::currentDateTime();
    const bool unmatched = !answers && !entry.text.isEmpty();
    const ModemName modem = modemName();
    try {
        keep(store,
            {[=](DispatchStore &s) {
                 if (earlier)
                     s.storeLateReply(modem, *earlier, entry.text);
                 if (logged)
                     s.logMessage(port, entry.sender, entry.text, at, unmatched);
             },
                (earlier ? QStringLiteral("%1 nota %2 respond %3; ")
                               .arg(DispatchStore::tableName(earlier->table), earlier->nota, entry.text)
                         : QString())
                    + QStringLiteral("logtrxsms %1: %2").arg(entry.sender, entry.text),
                entry.index});
    } catch (const DbError &error) {
        // The message stays in the modem and in memory; a reply wait goes on meanwhile.
        if (!std::exchange(m_databaseDown, true))
            noteDatabaseFailure(error.text());
    }
    return answersInHand;
}

ModemName DispatchWorker::modemName() const
{
    return {m_workstationId, m_control.fields().port};
}

void DispatchWorker::keep(DispatchStore &store, UnstoredWrite write)
{
    m_unstored.append(std::move(write));
    storeKept(store);
}

void DispatchWorker::storeKept(DispatchStore &store)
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

bool DispatchWorker::isKept(const QString &messageIndex) const
{
    return std::any_of(
        m_unstored.begin(), m_unstored.end(), [&](const UnstoredWrite &w) { return w.messageIndex == messageIndex; });
}

void DispatchWorker::storeKeptAtEnd(Connection &connection, DispatchStore &store)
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
                    + oneLine(maskPinsInText(w.description, m_shop.pins())));
        }
        m_unstored.clear();
    }
}

void DispatchWorker::noteDatabaseFailure(const QString &error)
{
    appendTextLine(QDir(dataFolder()).filePath(QStringLiteral("debugall.txt")),
        QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" Database Err:") + oneLine(error));
    emit databaseUnreachable(error);
}

void DispatchWorker::noteDatabaseBack()
{
    if (std::exchange(m_databaseDown, false))
        emit databaseReachable();
}

} // namespace kalawa
