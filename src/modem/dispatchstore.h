#pragma once

#include "ledger/commandqueue.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kalawa {

class Connection;

// The three queues of approved commands, each in its own order table.
using CommandQueue = OrderTable;

struct QueuedOutlet
{
    QString msisdn;
    QString name;
    QString sdName;
    int flag = 0; // 0: create the outlet, -1: send its address
    QString address;
    QString district;
    QString regency;

    bool hasAddress() const { return !address.isEmpty() || !district.isEmpty() || !regency.isEmpty(); }
    QString addressCommand() const;
};

// What the dispatch worker reads and writes in the database: the queues of
// this workstation for one day and the results (through the ledger), the
// outlets to register, and the log of received SMS. Every method throws
// DbError when its statement fails.
class DispatchStore
{
public:
    DispatchStore(Connection &connection, const QString &workstationId);

    static QString tableName(CommandQueue queue);

    // At most five commands approved on this workstation, dated today, not sent yet.
    QList<QueuedCommand> pendingCommands(CommandQueue queue, const QDate &today);
    // Marks the nota's rows in flight, but only rows still queued with this
    // command for this workstation, and returns what the command names.
    // Another worker that took them first, or a change since the selection,
    // gives nullopt.
    std::optional<CommandFacts> claim(CommandQueue queue, const QueuedCommand &command, const QDate &today);
    // Only on rows still in flight: a nota approved again meanwhile stays
    // queued. A command sent is recorded for its modem (record).
    void storeResult(CommandQueue queue, const QString &nota, const QDate &today, bool sent, const QString &reply,
        const std::optional<SentRecord> &record = std::nullopt);
    // The modem's commands of the last day, oldest first, for their replies.
    QList<SentCommand> sentCommands(const ModemName &modem, const QDateTime &now);
    // A reply after its command's wait, on its own order (ledger/commandqueue.h).
    void storeLateReply(const ModemName &modem, const SentCommand &command, const QString &reply);

    // At most five outlets of today waiting for their create or address command.
    QList<QueuedOutlet> pendingOutlets(const QDate &today);
    // As claim, for an outlet still at the flag it was selected with.
    bool claimOutlet(const QueuedOutlet &outlet);
    // Done (flag 1), with the create command's reply when one was awaited
    // (and terkirim: it went out); only while still in flight, so an outlet
    // edited meanwhile is sent again.
    void storeOutletResult(const QString &msisdn, const std::optional<QString> &reply);

    // unmatched: stored on no order (kUnmatchedMessage).
    void logMessage(
        const QString &port, const QString &sender, const QString &text, const QDateTime &at, bool unmatched = false);

    // The create-outlet command, with the keyword and PIN of the shop settings as they are now.
    QString createOutletCommand(const QueuedOutlet &outlet);

private:
    // One claim or result as a transaction of its own, run again when a
    // cluster rejects it; the rows it changed.
    int write(const QString &statement);

    Connection &m_connection;
    QString m_workstationId;
};

} // namespace kalawa
