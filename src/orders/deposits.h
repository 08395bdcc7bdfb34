#pragma once

#include "db/listquery.h"
#include "db/resultset.h"
#include "master/partners.h"
#include "shop/shopsettings.h"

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
    QString table; // transferdeposit, depositagen
    QString idColumn; // idcanvaser, idagen
    QString party; // "Canvaser", "Agen": in messages and questions
    QString missingId; // "IDCanvaser belum diisi "
    QString unregistered; // "Canvaser tidak terdaftar / belum diisi "
    QString ShopSettings::*keyword; // formatdep, formatdepagen
    QString ShopSettings::*pin; // pin, pinagen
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
    } result
        = Saved;
    QString nota; // the nota the transfer was stored under
    QString message; // what the user reads when the save is refused
};

// Checks and stores one transfer. The duplicate rule, the numbering and the
// insert run as one step under a server lock per table, so two identical
// transfers saved at the same moment are stored once. Print-only checks and
// writes nothing. Nota and id are taken trimmed; the id must fit into a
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

// Why approval refuses the transfer now (rows of one nota that name more than
// one id, payment method or amount, or settlement still needed); empty when
// it may be approved.
QString depositApprovalRefusal(Connection &connection, const DepositFlow &flow, const QString &nota);
// Writes "user|workstation", the deposit command and flag 0; returns empty
// then. Otherwise nothing is written and the refusal is returned.
QString approveDeposit(Connection &connection, const DepositFlow &flow, const QString &nota, const Session &session);

} // namespace kalawa
