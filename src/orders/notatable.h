#pragma once

#include <QList>
#include <QString>

namespace kalawa {

class Connection;
struct Session;

// What sales orders and deposit transfers share: each table holds rows that
// carry a nota, a payment state, an approval and the command it queues. The
// table is one of the program's own names, never a typed text.

// Held from numbering to commit, so a second workstation reads the highest
// nota (and checks for a duplicate) only after the first one's rows are
// stored. Named per database and table, so two shops on one server, or
// orders and transfers, do not wait for each other.
class NotaLock
{
public:
    NotaLock(Connection &connection, const QString &table);
    ~NotaLock();
    NotaLock(const NotaLock &) = delete;
    NotaLock &operator=(const NotaLock &) = delete;

private:
    Connection &m_connection;
    QString m_name;
};

// The next nota of the table: the highest number among the longest notas,
// plus one, zero-padded to that length (at least four digits). A stored nota
// of that length that is not a number throws InputError.
QString nextNota(Connection &connection, const QString &table);

// "Nota <nota> sudah ada, gunakan AUTO untuk nota baru" when the table holds
// rows under the typed nota, empty when it is free: lines typed under a
// stored nota would join that order, and its approval would send them to
// that order's outlet.
QString takenNotaRefusal(Connection &connection, const QString &table, const QString &nota);

// The first statement of a saving transaction: writes the table's guard row,
// before anything is read. A second save of the table, through another node
// of a cluster, is then rejected at commit (and runs again, seeing this one's
// rows); through the same server it waits until this one ends.
void guardTable(Connection &connection, const QString &table);

// The first five characters of statusbayar are "LUNAS".
bool isSettled(const QString &statusbayar);

// Locks the nota's rows until the transaction ends; true when approved.
bool notaApproved(Connection &connection, const QString &table, const QString &nota);

// False (and nothing deleted) when the nota is approved.
bool deleteUnapprovedNota(Connection &connection, const QString &table, const QString &nota);

void settleNota(Connection &connection, const QString &table, const QString &nota, const QString &user);

// A column that must hold one value on every row of a nota, since approval
// builds the one command from the first row; the caption names it in the
// refusal ("RS", "Canvaser", "Cara Bayar").
struct SingleValue
{
    QString column;
    QString caption;
};

// Why approval refuses the nota as it is stored now, empty when it may be
// approved: its rows name more than one value of a column, or it is not
// settled while its payment method requires settlement.
QString approvalRefusal(
    Connection &connection, const QString &table, const QString &nota, const QList<SingleValue> &single);

// "user|workstation", the command and flag 0: the approving workstation's
// worker sends it.
void writeApproval(
    Connection &connection, const QString &table, const QString &nota, const Session &session, const QString &command);

} // namespace kalawa
