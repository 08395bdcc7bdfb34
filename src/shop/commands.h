#pragma once

#include "db/resultset.h"

#include <QList>
#include <QString>
#include <QStringList>

// The SMS commands sent to the MKIOS service and to the credit server: fields
// joined by "." with nothing added, every value inserted as stored. Approval,
// the dispatch worker and the setup tool all build them here.
namespace kalawa {

struct OrderLine
{
    QString quantity; // the text of qty
    QString product; // kodeproduk
};

// formatorder.msisdn.qty.product,qty.product,....pin; empty without lines,
// since an order without lines has nothing to send.
QString salesOrderCommand(
    const QString &formatorder, const QString &msisdn, const QList<OrderLine> &lines, const QString &pin);

// keyword.id.amount.pin: formatdep, idcanvaser and pin for a canvaser;
// formatdepagen, idagen and pinagen for an agent. The amount is written
// without grouping, with a comma before decimals (whole amounts have none).
QString depositCommand(const QString &keyword, const QString &id, double amount, const QString &pin);

// formatcreaters.msisdn.namars.namasd.pin
QString createOutletCommand(const QString &formatcreaters, const QString &msisdn, const QString &name,
    const QString &sdName, const QString &pin);

// PROFILERS.msisdn.namars.alamat.kecamatan.kabupaten
QString outletAddressCommand(const QString &msisdn, const QString &name, const QString &address,
    const QString &district, const QString &regency);

// Where a command carries the transaction PIN, as stored and as shown: only
// the gateway's account may read the PIN, and puts it in as it sends.
inline const QString kPinPlaceholder = QStringLiteral("****");

// The command as it goes out: a last field that holds kPinPlaceholder gets
// the PIN; any other command goes as stored.
QString withPin(const QString &command, const QString &pin);

// keyword.pin: asks the MKIOS service for the chip's balance, answered by SMS.
QString balanceCommand(const QString &keyword, const QString &pin);

// The command as a person may see it: its last field, where every command
// carries the transaction PIN, becomes kPinPlaceholder when it equals one of the
// PINs. Only that field: a quantity or amount equal to the PIN stays, so the
// mask tells nothing about the PIN.
QString maskPins(const QString &command, const QStringList &pins);

// A text that may quote a command (a reply echoing it) as a person may see
// it: wherever a PIN is the last field of a dotted command, it is starred.
// A quantity or amount equal to the PIN, followed by a further field, stays.
QString maskPinsInText(const QString &text, const QStringList &pins);

// The rows with the command in the column masked with the PIN, for lists,
// their exports and printouts; the stored command keeps the PIN for the worker.
ResultSet withMaskedCommands(ResultSet rows, const QString &column, const QString &pin);

} // namespace kalawa
