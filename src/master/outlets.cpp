/*
 * Reads and writes outlet rows in table rs for the outlet window. searchOutlets and outletTotals
 * share one WHERE clause from where(), so the totals count exactly the rows the list could show.
 * An outlet is found by exact MSISDN, or by a suffix through the reversed-number column
 * msisdnbalik. saveOutlet checks the input, then either updates the row with flag -1 or inserts it
 * with flag 0, and requeueOutlet sets the flag back to 0. Every value reaches the SQL text only
 * through the sql:: helpers.
 */
#include "outlets.h"

#include "db/columns.h"
#include "db/connection.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"
#include "master/commandtext.h"
#include "shop/shopsettings.h"

#include <algorithm>

namespace kalawa {

namespace {

QString where(const ListQuery &query)
{
    // The key is wrapped once and reused for all seven columns; the date range is inclusive at
    // both ends because it uses between.
    const QString key = sql::contains(query.key);
    return "(namars like " + key + " or msisdn like " + key + " or keterangan like " + key + " or alamat like " + key
        + "  or kecamatan like " + key + "  or kabupaten like " + key + "  or respond like " + key
        + ") and tanggal between " + sql::date(query.from) + " AND " + sql::date(query.to);
}

} // namespace

ResultSet searchOutlets(Connection &connection, const ListQuery &query)
{
    return connection.select("select *," + outcomeExpression(connection, OutcomeRows::Outlets)
            + " AS hasil from rs WHERE " + where(query) + "  ORDER BY tanggal desc,waktu desc limit "
            + sql::limit(query.limit),
        Retry::Yes);
}

QString outletTotals(Connection &connection, const ListQuery &query)
{
    const ResultSet counts = connection.select("select "
            + outcomeCountColumns(outcomeExpression(connection, OutcomeRows::Outlets), QStringLiteral("msisdn"))
            + " from rs WHERE " + where(query),
        Retry::Yes);
    // The count query yields one row. Its first two columns are passed to outcomeCountText in that
    // order.
    return outcomeCountText(counts.value(0, 0).toLongLong(), counts.value(0, 1).toLongLong());
}

std::optional<OutletInput> findOutlet(Connection &connection, const QString &msisdn)
{
    // Columns are read by name, so their order in rs does not matter. Only the first row is used.
    const ResultSet rows = connection.select("SELECT * FROM rs WHERE msisdn=" + sql::text(msisdn));
    if (rows.isEmpty())
        return std::nullopt;
    const auto text = [&](const char *column) { return rows.value(0, QLatin1String(column)).toString(); };
    return OutletInput{text("msisdn"), text("namars"), text("namasd"), text("keterangan"), text("alamat"),
        text("kecamatan"), text("kabupaten"), text("notelp")};
}

OutletInput outletForm(Connection &connection, const QString &msisdn)
{
    if (std::optional<OutletInput> outlet = findOutlet(connection, msisdn))
        return *outlet;
    OutletInput none;
    // The shop settings are loaded on every call that finds no outlet, so a changed SD name shows
    // on the next empty form.
    none.sdName = loadShopSettings(connection).namasd;
    return none;
}

QString msisdnEndsWith(const QString &digits)
{
    QString reversed = digits;
    // Reversing turns a suffix into a prefix: the digits "789" become "987", and msisdnbalik LIKE
    // "987%" matches the MSISDN "0812345789", whose reverse starts with 987.
    std::reverse(reversed.begin(), reversed.end());
    return QStringLiteral("msisdnbalik LIKE ") + sql::startsWith(reversed);
}

std::optional<OutletInput> findOutletEndingWith(Connection &connection, const QString &digits)
{
    const ResultSet rows = connection.select(
        "SELECT msisdn,namars FROM rs WHERE " + msisdnEndsWith(digits) + " ORDER BY msisdnbalik LIMIT 1", Retry::Yes);
    if (rows.isEmpty())
        return std::nullopt;
    OutletInput outlet;
    outlet.msisdn = rows.value(0, 0).toString();
    outlet.name = rows.value(0, 1).toString();
    return outlet;
}

MasterSave saveOutlet(Connection &connection, OutletInput &outlet, bool edit, const QString &user, const QDateTime &now)
{
    // Blanks and line breaks around an address typed over several lines go.
    for (QString *field : {&outlet.address, &outlet.district, &outlet.regency, &outlet.phone})
        *field = field->trimmed();
    // The MSISDN and the outlet's name are not trimmed, only the four fields above. The missing-id
    // check comes before the missing-name check, so a form with both missing reports MissingId.
    if (outlet.msisdn.isEmpty())
        return {MasterSave::MissingId, {}};
    if (outlet.sdName.isEmpty())
        return {MasterSave::MissingName, {}};
    // Both command values and all eight fields are checked before any SQL is run.
    checkCommandValue(CommandValue::Msisdn, outlet.msisdn, QStringLiteral("MSISDN RS"));
    checkCommandValue(CommandValue::Phone, outlet.phone, QStringLiteral("No Telp Lain"));
    checkFields(connection, QStringLiteral("rs"),
        {{QStringLiteral("msisdn"), outlet.msisdn, QStringLiteral("MSISDN RS")},
            {QStringLiteral("namars"), outlet.name, QStringLiteral("Nama")},
            {QStringLiteral("namasd"), outlet.sdName, QStringLiteral("Nama SD")},
            {QStringLiteral("keterangan"), outlet.remark, QStringLiteral("Keterangan")},
            {QStringLiteral("alamat"), outlet.address, QStringLiteral("Alamat")},
            {QStringLiteral("kecamatan"), outlet.district, QStringLiteral("Kecamatan")},
            {QStringLiteral("kabupaten"), outlet.regency, QStringLiteral("Kabupaten")},
            {QStringLiteral("notelp"), outlet.phone, QStringLiteral("No Telp Lain")}});
    const QString msisdn = sql::text(outlet.msisdn);
    if (edit) {
        const int changed
            = connection.exec("UPDATE rs SET namars=" + sql::text(outlet.name) + ",namasd=" + sql::text(outlet.sdName)
                + ",keterangan=" + sql::text(outlet.remark) + ",alamat=" + sql::text(outlet.address)
                + ",kecamatan=" + sql::text(outlet.district) + ",kabupaten=" + sql::text(outlet.regency)
                + ",notelp=" + sql::text(outlet.phone) + ",op=" + sql::text(user) + ",flag=-1 WHERE msisdn=" + msisdn);
        // No row changed: the same values again, or no outlet with the MSISDN.
        if (changed == 0 && !findOutlet(connection, outlet.msisdn))
            return {MasterSave::NotFound, {}};
        return {};
    }
    // A new outlet whose MSISDN is stored already is not inserted; the stored name is returned for
    // the duplicate message.
    const ResultSet stored = connection.select("SELECT namars FROM rs WHERE msisdn=" + msisdn, Retry::Yes);
    if (!stored.isEmpty())
        return {MasterSave::Duplicate, stored.firstText()};
    // A new row starts with flag 0, an empty reply, and date and time taken from now, not from the
    // server's clock.
    connection.exec(
        "INSERT INTO rs (msisdn,namars,namasd,keterangan,flag,alamat,kecamatan,kabupaten,notelp,respond,tanggal,waktu,"
        "op) VALUES ("
        + msisdn + "," + sql::text(outlet.name) + "," + sql::text(outlet.sdName) + "," + sql::text(outlet.remark)
        + ",0," + sql::text(outlet.address) + "," + sql::text(outlet.district) + "," + sql::text(outlet.regency) + ","
        + sql::text(outlet.phone) + ",\"\"," + sql::date(now.date()) + "," + sql::time(now.time()) + ","
        + sql::text(user) + ")");
    return {};
}

void deleteOutlet(Connection &connection, const QString &msisdn)
{
    connection.exec("DELETE FROM rs WHERE msisdn=" + sql::text(msisdn), Retry::Yes);
}

void requeueOutlet(Connection &connection, const QString &msisdn)
{
    // Only the flag changes; date, time and reply stay as they were.
    connection.exec("UPDATE rs SET flag=0 WHERE msisdn=" + sql::text(msisdn));
}

} // namespace kalawa
