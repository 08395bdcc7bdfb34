/*
 * Makes the database server itself enforce staff rights. secureDatabase runs through an
 * administrator connection and first creates the owner account that defines all triggers and
 * routines, then the staf and kios roles and the gateway account. It next installs the routines
 * from the :/sql/security.sql resource and rebuilds every trigger whose name holds _kalawa_.
 * Trigger bodies are SQL text assembled from the orderTables and guardedTables lists and the live
 * column lists in information_schema. Grants come last, after the tables and routines they name
 * exist. The other public functions build account names and password hashes, activate roles and
 * search the audit record.
 */
#include "security.h"

#include "accounts/staff.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "db/sql.h"
#include "ledger/ordertable.h"
#include "shop/commands.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace kalawa {

namespace {

// The rights that guard each order table.
struct GuardedOrderTable
{
    QString table;
    QString userColumn; // stamped with the staff member who wrote the row
    QStringList insert; // any one of them
    QString change; // empty: rows are never changed, only approved or settled
    QString remove;
    QString settle;
    QString approve;
};

// Each entry holds a table, its stamping column and the right keys that orderTriggers checks.
// transferdeposit and depositagen have no change right, so staff can never change their other
// columns.
const QList<GuardedOrderTable> &orderTables()
{
    static const QList<GuardedOrderTable> tables{
        {"penjualan", "userid", {"penjualan", "cselfcus"}, "ejual", "hjual", "slunastopup", "capprov"},
        {"transferdeposit", "op", {"tambahtd"}, {}, "hapustd", "slunasdepc", "aprovtd"},
        {"depositagen", "op", {"tambahdagen"}, {}, "hapusdagen", "slunasdepa", "approvdagen"},
    };
    return tables;
}

// Master data and settings: one right to add, one to change, one to delete.
struct GuardedTable
{
    QString table;
    QString insert;
    QString change;
    QString remove;
};

// Each table here is checked by guardTriggers with one right per action. produk uses the same key
// to add and to change, and the setting-related tables need the setting right for all three
// actions.
const QList<GuardedTable> &guardedTables()
{
    static const QList<GuardedTable> tables{
        {"rs", "pembelian", "ebeli", "hbeli"},
        {"canvaser", "tambahcan", "ubahcanvas", "hapuscanvas"},
        {"agenpulsa", "tambahagen", "ubahagen", "hapusagen"},
        {"produk", "produk", "produk", "hproduk"},
        // Payment methods are kept from the Setting tab.
        {"carabayar", "setting", "setting", "setting"},
        {"setting", "setting", "setting", "setting"},
        {"polabalasan", "setting", "setting", "setting"},
    };
    return tables;
}

// Tables whose every change the server records in riwayat.
const QStringList kAudited{"penjualan", "transferdeposit", "depositagen", "rs", "canvaser", "agenpulsa", "produk",
    "carabayar", "setting", "polabalasan", "useram", "hakuser"};
// Secrets: riwayat tells that they changed, not what they are.
const QStringList kSecretColumns{"setting.pin", "setting.pinagen", "useram.pass"};

// What staff write; the triggers above decide which rows.
const QStringList kStaffWrites{"penjualan", "transferdeposit", "depositagen", "rs", "canvaser", "agenpulsa", "produk",
    "carabayar", "polabalasan", "ringkasan", "notaguard"};
// A self-service terminal reads what its order window needs and enters orders.
const QStringList kKioskReads{
    "penjualan", "produk", "carabayar", "canvaser", "rs", "hakuser", "polabalasan", "notaguard", "ringkasan"};
// The gateway reads the queues and the settings it sends with, stores results
// and logs what the modem receives.
const QStringList kGatewayReads{"penjualan", "transferdeposit", "depositagen", "rs", "setting", "polabalasan",
    "notaguard", "ringkasan", "carabayar"};
// The gateway is granted update on each of these columns only where an order table has it.
const QStringList kGatewayResultColumns{"flag", "respond", "hasil"};

QString quoted(const QString &name)
{
    // Quotes an identifier in backticks and doubles any inner backtick, e.g. a`b becomes `a``b`.
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

QString account(const QString &user, const QString &host)
{
    // Builds a user@host account name with each part written as an sql::text literal.
    return sql::text(user) + QLatin1Char('@') + sql::text(host);
}

QString ownerAccount(const QString &database)
{
    // The owner is the database name plus +pemilik at localhost, e.g. shop gives
    // shop+pemilik@localhost with both parts quoted.
    return account(database + QStringLiteral("+pemilik"), QStringLiteral("localhost"));
}

QString role(const QString &database, const char *kind)
{
    return sql::text(database + QLatin1Char('+') + QLatin1String(kind));
}

QString rightCaption(const QString &key)
{
    // Looks up a right's caption for use in refusal messages. An unknown key is shown as itself.
    for (const StaffRight &right : rightTable()) {
        if (right.key == key)
            return right.caption;
    }
    return key;
}

QString needs(const QString &key)
{
    // Builds the CALL kalawa_perlu text, with the right's key and caption, that is embedded in
    // trigger bodies.
    return "CALL kalawa_perlu(" + sql::text(key) + "," + sql::text(rightCaption(key)) + ");";
}

QString refuse(const QString &message)
{
    return "CALL kalawa_tolak(" + sql::text(message) + ");";
}

struct Column
{
    QString name;
    bool key = false;
};

// The stored (not generated) columns of a table in their order, with its primary key.
QList<Column> storedColumns(Connection &connection, const QString &table)
{
    // COLUMN_KEY="PRI" evaluates to 1 for primary-key columns, which the toInt()==1 test turns
    // into Column::key.
    const ResultSet rows = connection.select(
        "SELECT COLUMN_NAME,COLUMN_KEY=\"PRI\" FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND "
        "TABLE_NAME="
        + sql::text(table) + " AND IS_GENERATED=\"NEVER\" ORDER BY ORDINAL_POSITION");
    QList<Column> columns;
    for (const QVariantList &row : rows.rows())
        columns.append({row.at(0).toString(), row.at(1).toInt() == 1});
    return columns;
}

QStringList tablesOf(Connection &connection)
{
    const ResultSet rows = connection.select(QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_TYPE=\"BASE TABLE\" "
        "ORDER BY TABLE_NAME"));
    QStringList tables;
    for (const QVariantList &row : rows.rows())
        tables << row.at(0).toString();
    return tables;
}

bool hasColumn(const QList<Column> &columns, const QString &name)
{
    return std::any_of(columns.begin(), columns.end(), [&](const Column &c) { return c.name == name; });
}

// Builds a null-safe condition that each listed column kept its value. For example,
// {respond,hasil} gives NEW.`respond`<=>OLD.`respond` AND NEW.`hasil`<=>OLD.`hasil`. Names the
// table lacks are skipped, and with none left the result is TRUE.
QString unchanged(const QList<Column> &columns, const QStringList &only)
{
    QStringList same;
    for (const Column &column : columns) {
        if (only.contains(column.name))
            same << "NEW." + quoted(column.name) + "<=>OLD." + quoted(column.name);
    }
    return same.isEmpty() ? QStringLiteral("TRUE") : same.join(QLatin1String(" AND "));
}

QStringList namesExcept(const QList<Column> &columns, const QStringList &except)
{
    QStringList names;
    for (const Column &column : columns) {
        if (!except.contains(column.name))
            names << column.name;
    }
    return names;
}

// Builds a per-row trigger whose definer is the owner account, so its body runs with the owner's
// rights.
QString trigger(
    const QString &owner, const QString &name, const QString &when, const QString &table, const QString &body)
{
    return "CREATE DEFINER=" + owner + " TRIGGER " + quoted(name) + " " + when + " ON " + quoted(table)
        + " FOR EACH ROW BEGIN " + body + " END";
}

// The checks of an order table: rows enter unapproved, unsettled and unsent;
// approval and settlement each need their right and name the real user; an
// approved row is never changed or deleted by staff; the gateway touches
// approved rows alone and never queues a row again.
QStringList orderTriggers(const QString &owner, const GuardedOrderTable &t, const QList<Column> &columns)
{
    // hasil counts as a reply column only where the table has it. The own list holds the columns
    // that dedicated checks cover, so the final "other change" check leaves them out.
    QStringList replyColumns{"respond"};
    if (hasColumn(columns, "hasil"))
        replyColumns << "hasil";
    const QStringList approvalColumns{"approval", "formatsms", "flag"};
    const QStringList own = QStringList{"idx", "statusbayar", t.userColumn} + approvalColumns + replyColumns;
    // The staff checks apply only when kalawa_staf() returns a value. Other accounts skip them.
    const QString staff = QStringLiteral("IF kalawa_staf() IS NOT NULL THEN ");

    QStringList mayInsert;
    for (const QString &key : t.insert)
        mayInsert << "kalawa_hak(" + sql::text(key) + ")";
    // A new row may not arrive approved, sent, with a reply, or with any statusbayar other than
    // exactly BELUM BAYAR.
    QString fresh = "NEW.approval<>'' OR NEW.formatsms<>'' OR NEW.flag<>0 OR NEW.statusbayar<>'BELUM BAYAR'";
    for (const QString &column : replyColumns)
        fresh += " OR NEW." + column + "<>''";
    // Inserting needs any one of the insert rights, though the refusal names only the first. The
    // writing staff member is then stamped into the user column over whatever the client sent.
    const QString insert = staff + "IF NOT (" + mayInsert.join(" OR ") + ") THEN "
        + refuse("Anda tidak mempunyai hak \"" + rightCaption(t.insert.first()) + "\"") + " END IF; IF " + fresh
        + " THEN " + refuse("Data baru harus belum lunas, belum diapproval dan belum terkirim") + " END IF; SET NEW."
        + t.userColumn + "=kalawa_staf(); END IF;";

    // With no change right, any change outside the own columns is refused outright.
    const QString otherChange = t.change.isEmpty() ? refuse("Data ini tidak dapat diubah") : needs(t.change);
    // "Simpan Pola" classifies the stored replies again: the outcome alone, by a holder of "Setting".
    const QString reclassify = hasColumn(columns, "hasil") ? "IF NOT (NEW.hasil<=>OLD.hasil) AND "
            + unchanged(columns, namesExcept(columns, {"hasil"})) + " THEN " + needs("setting") + " ELSE"
                                                           : QString();
    // Staff checks run in this order: an approved row refuses any change; reply columns must stay
    // unchanged; touching approval, formatsms or flag needs the approve right, a complete approval
    // and, where kalawa_perlu_lunas asks, a LUNAS status, and the approval is rewritten as
    // <staff>|<text after its last '|'>; a status change needs the settle right, must start with
    // LUNAS and is stored as LUNAS|<staff>; other columns need the change right. A hasil-only
    // update needs just the setting right. The gateway may touch only approved rows and never
    // reset a nonzero flag to 0.
    const QString update = staff + reclassify + " IF OLD.approval<>'' THEN "
        + refuse("Tidak dapat diubah, sudah diapproval !") + " END IF; IF NOT (" + unchanged(columns, replyColumns)
        + ") THEN " + refuse("Balasan hanya disimpan oleh gateway") + " END IF; IF NOT ("
        + unchanged(columns, approvalColumns) + ") THEN " + needs(t.approve)
        + " IF NEW.approval='' OR NEW.formatsms='' OR NEW.flag<>0 THEN " + refuse("Approval tidak lengkap")
        + " END IF; IF LEFT(NEW.statusbayar,5)<>'LUNAS' AND kalawa_perlu_lunas(NEW.carabayar) THEN CALL "
          "kalawa_tolak(CONCAT('Mohon lakukan pelunasan dahulu untuk nota : ',OLD.nota)); END IF; "
          "SET NEW.approval=CONCAT(kalawa_staf(),'|',SUBSTRING_INDEX(NEW.approval,'|',-1)); END IF; "
          "IF NOT (NEW.statusbayar<=>OLD.statusbayar) THEN "
        + needs(t.settle) + " IF LEFT(NEW.statusbayar,5)<>'LUNAS' THEN "
        + refuse("Status bayar hanya dapat diubah menjadi LUNAS")
        + " END IF; SET NEW.statusbayar=CONCAT('LUNAS|',kalawa_staf()); END IF; IF NOT ("
        + unchanged(columns, namesExcept(columns, own)) + ") THEN " + otherChange + " END IF;"
        + (reclassify.isEmpty() ? QString() : QStringLiteral(" END IF;"))
        + " ELSEIF kalawa_gateway() THEN IF OLD.approval='' OR (NEW.flag=0 AND OLD.flag<>0) THEN "
        + refuse("Gateway hanya mengirim perintah yang sudah diapproval") + " END IF; END IF;";

    // A change of an order replaces its lines: the change right removes them too.
    const QString mayDelete = t.change.isEmpty()
        ? needs(t.remove)
        : "IF NOT (kalawa_hak(" + sql::text(t.remove) + ") OR kalawa_hak(" + sql::text(t.change) + ")) THEN "
            + refuse("Anda tidak mempunyai hak \"" + rightCaption(t.remove) + "\"") + " END IF;";
    // Staff may never delete an approved row. Otherwise deleting needs the remove right or, where
    // a change right exists (penjualan), that right instead.
    const QString remove = staff + "IF OLD.approval<>'' THEN " + refuse("Tidak dapat dihapus, sudah diapproval !")
        + " END IF; " + mayDelete + " END IF;";

    // Each name is the table plus _kalawa_cek_..., which the _kalawa_ pattern in secureDatabase
    // finds and drops before every rebuild.
    return {trigger(owner, t.table + "_kalawa_cek_tambah", "BEFORE INSERT", t.table, insert),
        trigger(owner, t.table + "_kalawa_cek_ubah", "BEFORE UPDATE", t.table, update),
        trigger(owner, t.table + "_kalawa_cek_hapus", "BEFORE DELETE", t.table, remove)};
}

// Builds one right check per action for master tables, applied only to staff sessions.
QStringList guardTriggers(const QString &owner, const GuardedTable &t)
{
    const auto check
        = [&](const QString &key) { return "IF kalawa_staf() IS NOT NULL THEN " + needs(key) + " END IF;"; };
    return {trigger(owner, t.table + "_kalawa_cek_tambah", "BEFORE INSERT", t.table, check(t.insert)),
        trigger(owner, t.table + "_kalawa_cek_ubah", "BEFORE UPDATE", t.table, check(t.change)),
        trigger(owner, t.table + "_kalawa_cek_hapus", "BEFORE DELETE", t.table, check(t.remove))};
}

// A row's columns as a JSON object; with against, only those that differ from it.
QString jsonColumns(const QString &table, const QList<Column> &columns, const QString &row, const QString &against)
{
    QStringList members;
    for (const Column &column : columns) {
        const QString value = row + "." + quoted(column.name);
        // Each value becomes a JSON string through CAST to CHAR, and NULL becomes null. A secret
        // column always shows as "***".
        const QString shown = kSecretColumns.contains(table + "." + column.name)
            ? QStringLiteral("'\"***\"'")
            : "IF(" + value + " IS NULL,'null',JSON_QUOTE(CAST(" + value + " AS CHAR)))";
        const QString member = "CONCAT(" + sql::text("\"" + column.name + "\":") + "," + shown + ")";
        // When against is given, an unchanged column's member is NULL, which CONCAT_WS skips. If
        // nothing changed, the result is {}.
        members << (against.isEmpty()
                ? member
                : "IF(" + value + "<=>" + against + "." + quoted(column.name) + ",NULL," + member + ")");
    }
    return "CONCAT('{',CONCAT_WS(','," + members.join(',') + "),'}')";
}

QStringList auditTriggers(const QString &owner, const QString &table, const QList<Column> &columns)
{
    // The row key is its primary-key columns joined by '|', or an empty text for a table without a
    // primary key.
    const auto key = [&](const QString &row) {
        QStringList parts;
        for (const Column &column : columns) {
            if (column.key)
                parts << row + "." + quoted(column.name);
        }
        return parts.isEmpty() ? QStringLiteral("''") : "CONCAT_WS('|'," + parts.join(',') + ")";
    };
    // pengguna takes USER(), the session's client account, rather than the trigger's definer.
    const auto record = [&](const char *action, const QString &row, const QString &before, const QString &after) {
        return "INSERT INTO riwayat (waktu,pengguna,tabel,aksi,kunci,lama,baru) VALUES (NOW(),USER(),"
            + sql::text(table) + "," + sql::text(QLatin1String(action)) + "," + key(row) + "," + before + "," + after
            + ");";
    };
    const QString changedBefore = jsonColumns(table, columns, "OLD", "NEW");
    const QString changedAfter = jsonColumns(table, columns, "NEW", "OLD");
    // An update that writes back identical values records nothing, because changedAfter is then
    // {}.
    return {trigger(owner, table + "_kalawa_riwayat_tambah", "AFTER INSERT", table,
                record("TAMBAH", "NEW", "NULL", jsonColumns(table, columns, "NEW", {}))),
        trigger(owner, table + "_kalawa_riwayat_ubah", "AFTER UPDATE", table,
            "IF " + changedAfter + "<>'{}' THEN " + record("UBAH", "NEW", changedBefore, changedAfter) + " END IF;"),
        trigger(owner, table + "_kalawa_riwayat_hapus", "AFTER DELETE", table,
            record("HAPUS", "OLD", jsonColumns(table, columns, "OLD", {}), "NULL"))};
}

// The routines, each statement ending at a line holding only $$.
QStringList routineStatements(const QString &owner)
{
    QStringList rows;
    // @RIGHTS@ expands to one (pengguna,'key',FIND_IN_SET('key',hak)>0) tuple per right key,
    // joined by commas.
    for (const QString &key : rightKeys())
        rows << "(pengguna," + sql::text(key) + ",FIND_IN_SET(" + sql::text(key) + ",hak)>0)";
    QStringList statements;
    QString statement;
    // Lines gather until a line holding only $$ ends the statement. Lines starting with -- are
    // dropped, and any text after the last $$ never becomes a statement.
    for (const QString &line : resourceText(QStringLiteral(":/sql/security.sql")).split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String("$$")) {
            statements << statement.trimmed()
                              .replace(QLatin1String("@OWNER@"), owner)
                              .replace(QLatin1String("@RIGHTS@"), rows.join(QLatin1Char(',')));
            statement.clear();
        } else if (!line.trimmed().startsWith(QLatin1String("--"))) {
            statement += line + QLatin1Char('\n');
        }
    }
    return statements;
}

