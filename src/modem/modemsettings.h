#pragma once

#include <QString>

namespace kalawa {

class Connection;

// The modem columns of the one row of setting, as typed (never trimmed).
struct ModemConfig
{
    QString comport;
    QString baudrate;
    QString handshake;
    QString tipemodem;

    bool operator==(const ModemConfig &) const = default;
};

// The stored port, speed, handshake and modem type; empty texts without a row.
ModemConfig loadModemConfig(Connection &db);
// The USSD code proposed in the "Dial" field; empty without a row.
QString loadDialCode(Connection &db);
// Stores the four texts and the id of the workstation that saved them.
// A text that its column would cut or change throws InputError naming its
// field; a failing statement throws DbError.
void saveModemConfig(Connection &db, const ModemConfig &config, const QString &workstationId);

} // namespace kalawa
