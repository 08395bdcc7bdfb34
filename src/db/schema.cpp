#include "schema.h"

#include "connection.h"
#include "dberror.h"
#include "sql.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <optional>

namespace kalawa {

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Berkas skema tidak ditemukan: ") + path);
    return QString::fromUtf8(file.readAll());
}

namespace {

// The CREATE TABLE statement of a table as sql/schema.sql holds it: a table
// the upgrade creates is the table a new installation gets.
QString schemaStatement(const QString &table)
{
    const QString script = resourceText(QStringLiteral(":/sql/schema.sql"));
    const qsizetype from = script.indexOf("CREATE TABLE `" + table + "` (");
    const qsizetype end = from < 0 ? -1 : script.indexOf(QLatin1String(";\n"), from);
    if (end < 0)
        throw DbError(QStringLiteral("Tabel tidak ada di skema: ") + table);
    return script.mid(from, end - from);
}

// Creates the table as schema.sql has it, unless it is there.
void createMissingTable(Connection &connection, const QString &table)
{
    connection.exec(
        schemaStatement(table).replace(QLatin1String("CREATE TABLE `"), QLatin1String("CREATE TABLE IF NOT EXISTS `")));
}

struct Step
{
    QString probe;
    QString statement;
};

QString columnProbe(const char *column, const char *table)
{
    return QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(QLatin1String(column), QLatin1String(table));
}

// The tables and columns that versions before kalawa_skema added at login,
// each probed on its own.
QList<Step> earlierTablesAndColumns()
{
    const auto column = [](const char *table, const char *name, const char *definition) {
        return Step{columnProbe(name, table),
            QStringLiteral("ALTER TABLE %1 ADD `%2` %3")
                .arg(QLatin1String(table), QLatin1String(name), QLatin1String(definition))};
    };
    const auto table = [](const char *name, const char *column) {
        return Step{columnProbe(column, name), schemaStatement(QLatin1String(name))};
    };
    return {
        column("setting", "namatoko", "CHAR(40) NOT NULL AFTER modalawal"),
        table("canvaser", "idcanvaser"),
        table("transferdeposit", "idcanvaser"),
        table("agenpulsa", "idagen"),
        table("depositagen", "idagen"),
        column("setting", "formatdep", "CHAR(40) NOT NULL AFTER formatcreaters"),
        column("setting", "headernota", "TEXT NOT NULL AFTER formatdep"),
        column("setting", "footernota", "TEXT NOT NULL AFTER headernota"),
        column("setting", "formatdepagen", "CHAR(40) NOT NULL AFTER formatdep"),
        column("setting", "smscenteragen", "CHAR(20) NOT NULL AFTER formatdepagen"),
        column("setting", "pinagen", "CHAR(20) NOT NULL AFTER smscenteragen"),
        column("setting", "islx", "int NOT NULL AFTER footernota"),
        column("setting", "jumbaris", "int NOT NULL AFTER islx"),
        column("penjualan", "statusbayar", "CHAR(20) NOT NULL DEFAULT \"BELUM BAYAR\" AFTER flag"),
        column("transferdeposit", "statusbayar", "CHAR(40) NOT NULL DEFAULT \"BELUM BAYAR\" AFTER flag"),
        column("depositagen", "statusbayar", "CHAR(20) NOT NULL DEFAULT \"BELUM BAYAR\" AFTER flag"),
        table("carabayar", "carabayar"),
        column("penjualan", "carabayar", "CHAR(20) NOT NULL DEFAULT \"\" AFTER flag"),
        column("transferdeposit", "carabayar", "CHAR(20) NOT NULL DEFAULT \"\" AFTER flag"),
        column("depositagen", "carabayar", "CHAR(20) NOT NULL DEFAULT \"\" AFTER flag"),
        column("penjualan", "idcanvaser", "CHAR(20) NOT NULL DEFAULT \"\" AFTER totalharga"),
    };
}

void runSteps(Connection &connection, const QList<Step> &steps)
{
    for (const Step &step : steps) {
        if (!connection.probe(step.probe))
            connection.exec(step.statement);
    }
}

// Staff passwords are kept as hashes, longer than the old column allows.
void upgradeStaffTables(Connection &connection)
{
    const ResultSet pass = connection.select(
        QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                       "AND TABLE_NAME=\"useram\" AND COLUMN_NAME=\"pass\""));
    if (!pass.isEmpty() && pass.value(0, 0).toLongLong() < 255)
        connection.exec(QStringLiteral("ALTER TABLE useram MODIFY `pass` varchar(255) NOT NULL DEFAULT \"\""));
}

