#include "deposits.h"

#include "base/helpers.h"
#include "base/hundredths.h"
#include "base/session.h"
#include "db/columns.h"
#include "db/connection.h"
#include "db/sql.h"
#include "master/commandtext.h"
#include "master/filterlists.h"
#include "orders/notatable.h"
#include "orders/sales.h"
#include "shop/commands.h"
#include "shop/daysummary.h"
#include "shop/replyoutcome.h"
#include "shop/shopsettings.h"

namespace kalawa {

namespace {

QString where(const DepositFilter &filter, const DepositFlow &flow)
{
    const QString key = sql::contains(filter.query.key);
    QString text = "(" + flow.idColumn + " like " + key + " or nota like " + key + " or catatan like " + key
        + " or nominal like " + key + ") and tanggal between " + sql::date(filter.query.from) + " AND "
        + sql::date(filter.query.to);
    if (filter.paymentMethod != kAllPaymentMethods)
        text += " AND carabayar=" + sql::text(filter.paymentMethod);
    return text;
}

} // namespace

const DepositFlow &depositFlow(PartnerKind kind)
{
    static const DepositFlow canvasers{PartnerKind::Canvaser, QStringLiteral("transferdeposit"),
        QStringLiteral("idcanvaser"), QStringLiteral("Canvaser"), QStringLiteral("IDCanvaser belum diisi "),
        QStringLiteral("Canvaser tidak terdaftar / belum diisi "), &ShopSettings::formatdep, &ShopSettings::pin};
    static const DepositFlow agents{PartnerKind::Agent, QStringLiteral("depositagen"), QStringLiteral("idagen"),
        QStringLiteral("Agen"), QStringLiteral("ID Agen belum diisi "),
        QStringLiteral("Agen tidak terdaftar / belum diisi "), &ShopSettings::formatdepagen, &ShopSettings::pinagen};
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
    if (partnerName(connection, flow.partner, id).isEmpty())
        return {DepositSave::UnregisteredId, {}, flow.unregistered};
    // The command carries the stored amount: a grouped or pasted text would
    // be stored as a wrong number, so only digits are taken.
    if (const QString fault = commandValueFault(CommandValue::Msisdn, amount, QStringLiteral("Nominal"));
        !fault.isEmpty())
        return {DepositSave::InvalidAmount, {}, fault};
    const std::optional<Hundredths> value = readHundredths(amount, 0);
    if (!value || *value == 0)
        return {DepositSave::ZeroAmount, {}, QStringLiteral("Nominal tidak dapat nol ")};
    if (!fitsDouble(*value))
        return {DepositSave::InvalidAmount, {}, "Nominal terlalu besar: " + amount};
    if (printOnly)
        return {DepositSave::Saved, nota, {}};
    checkCommandValue(CommandValue::Id, id, "ID " + flow.party);

    QList<FieldText> fields{{QStringLiteral("catatan"), transfer.note, QStringLiteral("Catatan")},
        {QStringLiteral("carabayar"), transfer.paymentMethod, QStringLiteral("Cara Bayar")},
        {QStringLiteral("op"), user, QStringLiteral("User")}};
    if (nota != kAutoNota)
        fields.append({QStringLiteral("nota"), nota, QStringLiteral("Nota")});
    checkFields(connection, flow.table, fields);

    const QString nominal = sql::integer(qint64(*value / 100));
    DepositSave result;
    NotaLock lock(connection, flow.table);
    connection.transaction([&] {
        guardTable(connection, flow.table);
        result = {DepositSave::Saved, nota, {}};
        if (nota != kAutoNota) {
            if (const QString taken = takenNotaRefusal(connection, flow.table, nota); !taken.isEmpty()) {
                result = {DepositSave::NotaExists, {}, taken};
                return;
            }
        }
        if (!connection
                 .select("SELECT idx FROM " + flow.table + " WHERE " + flow.idColumn + "=" + sql::text(id)
                     + " AND tanggal=" + sql::date(transfer.date) + " AND nominal=" + nominal + " LIMIT 1")
                 .isEmpty()) {
            result = {DepositSave::Duplicate, {},
                "Maaf, Hari ini sudah dilakukan transfer sebesar " + amount + " ke " + flow.party + " " + id
                    + ", GAGAL "};
            return;
        }
        if (nota == kAutoNota)
            result.nota = nextNota(connection, flow.table);
        keepDaySummary(connection, flow.table, result.nota, [&] {
            connection.exec("INSERT INTO " + flow.table + " (nota,tanggal,waktu," + flow.idColumn
                + ",nominal,catatan,flag,op,carabayar) VALUES (" + sql::text(result.nota) + ","
                + sql::date(transfer.date) + "," + sql::text(transfer.time) + "," + sql::text(id) + "," + nominal + ","
                + sql::text(transfer.note) + ",0," + sql::text(user) + "," + sql::text(transfer.paymentMethod) + ")");
        });
    });
    return result;
}

ResultSet depositRow(Connection &connection, const DepositFlow &flow, const QString &nota)
{
    return connection.select(
        "SELECT * FROM " + flow.table + " WHERE nota=" + sql::text(nota) + " ORDER BY idx LIMIT 1");
}

std::optional<DepositTransfer> loadDeposit(Connection &connection, const DepositFlow &flow, const QString &nota)
{
    const ResultSet row = depositRow(connection, flow, nota);
    if (row.isEmpty())
        return std::nullopt;
    const auto text = [&](const QString &column) { return row.value(0, column).toString(); };
    return DepositTransfer{row.value(0, QStringLiteral("tanggal")).toDate(), text(QStringLiteral("waktu")), nota,
        text(flow.idColumn), displayText(row.value(0, QStringLiteral("nominal"))), text(QStringLiteral("catatan")),
        text(QStringLiteral("carabayar"))};
}

ResultSet searchDeposits(Connection &connection, const DepositFilter &filter, const DepositFlow &flow)
{
    const ResultSet rows = connection.select("select idx,tanggal,waktu,nota," + flow.idColumn
            + ",nominal,catatan,carabayar,statusbayar,approval,IF(flag=0,\"BELUM SMS\",IF(flag=1,\"TERKIRIM\","
              "\"GAGAL KIRIM\")) as flag,formatsms,respond,op,"
            + outcomeExpression(connection, OutcomeRows::Orders) + " AS hasil from " + flow.table + " WHERE "
            + where(filter, flow) + " ORDER BY idx desc limit " + sql::limit(filter.query.limit),
        Retry::Yes);
    return withMaskedCommands(rows, QStringLiteral("formatsms"), loadShopSettings(connection).*flow.pin);
}

QString depositTotals(Connection &connection, const DepositFilter &filter, const DepositFlow &flow)
{
    const ResultSet sum = connection.select("select sum(nominal),"
            + outcomeCountColumns(outcomeExpression(connection, OutcomeRows::Orders), QStringLiteral("idx")) + " FROM "
            + flow.table + " WHERE " + where(filter, flow),
        Retry::Yes);
    const bool none = sum.isEmpty() || sum.value(0, 0).isNull();
    return " Total = " + (none ? QStringLiteral("0") : formatNumber(displayText(sum.value(0, 0)))) + ","
        + outcomeCountText(sum.value(0, 1).toLongLong(), sum.value(0, 2).toLongLong());
}

QString depositApprovalRefusal(Connection &connection, const DepositFlow &flow, const QString &nota)
{
    return approvalRefusal(connection, flow.table, nota,
        {{flow.idColumn, flow.party}, {QStringLiteral("carabayar"), QStringLiteral("Cara Bayar")},
            {QStringLiteral("nominal"), QStringLiteral("Nominal")}});
}

QString approveDeposit(Connection &connection, const DepositFlow &flow, const QString &nota, const Session &session)
{
    if (QString refusal = depositApprovalRefusal(connection, flow, nota); !refusal.isEmpty())
        return refusal;
    const ResultSet row = connection.select(
        "SELECT " + flow.idColumn + ",nominal FROM " + flow.table + " WHERE nota=" + sql::text(nota) + " LIMIT 1",
        Retry::Yes);
    if (row.isEmpty())
        return QString();
    const ShopSettings shop = loadShopSettings(connection);
    const QString command
        = depositCommand(shop.*flow.keyword, row.value(0, 0).toString(), row.value(0, 1).toDouble(), shop.*flow.pin);
    writeApproval(connection, flow.table, nota, session, command);
    return QString();
}

} // namespace kalawa
