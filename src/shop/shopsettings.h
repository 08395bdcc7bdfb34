#pragma once

#include <QString>
#include <QStringList>

namespace kalawa {

class Connection;

// The one `setting` row: the command formats, numbers and PINs, the shop
// name and the receipt settings. Numbers are kept as the "Setting" tab shows
// them; multi-line texts with CR LF line ends.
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
    // The chip's balance: a USSD code or an SMS keyword (empty: never asked),
    // the minutes between two checks (0: only after so many sends), and the
    // amount below which the balance is a warning (0: never).
    QString kodesaldo;
    QString intervalsaldo;
    QString batassaldo;

    // The receipt numbers, 0 where the text is not a whole number.
    int fontSize() const { return ukuranfont.toInt(); }
    int copies() const { return jumlahprint.toInt(); } // as stored: 2 prints twice, any other value once
    int pageLines() const { return jumbaris.toInt(); }
    int balanceInterval() const { return intervalsaldo.toInt(); }
    double balanceThreshold() const { return batassaldo.toDouble(); }
    // The transaction PINs, masked wherever a command is shown.
    QStringList pins() const { return {pin, pinagen}; }

    bool operator==(const ShopSettings &) const = default;
};

// The first row in one statement, retried once after a reconnect; every
// value empty (and islx false) when the table has no row.
ShopSettings loadShopSettings(Connection &connection);

// Stores every value into the row. The three credit-server values are stored
// trimmed, all others as given. A number that is not a whole number, or a
// text that its column would cut or change, throws InputError naming its
// field, and nothing is stored.
void saveShopSettings(Connection &connection, const ShopSettings &settings);

} // namespace kalawa