void grant(Connection &connection, const QString &privileges, const QString &table, const QString &to)
{
    connection.exec("GRANT " + privileges + " ON " + quoted(table) + " TO " + to);
}

// Builds a parenthesised, backtick-quoted column list for a column-level grant, e.g. setting
// without pin and pinagen.
QString columnList(const QList<Column> &columns, const QStringList &except = {})
{
    QStringList names;
    for (const QString &name : namesExcept(columns, except))
        names << quoted(name);
    return "(" + names.join(',') + ")";
}

void grantRoles(Connection &connection, const QString &database, const QStringList &tables, const QString &gateway)
{
    const QString staff = role(database, "staf");
    const QString kiosk = role(database, "kios");
    // All earlier grants of the three grantees are revoked first, so a table dropped from a list
    // loses its right on the next run.
    for (const QString &to : {staff, kiosk, gateway})
        connection.exec("REVOKE ALL PRIVILEGES, GRANT OPTION FROM " + to);
    const QList<Column> setting = storedColumns(connection, QStringLiteral("setting"));
    const QList<Column> useram = storedColumns(connection, QStringLiteral("useram"));
    // Staff and kiosks read setting and useram only through column grants that leave out the PIN
    // columns and pass. Only the gateway reads setting whole.
    const QString publicSetting = "SELECT " + columnList(setting, {"pin", "pinagen"});
    const QString publicUseram = "SELECT " + columnList(useram, {"pass"});
    for (const QString &table : tables) {
        // riwayat and the kalawa_lama_ and kalawa_baru_ tables get no table grant from this loop.
        if (table == QLatin1String("riwayat") || table.startsWith(QLatin1String("kalawa_lama_"))
            || table.startsWith(QLatin1String("kalawa_baru_")))
            continue;
        if (table == QLatin1String("setting")) {
            grant(connection, publicSetting + ",UPDATE", table, staff);
            grant(connection, publicSetting, table, kiosk);
            grant(connection, QStringLiteral("SELECT"), table, gateway);
            continue;
        }
        if (table == QLatin1String("useram")) {
            grant(connection, publicUseram, table, staff);
            grant(connection, publicUseram, table, kiosk);
            continue;
        }
        if (table == QLatin1String("kiriman")) {
            // The gateways' own record of what they sent, for their replies.
            grant(connection, QStringLiteral("SELECT,INSERT,UPDATE"), table, gateway);
            continue;
        }
        grant(connection,
            kStaffWrites.contains(table) ? QStringLiteral("SELECT,INSERT,UPDATE,DELETE") : QStringLiteral("SELECT"),
            table, staff);
        // Any other table starting with kalawa_ is readable by kiosks and the gateway.
        if (kKioskReads.contains(table) || table.startsWith(QLatin1String("kalawa_")))
            grant(connection, QStringLiteral("SELECT"), table, kiosk);
        if (kGatewayReads.contains(table) || table.startsWith(QLatin1String("kalawa_")))
            grant(connection, QStringLiteral("SELECT"), table, gateway);
    }
    // Kiosks may enter sales. notaguard and ringkasan get insert and update for kiosks and the
    // gateway only when those tables exist.
    grant(connection, QStringLiteral("INSERT"), QStringLiteral("penjualan"), kiosk);
    for (const QString &table : {QStringLiteral("notaguard"), QStringLiteral("ringkasan")}) {
        if (tables.contains(table)) {
            grant(connection, QStringLiteral("INSERT,UPDATE"), table, kiosk);
            grant(connection, QStringLiteral("INSERT,UPDATE"), table, gateway);
        }
    }
    for (const GuardedOrderTable &t : orderTables()) {
        const QList<Column> columns = storedColumns(connection, t.table);
        QStringList result;
        for (const QString &name : kGatewayResultColumns) {
            if (hasColumn(columns, name))
                result << quoted(name);
        }
        // The gateway may update only its result columns of each order table, and the update
        // triggers further limit it to approved rows.
        grant(connection, "UPDATE (" + result.join(',') + ")", t.table, gateway);
    }
    QStringList outletResult{"`flag`", "`respond`"};
    // terkirim joins the gateway's rs columns only when rs has it.
    if (hasColumn(storedColumns(connection, QStringLiteral("rs")), "terkirim"))
        outletResult << "`terkirim`";
    grant(connection, "UPDATE (" + outletResult.join(',') + ")", QStringLiteral("rs"), gateway);
    grant(connection, QStringLiteral("INSERT"), QStringLiteral("logtrxsms"), gateway);
    if (tables.contains(QStringLiteral("saldochip")))
        grant(connection, QStringLiteral("INSERT"), QStringLiteral("saldochip"), gateway);
    // Staff change accounts only through these two procedures and read the audit record through
    // riwayat_staf.
    for (const char *procedure : {"kalawa_simpan_staf", "kalawa_hapus_staf"})
        connection.exec("GRANT EXECUTE ON PROCEDURE " + quoted(QLatin1String(procedure)) + " TO " + staff);
    grant(connection, QStringLiteral("SELECT"), QStringLiteral("riwayat_staf"), staff);
}

} // namespace

