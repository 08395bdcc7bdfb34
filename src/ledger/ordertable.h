#pragma once

#include "db/listquery.h"

#include <QString>

namespace kalawa {

class Connection;

// The three tables of orders, which only src/ledger reads and writes: sales
// lines (penjualan: a row per product, the rows of one order sharing its
// nota), transfers to canvasers (transferdeposit) and deposits of credit
// agents (depositagen), a row each. Every row carries a nota, a payment
// state, an approval, the command it queues and the reply to it.
enum class OrderTable { Sales, CanvaserDeposit, AgentDeposit };

// penjualan, transferdeposit, depositagen: one of the program's own names, never a typed text.
QString tableName(OrderTable table);

// The column that names whom the order is for: msisdnrs, idcanvaser, idagen.
QString partyColumn(OrderTable table);

// What the order lists filter by: the shared search fields, the payment
// method (empty for every one) and, for sales, a part of the canvaser id.
struct OrderFilter
{
    ListQuery query;
    QString paymentMethod;
    QString canvaser;
};

// "AUTO" typed as the nota: the save numbers the order.
inline const QString kAutoNota = QStringLiteral("AUTO");

// What a save of an order did: stored under nota, or refused with nothing
// written and the message the user reads.
struct LedgerSave
{
    enum Result {
        Saved,
        Approved, // "Tidak dapat diubah, sudah diapproval !"
        NotaExists, // a typed nota of a new order that the table holds already
        NotFound, // a change of an order that is gone: notaNotFound
        InvalidNota, // a typed nota that is not digits alone: typedNotaFault
        Duplicate, // a transfer of the same id, day and amount is stored already (no message)
    } result
        = Saved;
    QString nota;
    QString message;
};

inline const QString kAlreadyApproved = QStringLiteral("Tidak dapat diubah, sudah diapproval !");

// The stored commands whose last field is one of the shop's PINs get the
// placeholder there instead (commands.h): from then on only the gateway's
// account knows the PIN, and puts it in as it sends.
void hideStoredPins(Connection &connection);

// The first five characters of statusbayar are "LUNAS".
bool isSettled(const QString &statusbayar);

// "Nota <nota> tidak ditemukan, tidak ada yang diubah": the order is gone,
// deleted by another workstation meanwhile.
QString notaNotFound(const QString &nota);

// Why a typed nota cannot be stored, empty when it can: a nota is digits
// only, without blanks, so that it never looks like another one in a list
// and never stands in the way of numbering.
QString typedNotaFault(const QString &nota);

// The next nota of the table: the highest number among the longest notas,
// plus one, zero-padded to that length (at least four digits). Stored notas
// that are not numbers (typed by an older version) are passed over.
QString nextNota(Connection &connection, OrderTable table);

// An order paid with the method needs settlement ("set LUNAS") before its
// approval: every method except one stored with perlupelunasan "TIDAK", so
// also an unknown or deleted one. The ledger's own read of carabayar.
bool needsSettlement(Connection &connection, const QString &paymentMethod);

} // namespace kalawa