// The order window finds an outlet by the last digits of its number too:
// reversed, they are a start that an index answers. The column stays out of
// SELECT * and of every list; like the day indexes it does not end the login.
void addOutletEndIndex(Connection &connection)
{
    try {
        runSteps(connection,
            {{QStringLiteral("SELECT msisdnbalik FROM rs LIMIT 1"),
                QStringLiteral("ALTER TABLE rs ADD `msisdnbalik` VARCHAR(20) AS (REVERSE(msisdn)) VIRTUAL INVISIBLE, "
                               "ADD INDEX `msisdnbalik` (`msisdnbalik`)")}});
    } catch (const DbError &) {
        // Until it is there the outlet box shows the server's error as the user types.
    }
}

// Tables of later versions, created whole when missing: notaguard (a row per
// numbered table, written first in every save of it, see ledger/notaguard.h),
// ringkasan (what the daily report sums, see ledger/daysummary.h) and
// kalawa_konversi (the conversions in hand, see convertTable).
void createLaterTables(Connection &connection)
{
    for (const char *table : {"notaguard", "ringkasan", "kalawa_konversi"})
        createMissingTable(connection, QLatin1String(table));
}

// The chip's balance: how and when the gateways ask it (setting), and each
// answer per modem (saldochip, see modem/chipbalance.h).
void addChipBalance(Connection &connection)
{
    const char *const columns[][2] = {{"kodesaldo", "VARCHAR(50) NOT NULL DEFAULT \"\" AFTER pcmodem"},
        {"intervalsaldo", "INT NOT NULL DEFAULT 60 AFTER kodesaldo"},
        {"batassaldo", "DOUBLE NOT NULL DEFAULT 0 AFTER intervalsaldo"}};
    for (const auto &[name, definition] : columns) {
        if (!connection.probe(columnProbe(name, "setting")))
            connection.exec(
                QStringLiteral("ALTER TABLE setting ADD `%1` %2").arg(QLatin1String(name), QLatin1String(definition)));
    }
    createMissingTable(connection, QStringLiteral("saldochip"));
}

// An old database's tables get what a new installation has: InnoDB (a cluster
// replicates nothing else), a primary key, and the date index the day searches
// and the worker's queue of today read. Each of these rewrites the table.
constexpr qint64 kRowsPerSecond = 40000; // penjualan on one server
constexpr qint64 kQuietRows = 10000; // rewritten in a moment, without a question
const QStringList kSearchedByDay{"penjualan", "transferdeposit", "depositagen", "rs", "canvaser", "agenpulsa"};
const QStringList kNumbered{"penjualan", "transferdeposit", "depositagen"};
// As in schema.sql: what the sales totals count a line as (1 Sukses, 2 Gagal, 0 neither).
const QString kOutcomeClassColumn = QStringLiteral(
    "ADD `kelashasil` TINYINT AS (CASE WHEN approval=\"\" OR flag IN (0,2) THEN 0 WHEN flag<>1 THEN 2 WHEN "
    "hasil=\"SUKSES\" THEN 1 WHEN hasil IN (\"GAGAL\",\"GAGAL KIRIM\") THEN 2 ELSE 0 END) VIRTUAL INVISIBLE");

