/*
 * Keeps the fixed list of right keys and writes a new staff account: a useram row with the
 * scrambled password and an admin flag, then one hakuser row per key, all in one transaction.
 */
#include "staff.h"

#include "app/connectionfile.h"
#include "db/connection.h"
#include "db/sql.h"

namespace kalawa {

const QList<QString> &rightKeys()
{
    static const QList<QString> keys{
        "operator",  "produk",      "penjualan", "pembelian",   "tukartambah", "lapstok",     "lapharian",
        "setting",   "hproduk",     "ejual",     "hjual",       "ebeli",       "hbeli",       "etukar",
        "htukar",    "biaya",       "ebiaya",    "hbiaya",      "tambahstok",  "cselfcus",    "capprov",
        "aprovtd",   "tambahtd",    "hapustd",   "tambahcan",   "ubahcanvas",  "hapuscanvas", "tambahagen",
        "ubahagen",  "hapusagen",   "tambahdagen", "hapusdagen", "approvdagen", "slunastopup", "slunasdepc",
        "slunasdepa",
    };
    return keys;
}

bool addStaff(Connection &connection, const StaffAccount &account)
{
    bool added = false;
    connection.transaction([&] {
        const QString user = sql::text(account.userId);
        // Returning early from the lambda leaves added false and writes nothing.
        if (!connection.select("SELECT * FROM useram where userid=" + user, Retry::Yes).isEmpty())
            return;
        // The admin flag follows the first right, "operator"; value() gives false for a missing
        // entry, so a short rights list stores those rights as 0.
        const bool admin = account.rights.value(0);
        connection.exec("INSERT INTO useram VALUES (" + user + "," + sql::text(scramblePassword(account.password)) + ","
                        + sql::text(admin ? "1" : "0") + ")");
        for (int i = 0; i < rightKeys().size(); ++i) {
            connection.exec("INSERT INTO hakuser (userid,hak,stat) VALUES (" + user + "," + sql::text(rightKeys().at(i))
                            + "," + sql::integer(account.rights.value(i) ? 1 : 0) + ")");
        }
        added = true;
    });
    return added;
}

} // namespace kalawa
