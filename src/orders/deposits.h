#pragma once

#include "db/listquery.h"
#include "db/resultset.h"
#include "ledger/ordertable.h"
#include "master/partners.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kalawa {

class Connection;
struct Session;

// Transfers to canvasers and to credit agents work the same way; this is
// everything in which the two flows differ below the windows.
struct DepositFlow
{
    PartnerKind partner;
    OrderTable orders; // CanvaserDeposit, AgentDeposit
    QString table; // transferdeposit, depositagen
    QString idColumn; // idcanvaser, idagen
    QString party; // "Canvaser", "Agen": in messages and questions
    QString missingId; // "IDCanvaser belum diisi "
    QString unregistered; // "Canvaser tidak terdaftar / belum diisi "
};
const DepositFlow &depositFlow(PartnerKind kind);

// A transfer as the entry window collects it.
struct DepositTransfer
{
    QDate date;
    QString time; // as typed
    QString nota; // "AUTO" numbers it at save
    QString id;
    QString amount; // digits only
    QString note;
    QString paymentMethod;
};

struct DepositSave
{
    enum Result {
        Saved, // also: print-only passed its checks
        MissingId,
        UnregisteredId,
        ZeroAmount, // "Nominal tidak dapat nol "
        InvalidAmount, // something else than digits, or beyond 2^53
        NotaExists, // a typed nota that is stored already
        Duplicate, // same id, date and amount stored already
        InvalidNota, // a typed nota that is not digits alone
    } result
        = Saved;
    QString nota; // the nota the transfer was stored under
    QString message; // what the user reads when the save is refused
};

// Checks and stores one transfer through the ledger (saveDepositEntry): the
// duplicate rule, the numbering and the insert run as one transaction, so two
// identical transfers saved at the same moment are stored once. Print-only
// checks and writes nothing. Nota and id are taken trimmed; the id must fit into a
// command (else InputError).
DepositSave saveDeposit(Connection &connection, const DepositFlow &flow, const DepositTransfer &transfer,
    bool printOnly, const QString &user);

// The nota's first stored row, every column of the flow's table; empty when there is none.
ResultSet depositRow(Connection &connection, const DepositFlow &flow, const QString &nota);

std::optional<DepositTransfer> loadDeposit(Connection &connection, const DepositFlow &flow, const QString &nota);

struct DepositFilter
{
    ListQuery query;
    QString paymentMethod; // kAllPaymentMethods for all
};

// The transfers of the list, newest first; formatsms with the flow's PIN masked.
ResultSet searchDeposits(Connection &connection, const DepositFilter &filter, const DepositFlow &flow);
// " Total = <sum>" over every matching transfer.
QString depositTotals(Connection &connection, const DepositFilter &filter, const DepositFlow &flow);

// Why approval refuses the transfer now (it is gone, rows of one nota name
// more than one id, payment method or amount, or settlement still needed);
// empty when it may be approved.
QString depositApprovalRefusal(Connection &connection, const DepositFlow &flow, const QString &nota);
// Writes "user|workstation", the deposit command and flag 0, the refusals
// checked and the command built within the same transaction; returns empty
// then. Otherwise nothing is written and the refusal is returned.
QString approveDeposit(Connection &connection, const DepositFlow &flow, const QString &nota, const Session &session);

// False (and nothing deleted) when the transfer is approved.
bool deleteDeposit(Connection &connection, const DepositFlow &flow, const QString &nota);
// Empty when settled now; otherwise why not ("Sudah Lunas sebelumnya !", or the nota is gone).
QString settleDeposit(Connection &connection, const DepositFlow &flow, const QString &nota, const QString &user);

} // namespace kalawa