QString quoted(const QString &name)
{
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

// The natural key of the tables whose old form had none (setting gets a column of its own).
QStringList naturalKey(const QString &table)
{
    static const QHash<QString, QStringList> keys{{QStringLiteral("useram"), {QStringLiteral("userid")}},
        {QStringLiteral("hakuser"), {QStringLiteral("userid"), QStringLiteral("hak")}},
        {QStringLiteral("produk"), {QStringLiteral("kodeproduk")}}, {QStringLiteral("rs"), {QStringLiteral("msisdn")}}};
    return keys.value(table);
}

struct Rewrite
{
    PendingConversion pending;
    bool engine = false;
    QStringList changes; // the ALTER TABLE clauses besides the engine
    QStringList merges; // statements that leave one of each group of identical rows
    QStringList keptApart; // first key column of rows that repeat the key but differ
};

QStringList storedColumns(Connection &connection, const QString &table)
{
    const ResultSet rows
        = connection.select("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() AND "
                            "TABLE_NAME="
            + sql::text(table) + " AND IS_GENERATED=\"NEVER\" ORDER BY ORDINAL_POSITION");
    QStringList columns;
    for (const QVariantList &row : rows.rows())
        columns << quoted(row.at(0).toString());
    return columns;
}

// Rows that repeat a key value. Identical ones are merged by deleting all but
// one of them; rows that differ in some byte (a password in another case, a
// right granted once and refused once) would lose something: their key
// values' first column is kept apart and the table gets no key.
void findRepeats(Connection &connection, const QString &table, const QStringList &key, Rewrite &rewrite)
{
    QStringList keyColumns, each;
    for (const QString &column : key)
        keyColumns << quoted(column);
    for (const QString &column : storedColumns(connection, table))
        each << QStringLiteral("QUOTE(%1)").arg(column);
    const ResultSet groups = connection.select(
        QStringLiteral("SELECT %1,COUNT(*),COUNT(DISTINCT BINARY CONCAT_WS(\",\",%2)) FROM %3 GROUP BY %1 "
                       "HAVING COUNT(*)>1")
            .arg(keyColumns.join(QLatin1Char(',')), each.join(QLatin1Char(',')), quoted(table)));
    for (const QVariantList &group : groups.rows()) {
        const int count = group.at(key.size()).toInt();
        if (group.at(key.size() + 1).toInt() > 1) {
            if (!rewrite.keptApart.contains(group.at(0).toString()))
                rewrite.keptApart << group.at(0).toString();
            continue;
        }
        QStringList same;
        for (int i = 0; i < key.size(); ++i)
            same << keyColumns.at(i) + QLatin1Char('=') + sql::text(group.at(i).toString());
        rewrite.merges << QStringLiteral("DELETE FROM %1 WHERE %2 LIMIT %3")
                              .arg(quoted(table), same.join(QLatin1String(" AND ")), sql::integer(count - 1));
    }
}

// What each table (or the one named) still needs.
QList<Rewrite> rewrites(Connection &connection, const QString &only = {})
{
    // Two flat reads of the catalogue. A subquery per table made the server build
    // its catalogue tables again for every row: six times slower, and MariaDB
    // 10.11 crashed once while cleaning up such a table that it failed to build.
    const QString onlyThat = only.isEmpty() ? QString() : " AND TABLE_NAME=" + sql::text(only);
    const ResultSet tables = connection.select(
        "SELECT TABLE_NAME,ENGINE,TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
        "TABLE_TYPE=\"BASE TABLE\" AND TABLE_NAME NOT LIKE \"kalawa\\_%\""
        + onlyThat + " ORDER BY TABLE_NAME");
    const ResultSet found = connection.select(
        "SELECT DISTINCT TABLE_NAME,INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() AND "
        "INDEX_NAME IN (\"PRIMARY\",\"tanggal\",\"notalen\",\"tanggalhasil\")"
        + onlyThat);
    QSet<QString> indexes;
    for (const QVariantList &row : found.rows())
        indexes << row.at(0).toString() + QLatin1Char('.') + row.at(1).toString();
    QList<Rewrite> result;
    for (const QVariantList &row : tables.rows()) {
        Rewrite rewrite;
        const QString table = row.at(0).toString();
        rewrite.pending.table = table;
        rewrite.pending.rows = row.at(2).toLongLong();
        rewrite.pending.seconds
            = int(std::max<qint64>(1, (rewrite.pending.rows + kRowsPerSecond - 1) / kRowsPerSecond));
        rewrite.engine = row.at(1).toString().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) != 0;
        const auto hasIndex = [&](const char *name) { return indexes.contains(table + QLatin1Char('.') + name); };
        const QStringList key = naturalKey(table);
        if (!hasIndex("PRIMARY") && table == QLatin1String("setting")) {
            // A cluster replicates rows by their key; the one row gets a key that no list shows.
            rewrite.changes << QStringLiteral(
                "ADD `idsetting` INT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE PRIMARY KEY");
        } else if (!hasIndex("PRIMARY") && !key.isEmpty()) {
            findRepeats(connection, table, key, rewrite);
            if (rewrite.keptApart.isEmpty()) {
                QStringList keyColumns;
                for (const QString &column : key)
                    keyColumns << quoted(column);
                rewrite.changes << "ADD PRIMARY KEY (" + keyColumns.join(QLatin1Char(',')) + ")";
            } else {
                rewrite.merges.clear();
            }
        }
        if (!hasIndex("tanggal") && kSearchedByDay.contains(table))
            rewrite.changes << QStringLiteral("ADD INDEX `tanggal` (`tanggal`,`waktu`)");
        // Numbering reads the longest nota and the highest of that length at
        // every save; this index answers both without reading the whole table.
        // The column stays out of SELECT * and of every list.
        if (!hasIndex("notalen") && kNumbered.contains(table)) {
            rewrite.changes << QStringLiteral("ADD `notalen` TINYINT UNSIGNED AS (LENGTH(nota)) VIRTUAL INVISIBLE")
                            << QStringLiteral("ADD INDEX `notalen` (`notalen`,`nota`)");
        }
        // The sales list's totals of a month or a year are read from this index alone.
        if (!hasIndex("tanggalhasil") && table == QLatin1String("penjualan")) {
            rewrite.changes << kOutcomeClassColumn
                            << QStringLiteral(
                                   "ADD INDEX `tanggalhasil` (`tanggal`,`kelashasil`,`nota`,`qty`,`totalharga`)");
        }
        if (rewrite.engine || !rewrite.changes.isEmpty())
            result << rewrite;
    }
    return result;
}

