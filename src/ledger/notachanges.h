#pragma once

#include "ledger/ordertable.h"

#include <QString>

namespace kalawa {

class Connection;
struct Session;

// The changes of a stored order other than its save. Each is one transaction
// that runs its checks, its reads and its writes; a change of the same nota
// through another workstation waits for it on one server, and on a cluster
// one of the two is rejected at commit and runs again from its start.

// False (and nothing deleted) when the nota is approved.
bool deleteOrder(Connection &connection, OrderTable table, const QString &nota);

// "LUNAS|user" on every row of the nota; empty then. Otherwise why nothing
// was written: "Sudah Lunas sebelumnya !", or the nota is gone (notaNotFound).
QString settleOrder(Connection &connection, OrderTable table, const QString &nota, const QString &user);

// Why approval refuses the nota as it is stored now, empty when it may be
// approved: it is gone, its rows name more than one outlet, canvaser or
// agent, payment method or (deposits) amount, since approval builds the one
// command from its first row; or it is not settled while its payment method
// requires settlement. A read only: the question before the approval.
QString approvalRefusal(Connection &connection, OrderTable table, const QString &nota);

// Approves the nota: the refusals above, then the command built from the
// rows and the shop's formats as they are within the same transaction, and
// "user|workstation", the command and flag 0 written into every row; the
// approving workstation's worker sends it. Returns empty then, else the
// refusal, with nothing written.
QString approveOrder(Connection &connection, OrderTable table, const QString &nota, const Session &session);

} // namespace kalawa
