/*
 * Links canvaser and agent transfers to the shared order ledger. depositFlow picks one of two
 * fixed descriptions, and every other function uses its table. saveDeposit checks the input in a
 * fixed order, stops at the first failure and returns before writing anything when print-only is
 * set. Otherwise it stores the transfer through saveDepositEntry and turns the ledger's result
 * into a DepositSave. The remaining functions pass flow.orders to the ledger's functions, and a
 * filter set to all payment methods becomes an empty method.
 */
#include "deposits.h"

#include "base/helpers.h"
#include "base/hundredths.h"
#include "db/columns.h"
#include "db/connection.h"
#include "ledger/depositledger.h"
#include "ledger/notachanges.h"
#include "master/commandtext.h"
#include "master/filterlists.h"

namespace kalawa {

namespace {

// The ledger's filter: "SEMUA" lists every payment method.
OrderFilter ledgerFilter(const DepositFilter &filter)
{
    // The third member is left at its default.
    return {filter.query, filter.paymentMethod == kAllPaymentMethods ? QString() : filter.paymentMethod, {}};
}

} // namespace

// Both descriptions are built once on the first call and live until the program ends. That is why
// DepositTab can keep the returned reference.
const DepositFlow &depositFlow(PartnerKind kind)
{
    // The table and its id column are the ledger's.
    static const DepositFlow canvasers{PartnerKind::Canvaser, OrderTable::CanvaserDeposit,
        tableName(OrderTable::CanvaserDeposit), partyColumn(OrderTable::CanvaserDeposit), QStringLiteral("Canvaser"),
        QStringLiteral("IDCanvaser belum diisi "), QStringLiteral("Canvaser tidak terdaftar / belum diisi ")};
    static const DepositFlow agents{PartnerKind::Agent, OrderTable::AgentDeposit, tableName(OrderTable::AgentDeposit),
        partyColumn(OrderTable::AgentDeposit), QStringLiteral("Agen"), QStringLiteral("ID Agen belum diisi "),
        QStringLiteral("Agen tidak terdaftar / belum diisi ")};
    // Any kind other than Canvaser gets the agent flow.
    return kind == PartnerKind::Canvaser ? canvasers : agents;
}

DepositSave saveDeposit(Connection &connection, const DepositFlow &flow, const DepositTransfer &transfer,
    bool printOnly, const QString &user)
{
    const QString nota = transfer.nota.trimmed();
    const QString id = transfer.id.trimmed();
    const QString &amount = transfer.amount;
    if (id.isEmpty())
        return {DepositSave::MissingId, {}, flow.missingId};
    // Reads the database: an id with no partner name counts as unregistered.
    if (partnerName(connection, flow.partner, id).isEmpty())
        return {DepositSave::UnregisteredId, {}, flow.unregistered};
    // The command carries the stored amount: a grouped or pasted text would
    // be stored as a wrong number, so only digits are taken.
    if (const QString fault = commandValueFault(CommandValue::Msisdn, amount, QStringLiteral("Nominal"));
        !fault.isEmpty())
        return {DepositSave::InvalidAmount, {}, fault};
    // The value is counted in hundredths, because it is divided by 100 for the stored nominal. For
    // example 15000000 is stored as 150000.
    const std::optional<Hundredths> value = readHundredths(amount, 0);
    if (!value || *value == 0)
        return {DepositSave::ZeroAmount, {}, QStringLiteral("Nominal tidak dapat nol ")};
    if (!fitsDouble(*value))
        return {DepositSave::InvalidAmount, {}, "Nominal terlalu besar: " + amount};
    // Print-only returns the trimmed nota as typed, which may be kAutoNota, and runs neither the
    // id check nor any write.
    if (printOnly)
        return {DepositSave::Saved, nota, {}};
    checkCommandValue(CommandValue::Id, id, "ID " + flow.party);

    QList<FieldText> fields{{QStringLiteral("catatan"), transfer.note, QStringLiteral("Catatan")},
        {QStringLiteral("carabayar"), transfer.paymentMethod, QStringLiteral("Cara Bayar")},
        {QStringLiteral("op"), user, QStringLiteral("User")}};
    // An automatic nota is not sent, so the ledger numbers it. Only a typed nota is checked like
    // the other fields.
    if (nota != kAutoNota)
        fields.append({QStringLiteral("nota"), nota, QStringLiteral("Nota")});
    checkFields(connection, flow.table, fields);

    const LedgerSave saved = saveDepositEntry(connection, flow.orders,
        {transfer.date, transfer.time, nota, id, qint64(*value / 100), transfer.note, transfer.paymentMethod, user});
    // Approved, NotFound and InvalidNota all become InvalidNota here, with the ledger's own
    // message.
    switch (saved.result) {
    case LedgerSave::Saved: return {DepositSave::Saved, saved.nota, {}};
    case LedgerSave::NotaExists: return {DepositSave::NotaExists, {}, saved.message};
    case LedgerSave::Duplicate:
        // The message shows the amount as the user typed it, not the stored nominal.
        return {DepositSave::Duplicate, {},
            "Maaf, Hari ini sudah dilakukan transfer sebesar " + amount + " ke " + flow.party + " " + id + ", GAGAL "};
    case LedgerSave::Approved:
    case LedgerSave::NotFound:
    case LedgerSave::InvalidNota: break;
    }
    return {DepositSave::InvalidNota, {}, saved.message};
}

ResultSet depositRow(Connection &connection, const DepositFlow &flow, const QString &nota)
{
    return depositRowOfNota(connection, flow.orders, nota);
}

std::optional<DepositTransfer> loadDeposit(Connection &connection, const DepositFlow &flow, const QString &nota)
{
    const ResultSet row = depositRow(connection, flow, nota);
    if (row.isEmpty())
        return std::nullopt;
    const auto text = [&](const QString &column) { return row.value(0, column).toString(); };
    // The nota is the one that was asked for, and the nominal becomes display text by way of
    // displayText.
    return DepositTransfer{row.value(0, QStringLiteral("tanggal")).toDate(), text(QStringLiteral("waktu")), nota,
        text(flow.idColumn), displayText(row.value(0, QStringLiteral("nominal"))), text(QStringLiteral("catatan")),
        text(QStringLiteral("carabayar"))};
}

ResultSet searchDeposits(Connection &connection, const DepositFilter &filter, const DepositFlow &flow)
{
    return searchDepositRows(connection, flow.orders, ledgerFilter(filter));
}

QString depositTotals(Connection &connection, const DepositFilter &filter, const DepositFlow &flow)
{
    return depositRowTotals(connection, flow.orders, ledgerFilter(filter));
}

QString depositApprovalRefusal(Connection &connection, const DepositFlow &flow, const QString &nota)
{
    return approvalRefusal(connection, flow.orders, nota);
}

QString approveDeposit(Connection &connection, const DepositFlow &flow, const QString &nota, const Session &session)
{
    return approveOrder(connection, flow.orders, nota, session);
}

bool deleteDeposit(Connection &connection, const DepositFlow &flow, const QString &nota)
{
    return deleteOrder(connection, flow.orders, nota);
}

QString settleDeposit(Connection &connection, const DepositFlow &flow, const QString &nota, const QString &user)
{
    return settleOrder(connection, flow.orders, nota, user);
}

} // namespace kalawa
