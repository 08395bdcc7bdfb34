#pragma once

#include "db/resultset.h"
#include "ledger/ordertable.h"

#include <QDate>
#include <QString>

namespace kalawa {

class Connection;

// A transfer to a canvaser or a deposit of an agent as the ledger stores it.
struct DepositEntry
{
    QDate date;
    QString time; // as typed
    QString nota; // kAutoNota numbers it
    QString id; // idcanvaser or idagen
    qint64 nominal = 0; // whole, at most 2^53
    QString note;
    QString paymentMethod;
    QString user;
};

// Stores one transfer in table (CanvaserDeposit or AgentDeposit): the checks
// (a typed nota digits alone and free; no transfer of the same id, day and
// nominal yet), the numbering and the insert in one transaction, so two
// identical transfers saved at the same moment are stored once.
LedgerSave saveDepositEntry(Connection &connection, OrderTable table, const DepositEntry &entry);

// The transfers of the list, newest first, the outcome last (hasil);
// formatsms with the table's PIN masked. The canvaser of the filter is not used.
ResultSet searchDepositRows(Connection &connection, OrderTable table, const OrderFilter &filter);
// " Total = <sum>, Sukses N, Gagal N" over every matching transfer.
QString depositRowTotals(Connection &connection, OrderTable table, const OrderFilter &filter);

// The nota's first stored row, every column; empty when there is none.
ResultSet depositRowOfNota(Connection &connection, OrderTable table, const QString &nota);

} // namespace kalawa
