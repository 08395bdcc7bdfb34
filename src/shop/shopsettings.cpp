#include "shopsettings.h"

#include "db/columns.h"
#include "db/connection.h"
#include "db/sql.h"

namespace kalawa {

namespace {

QString settingValue(Connection &connection, const char *column, Retry retry)
{
    return connection.select(QStringLiteral("SELECT %1 FROM setting").arg(QLatin1String(column)), retry).firstText();
}

} // namespace

QString getformatorder(Connection &connection)
{
    return settingValue(connection, "formatorder", Retry::Yes);
}

QString getformatcreaters(Connection &connection)
{
    return settingValue(connection, "formatcreaters", Retry::No);
}

QString getformatdep(Connection &connection)
{
    return settingValue(connection, "formatdep", Retry::Yes);
}

QString getformatdepAgen(Connection &connection)
{
    return settingValue(connection, "formatdepagen", Retry::Yes);
}

QString getnamasd(Connection &connection)
{
    return settingValue(connection, "namasd", Retry::No);
}

QString getsmscenter(Connection &connection)
{
    return settingValue(connection, "smscenter", Retry::No);
}

QString getpin(Connection &connection)
{
    return settingValue(connection, "pin", Retry::Yes);
}

QString getpinagen(Connection &connection)
{
    return settingValue(connection, "pinagen", Retry::Yes);
}

QString getsmscenteragen(Connection &connection)
{
    return settingValue(connection, "smscenteragen", Retry::No);
}

QString getnamatoko(Connection &connection)
{
    return settingValue(connection, "namatoko", Retry::No);
}

ShopSettings loadShopSettings(Connection &connection)
{
    ShopSettings s;
    s.formatorder = getformatorder(connection);
    s.formatcreaters = getformatcreaters(connection);
    s.formatdep = getformatdep(connection);
    s.smscenter = getsmscenter(connection);
    s.pin = getpin(connection);
    s.namatoko = getnamatoko(connection);
    const ResultSet printer = connection.select(QStringLiteral(
        "SELECT ukuranfont,jumlahprint,headernota,footernota,jumbaris,islx,formatdepagen,smscenteragen,pinagen FROM "
        "setting"));
    if (!printer.isEmpty()) {
        s.ukuranfont = printer.value(0, 0).toString();
        s.jumlahprint = printer.value(0, 1).toString();
        s.headernota = printer.value(0, 2).toString();
        s.footernota = printer.value(0, 3).toString();
        s.jumbaris = printer.value(0, 4).toString();
        s.islx = printer.value(0, 5).toInt() == 1;
        s.formatdepagen = printer.value(0, 6).toString();
        s.smscenteragen = printer.value(0, 7).toString();
        s.pinagen = printer.value(0, 8).toString();
    }
    s.namasd = getnamasd(connection);
    return s;
}

void saveShopSettings(Connection &connection, const ShopSettings &s)
{
    // Both command groups have fields captioned alike: the group tells them apart.
    const QString mkios = QStringLiteral(" (Format SMS ke Rantau Mkios)");
    const QString server = QStringLiteral(" (Format SMS ke Server Pulsa)");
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
        });
    const QString statement = "UPDATE setting set formatorder=" + sql::text(s.formatorder)
        + ",formatcreaters=" + sql::text(s.formatcreaters) + ",formatdep=" + sql::text(s.formatdep) + ",headernota="
        + sql::text(s.headernota) + ",footernota=" + sql::text(s.footernota) + ",namasd=" + sql::text(s.namasd)
        + ",namatoko=" + sql::text(s.namatoko) + ",smscenter=" + sql::text(s.smscenter) + ",pin=" + sql::text(s.pin)
        + ",ukuranfont=" + sql::wholeNumber(s.ukuranfont, QStringLiteral("Ukuran Font")) + ",jumlahprint="
        + sql::wholeNumber(s.jumlahprint, QStringLiteral("Jumlah Print Nota")) + ",islx=" + sql::integer(s.islx ? 1 : 0)
        + ",jumbaris=" + sql::wholeNumber(s.jumbaris, QStringLiteral("Jumlah Baris"))
        + ",formatdepagen=" + sql::text(s.formatdepagen.trimmed())
        + ",smscenteragen=" + sql::text(s.smscenteragen.trimmed()) + ",pinagen=" + sql::text(s.pinagen.trimmed());
    connection.exec(statement, Retry::Yes);
}

} // namespace kalawa
