#pragma once

#include <QString>

namespace kalawa {

class Connection;

// The shop-wide values of the one `setting` row. Each getter returns the
// first row's value, or empty text when the table has no row.
QString getformatorder(Connection &connection);
QString getformatcreaters(Connection &connection);
QString getformatdep(Connection &connection);
QString getformatdepAgen(Connection &connection);
QString getnamasd(Connection &connection);
QString getsmscenter(Connection &connection);
QString getpin(Connection &connection);
QString getpinagen(Connection &connection);
QString getsmscenteragen(Connection &connection);
QString getnamatoko(Connection &connection);

// What the "Setting" tab edits. Numbers are kept as typed; multi-line texts
// with CR LF line ends.
struct ShopSettings
{
    QString formatorder;
    QString formatcreaters;
    QString formatdep;
    QString namasd;
    QString smscenter;
    QString pin;
    QString formatdepagen;
    QString smscenteragen;
    QString pinagen;
    QString namatoko;
    QString headernota;
    QString footernota;
    QString ukuranfont;
    QString jumlahprint;
    QString jumbaris;
    bool islx = false;

    bool operator==(const ShopSettings &) const = default;
};

// Read at login. The printer and credit-server values stay empty when the
// table has no row.
ShopSettings loadShopSettings(Connection &connection);

// Stores every value into the row. The three credit-server values are stored
// trimmed, all others as given. A number that is not a whole number, or a
// text that its column would cut or change, throws InputError naming its
// field, and nothing is stored.
void saveShopSettings(Connection &connection, const ShopSettings &settings);

} // namespace kalawa
