/*
 * Reads a user's rights from the hakuser rows with stat 1 and turns them into an Access: one flag
 * per entry of the page and control tables, in table order, plus the self-service and daily-report
 * flags. Both login paths end in readRights. logIn upgrades the schema, checks the password and,
 * on a secured database, tries to create the member's own account. logInOwnAccount relies on the
 * server's password check, turns on the staff role and requires an up-to-date schema.
 */
#include "access.h"

#include "accounts/security.h"
#include "accounts/staff.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"

namespace kalawa {

bool hasRight(Connection &connection, const QString &user, const QString &key)
{
    // Any matching row counts, so duplicate rows still give true; no row gives false.
    return !connection
                .select("SELECT * FROM hakuser WHERE userid=" + sql::text(user) + " AND hak=" + sql::text(key)
                    + " AND stat=1")
                .isEmpty();
}

TerminalState readTerminalState(Connection &connection, const QString &user)
{
    return {serverDateTime(connection), hasRight(connection, user, kSelfServiceRight)};
}

QSet<QString> readRights(Connection &connection, const QString &user)
{
    const ResultSet rows = connection.select("SELECT hak FROM hakuser WHERE userid=" + sql::text(user) + " AND stat=1");
    QSet<QString> rights;
    for (int row = 0; row < rows.rowCount(); ++row)
        rights.insert(rows.value(row, 0).toString().toLower());
    return rights;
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

Access accessOf(const QSet<QString> &rights)
{
    Access access;
    // Filled in table order, so controls[i] belongs to controlRights()[i]; tambahcan appears twice
    // and so gives two entries.
    for (const QString &key : pageRights())
        access.pages << rights.contains(key);
    for (const ControlRight &right : controlRights())
        access.controls << rights.contains(right.key);
    access.selfService = rights.contains(kSelfServiceRight);
    access.dailyReport = rights.contains(kDailyReportRight);
    return access;
}

Access readAccess(Connection &connection, const QString &user)
{
    return accessOf(readRights(connection, user));
}

std::optional<LoginResult> logIn(Connection &connection, const QString &user, const QString &password)
{
    // Runs before the password check, so even a refused login brings the tables up to date.
    upgradeAtLogin(connection, classifyStoredReplies);
    const std::optional<QString> userId = checkPassword(connection, user, password);
    // A wrong user or password returns here, before any rights are read.
    if (!userId)
        return std::nullopt;
    if (isSecured(connection)) {
        // An office on its way to accounts of its own: this member gets theirs
        // now that the typed password is known. Should it fail, the next login tries again.
        try {
            createFirstAccount(connection, *userId, password);
        } catch (const DbError &) {
        }
    }
    return LoginResult{*userId, readRights(connection, *userId)};
}

std::optional<LoginResult> logInOwnAccount(Connection &connection, const QString &user)
{
    // Done before any read, so the schema check and the useram and hakuser reads run under the
    // account's role.
    activateStaffRole(connection);
    if (!schemaUpToDate(connection))
        throw DbError(
            QStringLiteral("Database belum diperbarui untuk versi program ini: jalankan kalawa-setup secure di "
                           "server database"));
    const ResultSet stored = connection.select("SELECT userid FROM useram WHERE userid=" + sql::text(user));
    if (stored.isEmpty())
        return std::nullopt;
    // The stored userid, not the typed one, is returned and used to read the rights.
    return LoginResult{stored.firstText(), readRights(connection, stored.firstText())};
}

} // namespace kalawa
