#pragma once

#include "ledger/ordertable.h"

#include <QDate>
#include <QList>
#include <QString>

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
// command for this workstation; true when any was taken. Another worker that
// took them first, or a change since the selection, gives false.
bool claimCommand(Connection &connection, OrderTable table, const QueuedCommand &command, const QString &workstation,
    const QDate &today);

// The reply (flag 1) or the failed send (flag -1), only on rows still in
// flight: a nota approved again meanwhile stays queued. The reply's outcome
// is stored with it (hasil), classified with the patterns as they are within
// the same transaction.
void storeCommandResult(
    Connection &connection, OrderTable table, const QString &nota, const QDate &today, bool sent, const QString &reply);

} // namespace kalawa
