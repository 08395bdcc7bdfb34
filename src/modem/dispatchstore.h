#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kalawa {

class Connection;

// The three queues of approved commands, each in its own table.
enum class CommandQueue { Sales, CanvaserDeposit, AgentDeposit };

struct QueuedCommand
{
    QString command; // formatsms, sent as it stands
    QString nota;
};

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

// Flag of a row whose command is being sent: no selection takes it again, so
// a command that may have reached the modem is never sent a second time.
constexpr int kFlagInFlight = 2;

// What the dispatch worker reads and writes in the database: the queues of
// this workstation for one day, the results, and the log of received SMS.
// Every method throws DbError when its statement fails.
class DispatchStore
{
public:
    DispatchStore(Connection &connection, const QString &workstationId);

    // At most five commands approved on this workstation, dated today, not sent yet.
    QList<QueuedCommand> pendingCommands(CommandQueue queue, const QDate &today);
    void markSending(CommandQueue queue, const QString &nota, const QDate &today);
    void storeResult(CommandQueue queue, const QString &nota, const QDate &today, bool sent, const QString &reply);

    // At most five outlets of today waiting for their create or address command.
    QList<QueuedOutlet> pendingOutlets(const QDate &today);
    void markOutletSending(const QString &msisdn);
    void storeOutletReply(const QString &msisdn, const QString &reply);
    void markOutletDone(const QString &msisdn);

    void logMessage(const QString &port, const QString &sender, const QString &text, const QDateTime &at);

    // The create-outlet command, with the keyword and PIN of the shop settings as they are now.
    QString createOutletCommand(const QueuedOutlet &outlet);

private:
    Connection &m_connection;
    QString m_workstationId;
};

} // namespace kalawa
