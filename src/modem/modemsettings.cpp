/*
 * Reads and writes the modem columns of the setting table through a Connection, checking the texts
 * against their columns before any update.
 */
#include "modemsettings.h"

#include "db/columns.h"
#include "db/connection.h"
#include "db/sql.h"

namespace kalawa {

ModemConfig loadModemConfig(Connection &db)
{
    const ResultSet rows = db.select(QStringLiteral("SELECT comport,baudrate,handshake,tipemodem FROM setting"));
    if (rows.isEmpty())
        return {};
    // Only the first row is read; the column order follows the SELECT.
    return {rows.value(0, 0).toString(), rows.value(0, 1).toString(), rows.value(0, 2).toString(),
        rows.value(0, 3).toString()};
}

QString loadDialCode(Connection &db)
{
    return db.select(QStringLiteral("SELECT dial FROM setting")).firstText();
}

void saveModemConfig(Connection &db, const ModemConfig &config, const QString &workstationId)
{
    // Checking first means a text that does not fit stores none of the four.
    checkFields(db, QStringLiteral("setting"),
        {{QStringLiteral("comport"), config.comport, QStringLiteral("Com")},
            {QStringLiteral("baudrate"), config.baudrate, QStringLiteral("Baudrate")},
            {QStringLiteral("handshake"), config.handshake, QStringLiteral("Handshake")},
            {QStringLiteral("tipemodem"), config.tipemodem, QStringLiteral("TipeModem")}});
    // The UPDATE has no WHERE, so it writes every row of setting; each text goes through
    // sql::text.
    db.exec(QStringLiteral("UPDATE setting SET pcmodem=") + sql::text(workstationId) + QStringLiteral(",comport=")
        + sql::text(config.comport) + QStringLiteral(",baudrate=") + sql::text(config.baudrate)
        + QStringLiteral(",handshake=") + sql::text(config.handshake) + QStringLiteral(",tipemodem=")
        + sql::text(config.tipemodem));
}

} // namespace kalawa