QString randomPassword()
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString password;
    for (int i = 0; i < 24; ++i)
        password += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);
    return password;
}

QString staffAccountName(const QString &database, const QString &userId)
{
    // Staff server accounts are named database:userid with the id lowercased, e.g. shop and Kasir1
    // give shop:kasir1.
    return database + QLatin1Char(':') + userId.toLower();
}

QString gatewayAccountName(const QString &database)
{
    return database + QStringLiteral("+gateway");
}

QString serverPasswordHash(const QString &password)
{
    // Applies SHA-1 twice and writes '*' followed by 40 uppercase hex digits, the 41-character
    // form of a native server password hash.
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    return QLatin1Char('*')
        + QString::fromLatin1(QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex().toUpper());
}

void secureDatabase(Connection &admin, const QString &gatewayPassword)
{
    // The target is whichever database the admin connection has selected.
    const QString database = admin.select(QStringLiteral("SELECT DATABASE()")).firstText();
    const QString owner = ownerAccount(database);
    const QString gateway = account(gatewayAccountName(database), QStringLiteral("%"));

    // The owner's random password is not kept anywhere.
    admin.exec("CREATE USER IF NOT EXISTS " + owner + " IDENTIFIED BY " + sql::text(randomPassword()));
    admin.exec("GRANT SELECT,INSERT,UPDATE,DELETE,EXECUTE,TRIGGER ON " + quoted(database) + ".* TO " + owner);
    admin.exec("GRANT CREATE USER ON *.* TO " + owner);
    admin.exec("GRANT SELECT ON " + quoted(database) + ".`produk` TO " + owner + " WITH GRANT OPTION");
    for (const char *kind : {"staf", "kios"}) {
        admin.exec("CREATE ROLE IF NOT EXISTS " + role(database, kind));
        admin.exec("GRANT " + role(database, kind) + " TO " + owner + " WITH ADMIN OPTION");
    }
    // An empty gatewayPassword gives a new account a random password and leaves an existing
    // account's password as it is. A given password is set by CREATE or ALTER.
    admin.exec("CREATE USER IF NOT EXISTS " + gateway + " IDENTIFIED BY "
        + sql::text(gatewayPassword.isEmpty() ? randomPassword() : gatewayPassword));
    if (!gatewayPassword.isEmpty())
        admin.exec("ALTER USER " + gateway + " IDENTIFIED BY " + sql::text(gatewayPassword));
    // A server that speaks TLS takes Kalawa's accounts over TLS alone, those made before it did too.
    if (admin.select(QStringLiteral("SELECT @@have_ssl")).firstText() == QLatin1String("YES")) {
        QStringList accounts{gateway};
        const ResultSet staff = admin.select(QStringLiteral("SELECT userid FROM useram"));
        for (const QVariantList &row : staff.rows())
            accounts << account(staffAccountName(database, row.at(0).toString()), QStringLiteral("%"));
        for (const QString &each : accounts)
            admin.exec("ALTER USER IF EXISTS " + each + " REQUIRE SSL");
    }

    // riwayat is created before the audit triggers that insert into it.
    admin.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `riwayat` (`idx` bigint unsigned NOT NULL AUTO_INCREMENT, `waktu` datetime NOT "
        "NULL, `pengguna` varchar(200) NOT NULL DEFAULT '', `tabel` varchar(64) NOT NULL DEFAULT '', `aksi` "
        "varchar(10) NOT NULL DEFAULT '', `kunci` varchar(200) NOT NULL DEFAULT '', `lama` mediumtext, `baru` "
        "mediumtext, PRIMARY KEY (`idx`), KEY `waktu` (`waktu`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));

    // The commands stored so far carry the PIN; from now on the placeholder.
    hideStoredPins(admin);

    // Each routine of the script replaces the one of its name.
    static const QRegularExpression routine(
        QStringLiteral("^CREATE DEFINER=\\S+ (?:SQL SECURITY DEFINER )?(FUNCTION|PROCEDURE|VIEW) (\\w+)"));
    // Each statement that matches the pattern is dropped first, so rerunning replaces it.
    // Statements that do not match run as written.
    for (const QString &statement : routineStatements(owner)) {
        const QRegularExpressionMatch created = routine.match(statement);
        if (created.hasMatch())
            admin.exec("DROP " + created.captured(1) + " IF EXISTS " + quoted(created.captured(2)));
        admin.exec(statement);
    }

    const QStringList tables = tablesOf(admin);
    QStringList triggers;
    for (const GuardedOrderTable &t : orderTables())
        triggers << orderTriggers(owner, t, storedColumns(admin, t.table));
    for (const GuardedTable &t : guardedTables())
        triggers << guardTriggers(owner, t);
    for (const QString &table : kAudited)
        triggers << auditTriggers(owner, table, storedColumns(admin, table));
    // Every trigger whose name holds _kalawa_ is dropped before the fresh set is created,
    // including triggers of tables no longer listed. The LIKE escapes the underscores so they
    // match literally.
    const ResultSet existing = admin.select(QStringLiteral(
        "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA=DATABASE() AND TRIGGER_NAME LIKE "
        "'%\\_kalawa\\_%'"));
    for (const QVariantList &row : existing.rows())
        admin.exec("DROP TRIGGER IF EXISTS " + quoted(row.at(0).toString()));
    for (const QString &statement : triggers)
        admin.exec(statement);

    // The tables list was read after riwayat was created, so the grant loop sees riwayat too and
    // skips it.
    grantRoles(admin, database, tables, gateway);
}

bool isSecured(Connection &connection)
{
    // The database counts as secured when the kalawa_simpan_staf routine exists in it.
    return !connection
                .select(QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                                       "ROUTINE_SCHEMA=DATABASE() AND ROUTINE_NAME=\"kalawa_simpan_staf\""))
                .isEmpty();
}

