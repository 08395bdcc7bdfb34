/*
 * Loads the single setting row into ShopSettings and writes it back. Loading reads every column
 * except the two PINs in one statement, then reads the PINs in a second statement, which fails for
 * an account without rights to those columns; such an account gets kPinPlaceholder instead. Saving
 * checks each text against its column and builds one UPDATE. That UPDATE leaves out a PIN that
 * still holds the placeholder, so an account that never saw the PIN does not overwrite it.
 */
#include "shopsettings.h"

#include "db/columns.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/resultset.h"
#include "db/sql.h"
#include "shop/commands.h"

namespace kalawa {

ShopSettings loadShopSettings(Connection &connection)
{
    // Columns 5 and 8 select an empty literal where pin and pinagen would sit, so this statement
    // names no PIN column and runs for every account, while the column positions below keep the
    // struct's order.
    const ResultSet row = connection.select(
        QStringLiteral("SELECT formatorder,formatcreaters,formatdep,namasd,smscenter,'',formatdepagen,smscenteragen,"
                       "'',namatoko,headernota,footernota,ukuranfont,jumlahprint,jumbaris,islx,kodesaldo,intervalsaldo,"
                       "batassaldo FROM setting LIMIT 1"),
        Retry::Yes);
    ShopSettings s;
    // An empty table returns the default values before the PIN query is tried.
    if (row.isEmpty())
        return s;
    const auto text = [&](int column) { return row.value(0, column).toString(); };
    s.formatorder = text(0);
    s.formatcreaters = text(1);
    s.formatdep = text(2);
    s.namasd = text(3);
    s.smscenter = text(4);
    s.pin = text(5);
    s.formatdepagen = text(6);
    s.smscenteragen = text(7);
    s.pinagen = text(8);
    s.namatoko = text(9);
    s.headernota = text(10);
    s.footernota = text(11);
    s.ukuranfont = text(12);
    s.jumlahprint = text(13);
    s.jumbaris = text(14);
    // Only a stored 1 sets islx; any other value, NULL included, leaves it false.
    s.islx = row.value(0, 15).toInt() == 1;
    s.kodesaldo = text(16);
    s.intervalsaldo = text(17);
    s.batassaldo = displayText(row.value(0, 18));
    // The PINs are the gateway's alone where staff log in with accounts of
    // their own: the others read the placeholder that commands carry.
    try {
        const ResultSet pins = connection.select(QStringLiteral("SELECT pin,pinagen FROM setting LIMIT 1"), Retry::Yes);
        s.pin = pins.value(0, 0).toString();
        s.pinagen = pins.value(0, 1).toString();
    } catch (const DbError &error) {
        // Only a refused column is expected here; any other database error reaches the caller.
        if (error.code() != kErrorColumnDenied)
            throw;
        s.pin = kPinPlaceholder;
        s.pinagen = kPinPlaceholder;
    }
    return s;
}

namespace {

// The placeholder shown for a PIN this account may not read keeps the stored one.
QString pinUpdate(const char *column, const QString &pin)
{
    // Example: a pin of "****" adds nothing to the SET list, so the column keeps its value; "1234"
    // adds ",pin=" followed by the quoted text.
    if (pin == kPinPlaceholder)
        return QString();
    return QStringLiteral(",") + QLatin1String(column) + QLatin1Char('=') + sql::text(pin);
}

} // namespace

void saveShopSettings(Connection &connection, const ShopSettings &s)
{
    // Both command groups have fields captioned alike: the group tells them apart.
    const QString mkios = QStringLiteral(" (Format SMS ke Rantau Mkios)");
    const QString server = QStringLiteral(" (Format SMS ke Server Pulsa)");
    // checkFields runs before the statement is built, and the trimmed values it checks are the
    // same ones stored, so a value it refuses ends the save with nothing written.
    checkFields(connection, QStringLiteral("setting"),
        {
            {QStringLiteral("formatorder"), s.formatorder, QStringLiteral("Order MKIOS")},
            {QStringLiteral("formatcreaters"), s.formatcreaters, QStringLiteral("Buat RS Baru")},
            {QStringLiteral("formatdep"), s.formatdep, QStringLiteral("Transfer Deposit") + mkios},
            {QStringLiteral("namasd"), s.namasd, QStringLiteral("Nama SD Default")},
            {QStringLiteral("smscenter"), s.smscenter, QStringLiteral("SMS Center") + mkios},
            {QStringLiteral("pin"), s.pin, QStringLiteral("Pin Transaksi") + mkios},
            {QStringLiteral("formatdepagen"), s.formatdepagen.trimmed(), QStringLiteral("Transfer Deposit") + server},
            {QStringLiteral("smscenteragen"), s.smscenteragen.trimmed(), QStringLiteral("SMS Center") + server},
            {QStringLiteral("pinagen"), s.pinagen.trimmed(), QStringLiteral("Pin Transaksi") + server},
            {QStringLiteral("namatoko"), s.namatoko, QStringLiteral("Nama Toko")},
            {QStringLiteral("headernota"), s.headernota, QStringLiteral("Header Nota")},
            {QStringLiteral("footernota"), s.footernota, QStringLiteral("Footer Nota")},
            {QStringLiteral("kodesaldo"), s.kodesaldo.trimmed(), QStringLiteral("Kode Cek Saldo")},
        });
    // sql::wholeNumber gets each number's caption, so an invalid number is reported under the name
    // the form shows; it is evaluated while the statement is built, before exec.
    const QString statement = "UPDATE setting set formatorder=" + sql::text(s.formatorder)
        + ",formatcreaters=" + sql::text(s.formatcreaters) + ",formatdep=" + sql::text(s.formatdep) + ",headernota="
        + sql::text(s.headernota) + ",footernota=" + sql::text(s.footernota) + ",namasd=" + sql::text(s.namasd)
        + ",namatoko=" + sql::text(s.namatoko) + ",smscenter=" + sql::text(s.smscenter) + pinUpdate("pin", s.pin)
        + ",ukuranfont=" + sql::wholeNumber(s.ukuranfont, QStringLiteral("Ukuran Font")) + ",jumlahprint="
        + sql::wholeNumber(s.jumlahprint, QStringLiteral("Jumlah Print Nota")) + ",islx=" + sql::integer(s.islx ? 1 : 0)
        + ",jumbaris=" + sql::wholeNumber(s.jumbaris, QStringLiteral("Jumlah Baris")) + ",formatdepagen="
        + sql::text(s.formatdepagen.trimmed()) + ",smscenteragen=" + sql::text(s.smscenteragen.trimmed())
        + pinUpdate("pinagen", s.pinagen.trimmed()) + ",kodesaldo=" + sql::text(s.kodesaldo.trimmed())
        + ",intervalsaldo=" + sql::wholeNumber(s.intervalsaldo, QStringLiteral("Interval Cek Saldo"))
        + ",batassaldo=" + sql::wholeNumber(s.batassaldo, QStringLiteral("Batas Saldo"));
    connection.exec(statement, Retry::Yes);
}

} // namespace kalawa
