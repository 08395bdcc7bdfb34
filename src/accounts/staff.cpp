#include "staff.h"

#include "accounts/access.h"
#include "accounts/password.h"
#include "accounts/security.h"
#include "base/connectionfile.h"
#include "db/columns.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"

namespace kalawa {

const QList<StaffRight> &rightTable()
{
    static const QList<StaffRight> table{
        {"operator", "cekadmin", "Manajemen Staff"},
        {"produk", "cekproduk", "Input / Edit Produk"},
        {"penjualan", "penjualan", "input Penjualan"},
        {"pembelian", "pembelian", "input RS"},
        {"tukartambah", "tukartambah", "input Tukar Tambah", false},
        {"lapstok", "lapstok", "Laporan Stok", false},
        {"lapharian", "lapharian", "Laporan Harian"},
        {"setting", "setting", "Setting"},
        {"hproduk", "hproduk", "Hapus Produk"},
        {"ejual", "ejual", "Edit Penjualan"},
        {"hjual", "hjual", "Hapus Penjualan"},
        {"ebeli", "ebeli", "Edit RS"},
        {"hbeli", "hbeli", "Hapus RS"},
        {"etukar", "etukar", "Edit TukarTamb.", false},
        {"htukar", "htukar", "Hapus TukarTambah", false},
        {"biaya", "biaya", "input Biaya/Pend.", false},
        {"ebiaya", "ebiaya", "Edit Biaya/Pend", false},
        {"hbiaya", "hbiaya", "Hapus Biaya/Pend.", false},
        {"tambahstok", "tambahstok", "Tambah Stok", false},
        {"cselfcus", "cselfcus", "Self Service Customer"},
        {"capprov", "capprov", "Approval Topup MKIOS"},
        {"aprovtd", "aprovtransfer", "Approval Deposit Canvas."},
        {"tambahtd", "inputtransfer", "Input Transfer Deposit"},
        {"hapustd", "hapustransfer", "Hapus Transfer Dep."},
        {"tambahcan", "inputcanvas", "input Canvaser"},
        {"ubahcanvas", "editcanvas", "Edit Canvaser"},
        {"hapuscanvas", "hapuscanvas", "Hapus Canvaser"},
        {"tambahagen", "inputagen", "Input Agen"},
        {"ubahagen", "editagen", "Edit Agen"},
        {"hapusagen", "hapusagen", "Hapus Agen"},
        {"tambahdagen", "inputdepagen", "Input Deposit Agen"},
        {"hapusdagen", "hapusdepagen", "Hapus Deposit Agen"},
        {"approvdagen", "aprovdepagen", "Approval Deposit Agen"},
        {"slunastopup", "setlunastopup", "Set Lunas Topup MKIOS"},
        {"slunasdepc", "setlunasdepcanvas", "Set Lunas Deposit Canvas."},
        {"slunasdepa", "setlunasdepagen", "Set Lunas Deposit Agen"},
    };
    return table;
}

const QList<QString> &rightKeys()
{
    static const QList<QString> keys = [] {
        QList<QString> list;
        for (const StaffRight &right : rightTable())
            list << right.key;
        return list;
    }();
    return keys;
}

namespace {

// A password kept in the old scrambled form. The old program wrote the
// scrambled bytes into a latin1 column, which hands them back as Windows-1252
// text: there the column's bytes are compared; elsewhere the text.
bool matchesScrambled(Connection &connection, const QString &password, const QString &stored, const QByteArray &bytes)
{
    const QString scrambled = scramblePassword(password);
    if (connection.textColumns(QStringLiteral("useram")).value(QStringLiteral("pass")).charset
        == QLatin1String("latin1"))
        return bytes == scrambled.toLatin1();
    return stored == scrambled;
}

} // namespace

namespace {

// A converted database keeps staff through the server's procedure, which
// checks the caller's right and makes the database account too.
StaffSave saveThroughServer(Connection &connection, const StaffAccount &account, StaffMode mode)
{
    const QString user = sql::text(account.userId);
    if (mode == StaffMode::Add && !connection.select("SELECT userid FROM useram WHERE userid=" + user).isEmpty())
        return StaffSave::Duplicate;
    QStringList granted;
    for (int i = 0; i < rightKeys().size(); ++i) {
        if (account.rights.value(i))
            granted << rightKeys().at(i);
    }
    const QString hash = account.password.isEmpty() ? QString() : serverPasswordHash(account.password);
    connection.exec("CALL kalawa_simpan_staf(" + user + "," + sql::text(hash) + ","
        + sql::text(granted.join(QLatin1Char(','))) + "," + sql::integer(mode == StaffMode::Add ? 1 : 0) + ")");
    return StaffSave::Saved;
}

} // namespace

StaffSave saveStaff(Connection &connection, const StaffAccount &account, StaffMode mode)
{
    // The id names the account and each of its rights rows: neither may be cut.
    for (const QString &table : {QStringLiteral("useram"), QStringLiteral("hakuser")})
        checkFields(connection, table, {{QStringLiteral("userid"), account.userId, QStringLiteral("User ID")}});
    if (isSecured(connection))
        return saveThroughServer(connection, account, mode);
    const QString user = sql::text(account.userId);
    // An edit with an empty password keeps the stored one; the slow hash is
    // made before the transaction so that it does not hold the tables.
    const bool keepStored = mode == StaffMode::Edit && account.password.isEmpty();
    const QString typedHash = keepStored ? QString() : hashPassword(account.password);
    StaffSave result = StaffSave::Saved;
    // No reconnect-and-retry in here: a reconnect would end the transaction
    // and run the rest of the save outside it.
    connection.transaction([&] {
        result = StaffSave::Saved;
        QString pass = typedHash;
        if (mode == StaffMode::Edit) {
            if (keepStored) {
                const ResultSet stored = connection.select("SELECT pass FROM useram where userid=" + user);
                // Deleted meanwhile, or another id typed: there is no password to keep,
                // and an account is never made without one.
                if (stored.isEmpty()) {
                    throw InputError("User \"" + account.userId
                        + "\" tidak ada lagi (mungkin sudah dihapus): isi Password untuk menyimpannya sebagai "
                          "user baru. Data tidak disimpan.");
                }
                pass = stored.firstText();
            }
            connection.exec("DELETE FROM useram WHERE userid=" + user);
            connection.exec("DELETE FROM hakuser WHERE userid=" + user);
        }
        if (!connection.select("SELECT * FROM useram where userid=" + user).isEmpty()) {
            result = StaffSave::Duplicate;
            return;
        }
        connection.exec("INSERT INTO useram VALUES (" + user + "," + sql::text(pass) + ","
            + sql::text(account.rights.value(0) ? "1" : "0") + ")");
        for (int i = 0; i < rightKeys().size(); ++i) {
            const QString key = sql::text(rightKeys().at(i));
            const QString stat = sql::integer(account.rights.value(i) ? 1 : 0);
            if (connection.select("SELECT * FROM hakuser WHERE userid=" + user + " and hak=" + key).isEmpty())
                connection.exec("INSERT INTO hakuser (userid,hak,stat) VALUES (" + user + "," + key + "," + stat + ")");
            else
                connection.exec("UPDATE hakuser SET stat=" + stat + " WHERE userid=" + user + " AND hak=" + key);
        }
    });
    return result;
}

void deleteStaff(Connection &connection, const QString &userId)
{
    const QString user = sql::text(userId);
    if (isSecured(connection)) {
        connection.exec("CALL kalawa_hapus_staf(" + user + ")");
        return;
    }
    connection.exec("DELETE FROM useram WHERE userid=" + user, Retry::Yes);
    connection.exec("DELETE FROM hakuser WHERE userid=" + user);
}

ResultSet searchStaff(Connection &connection, const QString &key, const QString &limit)
{
    return connection.select(
        "SELECT userid,isadmin FROM useram WHERE userid like " + sql::contains(key) + " limit " + sql::limit(limit),
        Retry::Yes);
}

QList<bool> storedRights(Connection &connection, const QString &userId)
{
    QList<bool> rights;
    for (const QString &key : rightKeys())
        rights << hasRight(connection, userId, key);
    return rights;
}

std::optional<QString> checkPassword(Connection &connection, const QString &user, const QString &password)
{
    // Only the user id goes to the server; what was typed is compared here,
    // so no form of it reaches the server's logs.
    const ResultSet accounts
        = connection.select("SELECT userid,pass,HEX(pass) FROM useram WHERE userid=" + sql::text(user));
    for (const QVariantList &account : accounts.rows()) {
        const QString userId = account.at(0).toString();
        const QString stored = account.at(1).toString();
        if (isPasswordHash(stored)) {
            if (verifyPassword(password, stored))
                return userId;
            continue;
        }
        if (!matchesScrambled(connection, password, stored, QByteArray::fromHex(account.at(2).toByteArray())))
            continue;
        // The old form is rewritten as a hash, unless the account got one meanwhile.
        connection.exec("UPDATE useram SET pass=" + sql::text(hashPassword(password)) + " WHERE userid="
            + sql::text(userId) + " AND pass NOT LIKE " + sql::like(QString(kPasswordHashTag) + "$%"));
        return userId;
    }
    return std::nullopt;
}

} // namespace kalawa