// A Galera node; a server without Galera may not know the variable at all.
bool onCluster(Connection &connection)
{
    return connection.select(QStringLiteral("SHOW VARIABLES LIKE \"wsrep_on\"")).value(0, 1).toString()
        == QLatin1String("ON");
}

// Rewrites the table in place: writers of other workstations wait until it is done.
void alterInPlace(Connection &connection, const Rewrite &rewrite)
{
    QStringList changes = rewrite.changes;
    if (rewrite.engine)
        changes.prepend(QStringLiteral("ENGINE=InnoDB"));
    connection.exec("ALTER TABLE " + quoted(rewrite.pending.table) + " " + changes.join(QLatin1Char(',')));
}

// On a cluster the old table's rows live on this node alone, and an ALTER
// would run on every node against its own copy. The rows go instead into an
// InnoDB copy, whose inserts reach every node, and the copy takes the old
// table's name. A save that waited for the table meanwhile fails and is told so.
// The old table stays, as kalawa_lama_<table>: its rows live on the node that
// held them, which need not be the one converting, and dropping it would drop
// them on every node. It goes by hand once the new table is checked.
void copyAcrossTheCluster(Connection &connection, const Rewrite &rewrite)
{
    const QString table = quoted(rewrite.pending.table);
    const QString copy = quoted("kalawa_baru_" + rewrite.pending.table);
    const QString old = quoted("kalawa_lama_" + rewrite.pending.table);
    const QString columns = storedColumns(connection, rewrite.pending.table).join(QLatin1Char(','));
    connection.exec("DROP TABLE IF EXISTS " + copy);
    connection.exec("CREATE TABLE " + copy + " LIKE " + table);
    connection.exec("ALTER TABLE " + copy + " " + (QStringList{"ENGINE=InnoDB"} + rewrite.changes).join(','));
    connection.exec("LOCK TABLES " + table + " WRITE," + copy + " WRITE");
    try {
        connection.exec("INSERT INTO " + copy + " (" + columns + ") SELECT " + columns + " FROM " + table);
        connection.exec("ALTER TABLE " + table + " RENAME TO " + old);
        connection.exec("ALTER TABLE " + copy + " RENAME TO " + table);
    } catch (const DbError &) {
        connection.exec(QStringLiteral("UNLOCK TABLES"));
        throw;
    }
    connection.exec(QStringLiteral("UNLOCK TABLES"));
}

