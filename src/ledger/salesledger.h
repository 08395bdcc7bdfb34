#pragma once

#include "base/hundredths.h"
#include "db/resultset.h"
#include "ledger/ordertable.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kalawa {

class Connection;

// One line of a sales order, every number checked to fit its DOUBLE column
// exactly, in hundredths.
struct SalesLineEntry
{
    QString product; // kodeproduk
    Hundredths quantity = 0; // a line of quantity 0 is not stored
    Hundredths price = 0;
    Hundredths total = 0;
};

// A sales order as the ledger stores it: every line carries the header and
// the grand total of all lines.
struct SalesEntry
{
    QDate date;
    QString time; // "hh:mm:ss"
    QString nota; // kAutoNota numbers it
    QString msisdn;
    QString canvaser;
    QString paymentMethod;
    QString note;
    QString user;
    QList<SalesLineEntry> lines;
    Hundredths grandTotal = 0;
};

// Stores a new order (change false) or replaces the lines of a stored one,
// checks, numbering and writes in one transaction: two workstations saving at
// once get two numbers, a typed nota that is taken or an approved order is
// refused, a change of an order deleted meanwhile stores nothing, and a failed
// change leaves the stored order as it was. A typed nota of a new order must
// be digits alone.
LedgerSave saveSalesEntry(Connection &connection, const SalesEntry &entry, bool change);

// The order lines of the "Penjualan" list, newest first, the outcome last
// (hasil); formatsms with the PIN masked.
ResultSet searchSalesLines(Connection &connection, const OrderFilter &filter);
// " Qty = <sum>, SubTotal = <sum>, Sukses N, Gagal N" over every matching line;
// an order's lines share its reply, so orders are counted, not lines.
QString salesLineTotals(Connection &connection, const OrderFilter &filter);

// The stored lines of a nota in their order: every column of penjualan, with
// the product's namaproduk and the outlet's namars (empty when there is none).
ResultSet salesLinesOfNota(Connection &connection, const QString &nota);

} // namespace kalawa
