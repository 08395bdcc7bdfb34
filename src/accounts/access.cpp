#include "access.h"

#include "accounts/staff.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/sql.h"

#include <QHash>

namespace kalawa {

bool hakok(Connection &connection, const QString &user, const QString &key)
{
    return !connection
                .select("SELECT * FROM hakuser WHERE userid=" + sql::text(user) + " AND hak=" + sql::text(key)
                    + " AND stat=1")
                .isEmpty();
}

const QList<QString> &pageRights()
{
    static const QList<QString> keys{"penjualan", "tambahtd", "tambahdagen", "pembelian", "tambahcan", "produk",
        "tambahagen", "operator", "setting"};
    return keys;
}

const QList<ControlRight> &controlRights()
{
    static const QList<ControlRight> rights{
        {"ejual", "bubahjual", 1},
        {"hjual", "bhapusjual", 1},
        {"ebeli", "bubahbeli", 4},
        {"hbeli", "bhapusbeli", 4},
        {"capprov", "bapprov", 1},
        {"aprovtd", "baprovtransfer", 2},
        {"approvdagen", "bapprovdepagen", 3},
        {"tambahtd", "BitBtn23", 2},
        {"hapustd", "bhapustrans", 2},
        {"tambahcan", "BitBtn16", 5},
        {"tambahcan", "BitBtn22", 5},
        {"ubahcanvas", "BitBtn19", 5},
        {"hapuscanvas", "BitBtn17", 5},
        {"ubahagen", "bubahagen", 7},
        {"hapusagen", "bhapusagen", 7},
        {"hapusdagen", "bhapusdepagen", 3},
        {"slunastopup", "BitBtn25", 1},
        {"slunasdepc", "BitBtn24", 2},
        {"slunasdepa", "bsetlunasagen", 3},
        // "Hapus Produk" is a right of its own: without it the product tab offers no delete.
        {"hproduk", "bhapusproduk", 6},
    };
    return rights;
}

Access readAccess(Connection &connection, const QString &user)
{
    QHash<QString, bool> checked;
    const auto granted = [&](const QString &key) {
        if (!checked.contains(key))
            checked.insert(key, hakok(connection, user, key));
        return checked.value(key);
    };
    Access access;
    for (const QString &key : pageRights())
        access.pages << granted(key);
    for (const ControlRight &right : controlRights())
        access.controls << granted(right.key);
    access.selfService = granted(QStringLiteral("cselfcus"));
    return access;
}

std::optional<LoginResult> logIn(Connection &connection, const QString &user, const QString &password)
{
    upgradeAtLogin(connection);
    const std::optional<QString> userId = checkPassword(connection, user, password);
    if (!userId)
        return std::nullopt;
    // The login reads the receipt columns that the main window's activation adds.
    checkAtActivation(connection);
    return LoginResult{*userId, readAccess(connection, *userId)};
}

} // namespace kalawa