void activateStaffRole(Connection &connection)
{
    // Makes one applicable role among this database's staf and kios roles both the default and the
    // active role. A user with neither is left unchanged.
    const QString database = connection.select(QStringLiteral("SELECT DATABASE()")).firstText();
    const ResultSet roles
        = connection.select("SELECT ROLE_NAME FROM information_schema.APPLICABLE_ROLES WHERE ROLE_NAME IN ("
            + role(database, "staf") + "," + role(database, "kios") + ")");
    if (roles.isEmpty())
        return;
    const QString granted = sql::text(roles.firstText());
    connection.exec("SET DEFAULT ROLE " + granted);
    connection.exec("SET ROLE " + granted);
}

void changeOwnPassword(Connection &connection, const QString &password)
{
    // Sets the session account's own password to the double-SHA-1 text.
    connection.exec("SET PASSWORD=" + sql::text(serverPasswordHash(password)));
}

void createFirstAccount(Connection &shared, const QString &userId, const QString &password)
{
    // The kalawa_akun_pertama routine receives the id and the hashed password, never the plain
    // one.
    shared.exec("CALL kalawa_akun_pertama(" + sql::text(userId) + "," + sql::text(serverPasswordHash(password)) + ")");
}

ResultSet searchAudit(Connection &connection, const ListQuery &query)
{
    // One search text is matched against user, table, key and both JSON columns. Comparing with
    // the day after the end date includes the whole of that day.
    const QString key = sql::contains(query.key);
    return connection.select("SELECT waktu,pengguna,tabel,aksi,kunci,lama,baru FROM riwayat_staf WHERE waktu>="
            + sql::date(query.from) + " AND waktu<" + sql::date(query.to.addDays(1)) + " AND (pengguna LIKE " + key
            + " OR tabel LIKE " + key + " OR kunci LIKE " + key + " OR lama LIKE " + key + " OR baru LIKE " + key
            + ") ORDER BY idx DESC LIMIT " + sql::limit(query.limit),
        Retry::Yes);
}

void retireSharedAccount(Connection &admin, const QString &account)
{
    const QString database = admin.select(QStringLiteral("SELECT DATABASE()")).firstText();
    // Splits at the last '@', so a user name that holds '@' stays whole. Each part is quoted.
    const qsizetype at = account.lastIndexOf(QLatin1Char('@'));
    const QString name = sql::text(account.left(at)) + "@" + sql::text(account.mid(at + 1));
    // Removes the shared account's rights on this database, then blanks the stored pass of every
    // useram row.
    admin.exec("REVOKE ALL PRIVILEGES ON " + quoted(database) + ".* FROM " + name);
    admin.exec(QStringLiteral("UPDATE useram SET pass=''"));
}

} // namespace kalawa
