#include "schema.h"

#include "connection.h"
#include "dberror.h"
#include "sql.h"

#include <QFile>

namespace kalawa {

namespace {

// Column pieces shared by the tables the program creates itself.
const QString kTanggal = QStringLiteral("`tanggal` date NOT NULL default \"0000-00-00\",");
const QString kWaktu = QStringLiteral("`waktu` time NOT NULL default \"00:00:00\",");
const QString kOp = QStringLiteral("  `op` varchar(20) NOT NULL default \"\",");
const QString kIdx = QStringLiteral("`idx` int(10) unsigned NOT NULL auto_increment,");
const QString kTail = QStringLiteral(") ENGINE=MyISAM DEFAULT CHARSET=latin1;");

QString createCanvaser()
{
    return QStringLiteral("CREATE TABLE  `canvaser` (") + kTanggal + kWaktu
        + QStringLiteral("  `idcanvaser` varchar(20) NOT NULL default \"\",")
        + QStringLiteral("  `namacanvas` varchar(40) NOT NULL default \"\",")
        + QStringLiteral("  `hpcanvaser` varchar(20) NOT NULL default \"\",") + kOp
        + QStringLiteral("  PRIMARY KEY  (`idcanvaser`)") + kTail;
}

QString createAgenpulsa()
{
    return QStringLiteral("CREATE TABLE  `agenpulsa` (") + kTanggal + kWaktu
        + QStringLiteral("  `idagen` varchar(20) NOT NULL default \"\",")
        + QStringLiteral("  `nama` varchar(40) NOT NULL default \"\",")
        + QStringLiteral("  `hp` varchar(20) NOT NULL default \"\",") + kOp
        + QStringLiteral("  PRIMARY KEY  (`idagen`)") + kTail;
}

// transferdeposit and depositagen differ only in their name and party column.
QString createDepositTable(const QString &table, const QString &partyColumn)
{
    return QStringLiteral("CREATE TABLE  `") + table + QStringLiteral("` (") + kIdx
        + QStringLiteral("  `nota` varchar(20) NOT NULL default \"\",") + kTanggal + kWaktu + QStringLiteral("  `")
        + partyColumn + QStringLiteral("` varchar(20) NOT NULL default \"\",")
        + QStringLiteral("  `nominal` double NOT NULL default 0,")
        + QStringLiteral("  `catatan` char(100) NOT NULL default 0,")
        + QStringLiteral("  `flag` int NOT NULL default 0,")
        + QStringLiteral("  `approval` char(50) NOT NULL default \"\",")
        + QStringLiteral("  `formatsms` char(200) NOT NULL default \"\",")
        + QStringLiteral("  `respond` char(200) NOT NULL default \"\",") + kOp
        + QStringLiteral("  PRIMARY KEY  (`idx`)") + kTail;
}

QString createCarabayar()
{
    return QStringLiteral("CREATE TABLE  `carabayar` (") + kIdx
        + QStringLiteral("  `carabayar` varchar(20) NOT NULL default \"\",")
        + QStringLiteral("  `perlupelunasan` char(10) NOT NULL default \"YA\",")
        + QStringLiteral("  PRIMARY KEY  (`idx`)") + kTail;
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

QList<Step> upgradeSteps()
{
    const auto column = [](const char *table, const char *name, const char *definition) {
        return Step{columnProbe(name, table),
            QStringLiteral("ALTER TABLE %1 ADD `%2` %3")
                .arg(QLatin1String(table), QLatin1String(name), QLatin1String(definition))};
    };
    return {
        column("setting", "namatoko", "CHAR(40) NOT NULL AFTER modalawal"),
        {columnProbe("idcanvaser", "canvaser"), createCanvaser()},
        {columnProbe("idcanvaser", "transferdeposit"),
            createDepositTable(QStringLiteral("transferdeposit"), QStringLiteral("idcanvaser"))},
        {columnProbe("idagen", "agenpulsa"), createAgenpulsa()},
        {columnProbe("idagen", "depositagen"),
            createDepositTable(QStringLiteral("depositagen"), QStringLiteral("idagen"))},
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
        {columnProbe("carabayar", "carabayar"), createCarabayar()},
        column("penjualan", "carabayar", "CHAR(20) NOT NULL DEFAULT \"\" AFTER flag"),
        column("transferdeposit", "carabayar", "CHAR(20) NOT NULL DEFAULT \"\" AFTER flag"),
        column("depositagen", "carabayar", "CHAR(20) NOT NULL DEFAULT \"\" AFTER flag"),
        column("penjualan", "idcanvaser", "CHAR(20) NOT NULL DEFAULT \"\" AFTER totalharga"),
        // A cluster replicates rows by their key; the one row gets a key that no list shows.
        column("setting", "idsetting", "INT UNSIGNED NOT NULL AUTO_INCREMENT INVISIBLE PRIMARY KEY"),
    };
}

void runSteps(Connection &connection, const QList<Step> &steps)
{
    for (const Step &step : steps) {
        if (!connection.probe(step.probe))
            connection.exec(step.statement);
    }
}

// Statements that belong together (a staff account and its rights, an order's
// numbering and lines) run in one transaction, which needs a transactional engine.
void convertToInnoDB(Connection &connection, const QString &table)
{
    const ResultSet engine
        = connection.select("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME="
            + sql::text(table));
    if (!engine.isEmpty() && engine.firstText().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) != 0)
        connection.exec(QStringLiteral("ALTER TABLE `") + table + QStringLiteral("` ENGINE=InnoDB"));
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

// The list tabs search a range of days newest first; an index on date and time
// answers that without reading the whole table. It only saves time, so a server
// that refuses it (a user without the INDEX right, say) does not end the login.
void addSearchIndexes(Connection &connection)
{
    for (const char *table : {"rs", "canvaser", "agenpulsa"}) {
        const QString name = QLatin1String(table);
        if (connection.probe(QStringLiteral("SELECT tanggal FROM %1 FORCE INDEX (tanggal) LIMIT 1").arg(name)))
            continue;
        try {
            connection.exec(QStringLiteral("ALTER TABLE %1 ADD INDEX `tanggal` (`tanggal`,`waktu`)").arg(name));
        } catch (const DbError &) {
            // The searches still work, only slower.
        }
    }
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

// One row per numbered table, written first in every save of it: two saves
// through two nodes of a cluster write the same row, so one of them is
// rejected and runs again after the other; on one server the second waits
// for the first, and only then reads.
void createNotaGuard(Connection &connection)
{
    connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `notaguard` (`tabel` varchar(20) NOT NULL, "
                                   "`dipakai` bigint unsigned NOT NULL DEFAULT 1, PRIMARY KEY (`tabel`)) "
                                   "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
}

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Berkas skema tidak ditemukan: ") + path);
    return QString::fromUtf8(file.readAll());
}

} // namespace

void upgradeAtLogin(Connection &connection)
{
    connection.select(QStringLiteral("SELECT * FROM setting"), Retry::Yes);
    runSteps(connection, upgradeSteps());
    upgradeStaffTables(connection);
    for (const char *table : {"useram", "hakuser", "penjualan", "transferdeposit", "depositagen"})
        convertToInnoDB(connection, QLatin1String(table));
    // Numbering reads the longest nota and the highest of that length at every
    // save; this index answers both without reading the whole table. The
    // column stays out of SELECT * and of every list.
    for (const char *table : {"penjualan", "transferdeposit", "depositagen"}) {
        const QString name = QLatin1String(table);
        runSteps(connection,
            {{QStringLiteral("SELECT notalen FROM %1 LIMIT 1").arg(name),
                QStringLiteral("ALTER TABLE %1 ADD `notalen` TINYINT UNSIGNED AS (LENGTH(nota)) VIRTUAL INVISIBLE, "
                               "ADD INDEX `notalen` (`notalen`,`nota`)")
                    .arg(name)}});
    }
    addOutletEndIndex(connection);
    addSearchIndexes(connection);
    createNotaGuard(connection);
}

void checkAtActivation(Connection &connection)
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
    createNotaGuard(connection);
    if (demo)
        runScript(connection, resourceText(QStringLiteral(":/sql/demo.sql")));
}

} // namespace kalawa
