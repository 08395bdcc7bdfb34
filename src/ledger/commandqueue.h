#pragma once

#include "ledger/ordertable.h"
#include "shop/replymatch.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kalawa {

class Connection;

// The approved commands waiting in an order table, as the dispatch worker of
// one workstation takes them, sends them and stores their replies.

struct QueuedCommand
{
    QString command; // formatsms, sent as it stands
    QString nota;
};

// Flag of a row whose command is being sent: no selection takes it again, so
// a command that may have reached the modem is never sent a second time.
constexpr int kFlagInFlight = 2;

// At most five commands approved on the workstation, dated today, not sent yet.
QList<QueuedCommand> pendingCommands(
    Connection &connection, OrderTable table, const QString &workstation, const QDate &today);

// Marks the nota's rows in flight, but only rows still queued with this
// command for this workstation, and returns what the command names (the
// destination, the quantities and products or the amount) as its reply may
// quote it. Another worker that took them first, or a change since the
// selection, gives nullopt.
std::optional<CommandFacts> claimCommand(Connection &connection, OrderTable table, const QueuedCommand &command,
    const QString &workstation, const QDate &today);

// The modem a gateway sends through: the replies to its commands come back to it alone.
struct ModemName
{
    QString workstation;
    QString port;
};

// A command a modem sent for an order (kiriman): its reply, when it comes,
// belongs to this order, however late.
struct SentCommand
{
    OrderTable table = OrderTable::Sales;
    QString nota;
    QDate date; // the order's
    QDateTime sentAt;
    CommandFacts facts;
    bool answered = false;
};

// The reply (flag 1) or the failed send (flag -1), only on rows still in
// flight: a nota approved again meanwhile stays queued. The reply's outcome
// is stored with it (hasil), classified with the patterns as they are within
// the same transaction. A command that went out is recorded with the modem
// that sent it (record), answered or not, so that a reply after its wait
// still finds it.
struct SentRecord
{
    ModemName modem;
    QDateTime sentAt;
    CommandFacts facts;
};
void storeCommandResult(Connection &connection, OrderTable table, const QString &nota, const QDate &today, bool sent,
    const QString &reply, const std::optional<SentRecord> &record = std::nullopt);

// The modem's commands sent since the time, oldest first, answered or not.
QList<SentCommand> sentCommands(Connection &connection, const ModemName &modem, const QDateTime &since);

// A reply that came after its command's wait: stored on the order with its
// outcome and the day summary, in one transaction, while the command is still
// without one. False when it has one already (nothing is changed then).
bool storeLateReply(Connection &connection, const ModemName &modem, const SentCommand &command, const QString &reply);

} // namespace kalawa
