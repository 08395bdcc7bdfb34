#pragma once

#include "ledger/ordertable.h"

#include <QString>

namespace kalawa {

class Connection;

// The first statement of a transaction whose reads must see every change
// that could conflict with it: writes the named row of notaguard (an order
// table's name for its numbering and nota checks, "polabalasan" for the reply
// patterns) before anything is read. A second such transaction through
// another node of a cluster is then rejected at commit and runs again, seeing
// this one's rows; through the same server it waits until this one ends, and
// only then reads. Used only inside src/ledger.
void guardRow(Connection &connection, const QString &name);

inline const QString kPatternGuard = QStringLiteral("polabalasan");

// The rows a nota has now, locked until the transaction ends (and the gap
// where lines of it would go, so none is added meanwhile): how many, and
// whether any is approved. A change waits here for an approval of the same
// nota in hand, and the other way round.
struct LockedNota
{
    int rows = 0;
    bool approved = false;
};
LockedNota lockNota(Connection &connection, OrderTable table, const QString &nota);

// " WHERE nota=<nota>"
QString whereNota(const QString &nota);

// "Nota <nota> sudah ada, gunakan AUTO untuk nota baru": lines typed under a
// stored nota would join that order, and its approval would send them to
// that order's outlet.
QString notaTaken(const QString &nota);

} // namespace kalawa
