/*
 * DispatchStore binds a connection to one workstation id. It forwards the command queue's work
 * (pending commands, claims, results, sent commands and late replies) to the free functions of the
 * same names. It handles the outlets of the rs table itself: reading today's pending ones,
 * claiming one by moving its flag to kFlagInFlight, and storing the result as flag 1. It also logs
 * messages into logtrxsms and builds the outlet command from the shop settings.
 */
#include "dispatchstore.h"

#include "db/connection.h"
#include "db/sql.h"
#include "modem/smslog.h"
#include "shop/commands.h"
#include "shop/shopsettings.h"

namespace kalawa {

DispatchStore::DispatchStore(Connection &connection, const QString &workstationId)
    : m_connection(connection)
    , m_workstationId(workstationId)
{
}

QString DispatchStore::tableName(CommandQueue queue)
{
    // The kalawa:: qualifier reaches the free function; unqualified, the call would name this
    // member and call itself.
    return kalawa::tableName(queue);
}

QList<QueuedCommand> DispatchStore::pendingCommands(CommandQueue queue, const QDate &today)
{
    return kalawa::pendingCommands(m_connection, queue, m_workstationId, today);
}

int DispatchStore::write(const QString &statement)
{
    int changed = 0;
    // Each write runs in its own transaction and returns the number of rows changed, which
    // claimOutlet relies on.
    m_connection.transaction([&] { changed = m_connection.exec(statement); });
    return changed;
}

std::optional<CommandFacts> DispatchStore::claim(CommandQueue queue, const QueuedCommand &command, const QDate &today)
{
    return claimCommand(m_connection, queue, command, m_workstationId, today);
}

void DispatchStore::storeResult(CommandQueue queue, const QString &nota, const QDate &today, bool sent,
    const QString &reply, const std::optional<SentRecord> &record)
{
    storeCommandResult(m_connection, queue, nota, today, sent, reply, record);
}

QList<SentCommand> DispatchStore::sentCommands(const ModemName &modem, const QDateTime &now)
{
    // Only commands sent within the last day are looked at for replies.
    return kalawa::sentCommands(m_connection, modem, now.addDays(-1));
}

void DispatchStore::storeLateReply(const ModemName &modem, const SentCommand &command, const QString &reply)
{
    kalawa::storeLateReply(m_connection, modem, command, reply);
}

QList<QueuedOutlet> DispatchStore::pendingOutlets(const QDate &today)
{
    // Today's outlets with flag 0 or -1, oldest first, at most five per call.
    const ResultSet rows = m_connection.select(
        "SELECT msisdn,namars,namasd,flag,alamat,kecamatan,kabupaten,notelp FROM rs WHERE (flag=0 or flag=-1)  AND "
        "tanggal="
        + sql::date(today)
        // An edited outlet without an address has nothing to send: left out, so it cannot
        // take the five places of every cycle from the outlets still to be created.
        + " AND (flag=0 OR alamat<>\"\" OR kecamatan<>\"\" OR kabupaten<>\"\")  ORDER BY tanggal,waktu LIMIT 5");
    QList<QueuedOutlet> outlets;
    for (const QVariantList &row : rows.rows()) {
        outlets.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3).toInt(),
            row.at(4).toString(), row.at(5).toString(), row.at(6).toString()});
    }
    return outlets;
}

bool DispatchStore::claimOutlet(const QueuedOutlet &outlet)
{
    // The flag read earlier is the condition. If another workstation has already moved it, no row
    // changes and the claim fails.
    return write("UPDATE rs SET flag=" + sql::integer(kFlagInFlight) + " WHERE msisdn=" + sql::text(outlet.msisdn)
               + " AND flag=" + sql::integer(outlet.flag))
        > 0;
}

void DispatchStore::storeOutletResult(const QString &msisdn, const std::optional<QString> &reply)
{
    // Only rows still in flight are finished. Each becomes flag 1, and only a reply also sets
    // respond and terkirim=1.
    write("UPDATE rs SET " + (reply ? "respond=" + sql::text(*reply) + ",terkirim=1," : QString())
        + "flag=1 WHERE msisdn=" + sql::text(msisdn) + " AND flag=" + sql::integer(kFlagInFlight));
}

void DispatchStore::logMessage(
    const QString &port, const QString &sender, const QString &text, const QDateTime &at, bool unmatched)
{
    // The last column is kUnmatchedMessage for an unmatched message and 1 otherwise.
    m_connection.exec("INSERT INTO logtrxsms VALUES (\"\"," + sql::date(at.date()) + "," + sql::time(at.time()) + ","
        + sql::text(port) + "," + sql::text(sender) + "," + sql::text(text) + ","
        + sql::integer(unmatched ? kUnmatchedMessage : 1) + ")");
}

QString QueuedOutlet::addressCommand() const
{
    return outletAddressCommand(msisdn, name, address, district, regency);
}

QString DispatchStore::createOutletCommand(const QueuedOutlet &outlet)
{
    // The shop settings are read again on every call.
    const ShopSettings shop = loadShopSettings(m_connection);
    return kalawa::createOutletCommand(shop.formatcreaters, outlet.msisdn, outlet.name, outlet.sdName, shop.pin);
}

} // namespace kalawa
