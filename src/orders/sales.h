#pragma once

#include "base/hundredths.h"
#include "db/listquery.h"
#include "db/resultset.h"
#include "ledger/ordertable.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kalawa {

class Connection;
struct Session;

// One row of the order window's product grid, numbers as shown (a comma
// before decimals).
struct SalesLine
{
    QString product; // kodeproduk
    QString name; // namaproduk, for the grid only
    QString quantity;
    QString price;
    QString subtotal; // as loaded; a save computes its own
};

// An order as the order window collects it.
struct SalesOrder
{
    QDate date;
    QString time; // "hh:mm:ss" as typed
    QString nota; // "AUTO" numbers it at save
    QString msisdn;
    QString canvaser;
    QString paymentMethod;
    QString note;
    QList<SalesLine> lines;
};

enum class SalesMode { New, Change, PrintOnly };

struct SalesSave
{
    enum Result {
        Saved, // also: print-only passed its checks
        NoLines, // the grid is empty: nothing happens
        MissingOutlet, // "RS belum diisi "
        MissingCanvaser, // "Canvaser belum diisi "
        InvalidNumber, // not a number, or not one the columns hold exactly: message names the row
        NotaExists, // a typed nota in new mode that has lines already
        Approved, // "Tidak dapat diubah, sudah diapproval !"
        NotFound, // a change of an order deleted meanwhile: nothing stored
        InvalidNota, // a typed nota in new mode that is not digits alone
    } result
        = Saved;
    QString nota; // the nota the lines were stored under
    QString message; // what the user reads when the save is refused
};

// Checks and writes one order through the ledger (saveSalesEntry): numbering,
// the checks of the stored order and the writes run as one transaction.
// Lines with quantity 0 are not stored; every line gets the grand total of
// all rows. Quantities are whole numbers and unit prices have at most two
// decimals; each, every line's total and the grand total are refused beyond
// 2^53, which the DOUBLE columns no longer hold exactly. The outlet, the
// canvaser and the codes of the stored lines must fit into a command (else
// InputError). Print-only checks outlet and canvaser and writes nothing.
SalesSave saveSalesOrder(Connection &connection, const SalesOrder &order, SalesMode mode, const QString &user);

// The stored lines of a nota in their order: every column of penjualan, with
// the product's namaproduk and the outlet's namars (empty when there is none).
ResultSet salesOrderLines(Connection &connection, const QString &nota);

// The stored lines of a nota, with their product names; nullopt without lines.
std::optional<SalesOrder> loadSalesOrder(Connection &connection, const QString &nota);

// What the sales tab filters by besides the shared search fields.
struct SalesFilter
{
    ListQuery query;
    QString paymentMethod; // kAllPaymentMethods for all
    QString canvaser; // a part of an id
};

// The order lines of the list, newest first; formatsms with the PIN masked.
ResultSet searchSales(Connection &connection, const SalesFilter &filter);
// " Qty = <sum>, SubTotal = <sum>" over every matching line.
QString salesTotals(Connection &connection, const SalesFilter &filter);

// False (and nothing deleted) when the order is approved.
bool deleteSalesOrder(Connection &connection, const QString &nota);
// Empty when settled now; otherwise why not ("Sudah Lunas sebelumnya !", or the nota is gone).
QString settleSalesOrder(Connection &connection, const QString &nota, const QString &user);
// Why approval refuses the order now (it is gone, names more than one outlet,
// canvaser or payment method, or still needs settlement); empty when it may be approved.
QString salesApprovalRefusal(Connection &connection, const QString &nota);
// Writes the command, "user|workstation" and flag 0 into every line, the
// refusals checked and the command built within the same transaction; returns
// empty then. Otherwise nothing is written and the refusal is returned.
QString approveSalesOrder(Connection &connection, const QString &nota, const Session &session);

// A grid row's Sub Total, exactly: the quantity (a whole number) times the
// unit price (at most two decimals); nullopt when either is not such a number.
std::optional<Hundredths> lineSubtotal(const QString &quantity, const QString &price);

// The product grid's rows: kodeproduk, namaproduk, harga in display order.
ResultSet salesCatalogue(Connection &connection);

} // namespace kalawa