// The reply patterns, with the seven the shop starts from, unless they are there.
void createReplyPatterns(Connection &connection)
{
    if (!connection.probe(columnProbe("urutan", "polabalasan")))
        runScript(connection, resourceText(QStringLiteral(":/sql/polabalasan.sql")));
}

// The outcome of each order's stored reply, classified once and kept with it.
void addStoredOutcomes(Connection &connection, const ClassifyReplies &classifyReplies)
{
    bool added = false;
    for (const QString &table : kNumbered) {
        if (!connection.probe("SELECT hasil FROM " + table + " LIMIT 1")) {
            connection.exec("ALTER TABLE " + table + " ADD `hasil` varchar(20) NOT NULL DEFAULT \"\" AFTER respond");
            added = true;
        }
    }
    if (added)
        classifyReplies(connection);
}

// Whether an outlet's create command went out. An older database cannot tell
// for an outlet without a reply: it counts as never sent.
void addOutletSentMark(Connection &connection)
{
    runSteps(connection,
        {{columnProbe("terkirim", "rs"),
            QStringLiteral("ALTER TABLE rs ADD `terkirim` tinyint NOT NULL DEFAULT 0 INVISIBLE AFTER respond")}});
}

// The day summary's rows spread over slots (see ringkasan in schema.sql); the
// rows an older version kept are slot 0.
void spreadDaySummary(Connection &connection)
{
    runSteps(connection,
        {{columnProbe("slot", "ringkasan"),
            QStringLiteral("ALTER TABLE ringkasan ADD `slot` tinyint unsigned NOT NULL DEFAULT 0 AFTER kode, DROP "
                           "PRIMARY KEY, ADD PRIMARY KEY (`tanggal`,`jenis`,`kode`,`slot`)")}});
}

// The receipt columns of `setting`.
void addReceiptColumns(Connection &connection)
{
    // jumlahprint is added after flag last, so it ends up before ukuranfont.
    runSteps(connection,
        {
            {columnProbe("ukuranfont", "setting"),
                QStringLiteral("ALTER TABLE setting ADD `ukuranfont` INT NOT NULL DEFAULT 10 AFTER flag")},
            {columnProbe("jumlahprint", "setting"),
                QStringLiteral("ALTER TABLE setting ADD `jumlahprint` INT NOT NULL DEFAULT 1 AFTER flag")},
        });
}

// The steps of the upgrade, in the order they run. A database records in
// kalawa_skema the number of the last one it has done (counted from 1), so
// each runs once; each also probes what it adds, so that a database of a
// version before kalawa_skema runs them all and ends recorded. A new step
// goes at the end, as one more line.
QList<std::function<void()>> upgradeSteps(Connection &c, const ClassifyReplies &classifyReplies)
{
    return {
        [&] { runSteps(c, earlierTablesAndColumns()); }, [&] { upgradeStaffTables(c); }, [&] { addOutletEndIndex(c); },
        [&] { createLaterTables(c); }, [&] { createReplyPatterns(c); }, [&] { addReceiptColumns(c); },
        [&] { addStoredOutcomes(c, classifyReplies); }, [&] { addOutletSentMark(c); }, [&] { spreadDaySummary(c); },
        [&] { addChipBalance(c); },
        [&] { createMissingTable(c, QStringLiteral("kiriman")); }, // see ledger/commandqueue.h
    };
}

constexpr int kNoSuchTable = 1146; // ER_NO_SUCH_TABLE

// The number of the last step the database has done; nullopt when it keeps
// no number (a version before kalawa_skema).
std::optional<int> recordedVersion(Connection &connection)
{
    try {
        return connection.select(QStringLiteral("SELECT MAX(versi) FROM kalawa_skema"), Retry::Yes).value(0, 0).toInt();
    } catch (const DbError &error) {
        if (error.code() != kNoSuchTable)
            throw;
        return std::nullopt;
    }
}

// One row, whatever two workstations upgrading at once left.
void recordVersion(Connection &connection, int version)
{
    connection.transaction([&] {
        connection.exec("DELETE FROM kalawa_skema WHERE versi<" + sql::integer(version));
        connection.exec("INSERT IGNORE INTO kalawa_skema (versi) VALUES (" + sql::integer(version) + ")");
    });
}

} // namespace

