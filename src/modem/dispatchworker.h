#pragma once

#include "db/connection.h"
#include "modem/dispatchstore.h"
#include "shop/shopsettings.h"

#include <QDateTime>
#include <QThread>

#include <chrono>
#include <functional>
#include <optional>

namespace kalawa {

class ModemPort;
class WorkerControl;
struct ReceivedSms;

// The dispatch worker: on its own thread and its own database connection it
// sends today's approved commands of this workstation through the modem,
// waits for each reply, registers new outlets, carries out the requests of
// the Setting tab and logs every received SMS. It stops at the end of the
// command in hand once a stop is requested.
class DispatchWorker : public QThread
{
    Q_OBJECT
public:
    // How a reply wait ended: the reply came, the deadline passed, or the
    // program's end cut it short.
    enum class ReplyWaitEnd { Reply, Deadline, Abort };
    Q_ENUM(ReplyWaitEnd)

    struct Timing
    {
        std::chrono::milliseconds replyWait{60000};
        // After a cycle that found nothing to send (the pauses the old cycle took
        // after each of its three queues and the outlets). While commands wait,
        // cycles follow each other without one.
        std::chrono::milliseconds idlePause{5000};
        // Between two listings of one reply wait, so the modem is not flooded.
        std::chrono::milliseconds listingPause{200};
        // First pause after a database failure; it doubles up to the maximum.
        std::chrono::milliseconds retryPause{1000};
        std::chrono::milliseconds maxRetryPause{60000};
    };

    DispatchWorker(ModemPort &modem, WorkerControl &control, const ConnectionSettings &database,
        const QString &workstationId, QObject *parent = nullptr);
    ~DispatchWorker() override;

    void setTiming(const Timing &timing) { m_timing = timing; }
    // Runs one cycle and ends (the gateway's --once); a cycle that failed on
    // the database ends the run too.
    void setSingleCycle(bool single) { m_singleCycle = single; }
    // False after a single cycle that failed on the database.
    bool lastCycleSucceeded() const { return m_lastCycleSucceeded; }

signals:
    void commandSent(const QString &destination, const QString &command, bool accepted);
    void replyReceived(const QString &sender, const QString &text);
    // The chip's balance as its operator answered a check (chipBalanceNote);
    // low below the Setting tab's threshold.
    void chipBalanceRead(const QString &note, bool low);
    void databaseUnreachable(const QString &error);
    void databaseReachable();
    // A reply wait in progress, each whole second (so a stop request can say
    // how long it still takes), and its end.
    void waitingForReply(int secondsLeft);
    void replyWaitOver(kalawa::DispatchWorker::ReplyWaitEnd end);

protected:
    void run() override;

private:
    // A write the database has not taken yet (a result, a log row), kept in
    // order until it can be stored.
    struct UnstoredWrite
    {
        std::function<void(DispatchStore &)> write;
        QString description; // for the trace when the worker ends with it still unstored
        QString messageIndex; // a logged message leaves the modem only once its row is stored
    };

    // Each returns whether it found anything to send.
    bool runCycle(DispatchStore &store);
    bool sendQueue(DispatchStore &store, CommandQueue queue, const QString &destination);
    bool sendOutlets(DispatchStore &store);
    // On the Setting tab's schedule, and after every kSendsPerBalanceCheck sends.
    void askBalanceIfDue(DispatchStore &store);
    bool sendCommand(const QString &destination, const QString &command);
    // Waits for the reply of the command in hand, which names what facts
    // hold; replies to other commands that come meanwhile go to theirs.
    QString awaitReply(DispatchStore &store, const CommandFacts &facts);
    void listAndHandle(DispatchStore &store, QString *reply);
    // Logs the message and stores it on the order it answers, if any; true
    // when it answers the command in hand.
    bool handle(DispatchStore &store, const ReceivedSms &entry);
    ModemName modemName() const;
    // Queues the write behind those not stored yet and stores what it can;
    // throws DbError when the database does not take them.
    void keep(DispatchStore &store, UnstoredWrite write);
    void storeKept(DispatchStore &store);
    bool isKept(const QString &messageIndex) const;
    void storeKeptAtEnd(Connection &connection, DispatchStore &store);
    void noteDatabaseFailure(const QString &error);
    void noteDatabaseBack();

    ModemPort &m_modem;
    WorkerControl &m_control;
    ConnectionSettings m_database;
    QString m_workstationId;
    Timing m_timing;
    bool m_singleCycle = false;
    bool m_lastCycleSucceeded = true;
    Connection *m_connection = nullptr; // the worker's own, while it runs
    QString m_smsCenter;
    QString m_agentSmsCenter;
    bool m_centersRead = false;
    ShopSettings m_shop; // as read at the start of the cycle
    QString m_chip; // the chip's own number, when its SIM holds it
    std::optional<std::chrono::steady_clock::time_point> m_lastBalanceCheck;
    int m_sendsSinceBalanceCheck = 0;
    QList<UnstoredWrite> m_unstored;
    // The modem's commands of the last day, read at the start of each cycle
    // and kept up to date through it: what a reply may answer.
    QList<SentCommand> m_sent;
    std::optional<CommandFacts> m_inHand; // during a reply wait
    bool m_databaseDown = false;
};

} // namespace kalawa