void upgradeAtLogin(Connection &connection, const ClassifyReplies &classifyReplies)
{
    const QList<std::function<void()>> steps = upgradeSteps(connection, classifyReplies);
    std::optional<int> done = recordedVersion(connection);
    if (!done) {
        // Without `setting` this is no Kalawa database, and the login ends here.
        connection.select(QStringLiteral("SELECT * FROM setting LIMIT 1"), Retry::Yes);
        createMissingTable(connection, QStringLiteral("kalawa_skema"));
        done = 0;
    }
    for (int step = *done; step < steps.size(); ++step) {
        steps.at(step)();
        recordVersion(connection, step + 1);
    }
}

bool schemaUpToDate(Connection &connection)
{
    return recordedVersion(connection).value_or(0) >= upgradeSteps(connection, {}).size();
}

QList<PendingConversion> pendingConversions(Connection &connection)
{
    QList<PendingConversion> pending;
    for (const Rewrite &rewrite : rewrites(connection))
        pending << rewrite.pending;
    return pending;
}

bool PendingConversion::big() const
{
    return rows >= kQuietRows;
}

QString PendingConversion::question() const
{
    return QStringLiteral(
        "Tabel %1 (%2 baris) diubah ke InnoDB, sekitar %3 detik; workstation lain menunggu. Lanjutkan?")
        .arg(table, QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(rows), QString::number(seconds));
}

TableConversion convertTable(Connection &connection, const QString &table)
{
    // The table's row in kalawa_konversi, in a transaction of its own before
    // anything is rewritten: two workstations, through one server or two
    // nodes of a cluster, cannot both write it (one is rejected and then
    // finds it). A row left by a rewrite that never ended is taken over
    // after an hour.
    const QString name = sql::text(table);
    bool taken = false;
    connection.transaction([&] {
        const ResultSet held = connection.select(
            "SELECT mulai>NOW()-INTERVAL 1 HOUR FROM kalawa_konversi WHERE tabel=" + name + " FOR UPDATE");
        taken = held.isEmpty() || held.value(0, 0).toInt() == 0;
        if (taken)
            connection.exec("REPLACE INTO kalawa_konversi (tabel,mulai) VALUES (" + name + ",NOW())");
    });
    if (!taken)
        return {true, {}};
    const auto release = [&] { connection.exec("DELETE FROM kalawa_konversi WHERE tabel=" + name); };
    TableConversion result;
    try {
        // Another workstation may have done it before this one took the row.
        const QList<Rewrite> found = rewrites(connection, table);
        if (!found.isEmpty()) {
            const Rewrite &rewrite = found.first();
            for (const QString &merge : rewrite.merges)
                connection.exec(merge);
            if (rewrite.engine && onCluster(connection))
                copyAcrossTheCluster(connection, rewrite);
            else
                alterInPlace(connection, rewrite);
            if (!rewrite.keptApart.isEmpty())
                result.notice = QStringLiteral("Tabel %1 tetap tanpa kunci utama: baris ganda yang berbeda untuk %2.")
                                    .arg(table, rewrite.keptApart.join(QLatin1String(", ")));
        }
    } catch (const DbError &) {
        release();
        throw;
    }
    release();
    return result;
}

void runScript(Connection &connection, const QString &script)
{
    QString statement;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || (trimmed.isEmpty() && statement.isEmpty()))
            continue;
        statement += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            connection.exec(statement.trimmed());
            statement.clear();
        }
    }
    if (!statement.trimmed().isEmpty())
        connection.exec(statement.trimmed());
}

void installSchema(Connection &connection, bool demo)
{
    runScript(connection, resourceText(QStringLiteral(":/sql/schema.sql")));
    createReplyPatterns(connection);
    // Up to date: no step of the upgrade has anything to do.
    recordVersion(connection, int(upgradeSteps(connection, {}).size()));
    if (demo)
        installDemoData(connection);
}

void installDemoData(Connection &connection)
{
    runScript(connection, resourceText(QStringLiteral(":/sql/demo.sql")));
}

} // namespace kalawa
