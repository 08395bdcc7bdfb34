#include "db/dberror.h"
#include "db/schema.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

const QStringList kAllTables{"setting", "useram", "hakuser", "penjualan", "rs", "produk", "logtrxsms", "canvaser",
    "agenpulsa", "transferdeposit", "depositagen", "carabayar"};

// A database as an older version left it: only the tables the program never
// creates, and `setting` and `penjualan` without any column added later.
void createOlderDatabase(Connection &c)
{
    runScript(c,
        "CREATE TABLE setting (formatorder varchar(40) NOT NULL default \"\", formatcreaters varchar(40) NOT NULL "
        "default \"\",\n"
        "  namasd varchar(40) NOT NULL default \"\", smscenter varchar(20) NOT NULL default \"\", pin varchar(20) NOT "
        "NULL default \"\",\n"
        "  dial varchar(40) NOT NULL default \"\", comport varchar(20) NOT NULL default \"\", baudrate varchar(20) NOT "
        "NULL default \"\",\n"
        "  handshake varchar(20) NOT NULL default \"\", tipemodem varchar(20) NOT NULL default \"\", pcmodem "
        "varchar(20) NOT NULL default \"\",\n"
        "  modalawal double NOT NULL default 0, flag int NOT NULL default 0) ENGINE=MyISAM;\n"
        "INSERT INTO setting (formatorder, smscenter) VALUES (\"ORDER\", \"0811\");\n"
        "CREATE TABLE useram (userid varchar(20) NOT NULL, pass varchar(40) NOT NULL, isadmin char(1) NOT NULL) "
        "ENGINE=MyISAM;\n"
        "INSERT INTO useram VALUES (\"lama\", \"kJ8x\", \"1\");\n"
        "CREATE TABLE hakuser (userid varchar(20) NOT NULL, hak varchar(20) NOT NULL, stat int NOT NULL) "
        "ENGINE=MyISAM;\n"
        "CREATE TABLE penjualan (idx int unsigned NOT NULL auto_increment, tanggal date NOT NULL default "
        "\"0000-00-00\",\n"
        "  waktu time NOT NULL default \"00:00:00\", nota varchar(20) NOT NULL default \"\", msisdnrs varchar(20) NOT "
        "NULL default \"\",\n"
        "  kodeproduk varchar(20) NOT NULL default \"\", qty double NOT NULL default 0, harga double NOT NULL default "
        "0,\n"
        "  totalharga double NOT NULL default 0, grandtotal double NOT NULL default 0, userid varchar(20) NOT NULL "
        "default \"\",\n"
        "  catatan char(100) NOT NULL default \"\", flag int NOT NULL default 0, approval char(50) NOT NULL default "
        "\"\",\n"
        "  formatsms char(200) NOT NULL default \"\", respond char(200) NOT NULL default \"\", PRIMARY KEY (idx)) "
        "ENGINE=MyISAM;\n"
        "CREATE TABLE rs (msisdn varchar(20) NOT NULL, namars varchar(40) NOT NULL, namasd varchar(40) NOT NULL,\n"
        "  keterangan char(100) NOT NULL, flag int NOT NULL, alamat text NOT NULL, kecamatan varchar(40) NOT NULL,\n"
        "  kabupaten varchar(40) NOT NULL, notelp varchar(20) NOT NULL, respond char(200) NOT NULL, tanggal date NOT "
        "NULL,\n"
        "  waktu time NOT NULL, op varchar(20) NOT NULL) ENGINE=MyISAM;\n"
        "CREATE TABLE produk (kodeproduk varchar(20) NOT NULL, namaproduk varchar(40) NOT NULL, kategori varchar(40) "
        "NOT NULL,\n"
        "  harga double NOT NULL, urut int NOT NULL) ENGINE=MyISAM;\n"
        "CREATE TABLE logtrxsms (idlog int unsigned NOT NULL auto_increment, tanggal date NOT NULL, waktu time NOT "
        "NULL,\n"
        "  portmodem varchar(20) NOT NULL, pengirim varchar(40) NOT NULL, isipesan text NOT NULL, statuslog int NOT "
        "NULL,\n"
        "  PRIMARY KEY (idlog)) ENGINE=MyISAM;\n");
}

QMap<QString, QStringList> allColumns(Connection &c)
{
    QMap<QString, QStringList> columns;
    for (const QString &table : kAllTables)
        columns[table] = columnsOf(c, table);
    return columns;
}

QString columnType(Connection &c, const QString &table, const QString &column)
{
    return c.select(QStringLiteral("SHOW COLUMNS FROM `%1` LIKE \"%2\"").arg(table, column))
        .value(0, "Type")
        .toString();
}

// Name and column of each part of the index on the date, in order.
QList<QVariantList> searchIndex(Connection &c, const QString &table)
{
    QList<QVariantList> parts;
    const ResultSet index = c.select("SHOW INDEX FROM `" + table + "` WHERE Key_name=\"tanggal\"");
    for (const QVariantList &row : index.rows())
        parts << QVariantList{row.at(2), row.at(4)};
    return parts;
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void completeDatabaseIsLeftAsItIs()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        QMap<QString, ResultSet> before;
        for (const QString &table : kAllTables)
            before[table] = c.select("SHOW FULL COLUMNS FROM `" + table + "`");
        upgradeAtLogin(c);
        checkAtActivation(c);
        for (const QString &table : kAllTables)
            QCOMPARE(c.select("SHOW FULL COLUMNS FROM `" + table + "`").rows(), before[table].rows());
        QCOMPARE(c.select("SELECT namatoko FROM setting").firstText(), QString("Toko Pulsa Demo"));
    }

    // A Galera cluster replicates InnoDB rows only, by their primary key.
    void newDatabaseHoldsOnlyInnoDBTablesWithAPrimaryKey()
    {
        TestDatabase db;
        QCOMPARE(db.connection()
                     .select("SELECT TABLE_NAME FROM information_schema.TABLES t WHERE TABLE_SCHEMA=DATABASE() AND "
                             "(ENGINE<>\"InnoDB\" OR NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS k "
                             "WHERE k.TABLE_SCHEMA=t.TABLE_SCHEMA AND k.TABLE_NAME=t.TABLE_NAME AND "
                             "k.CONSTRAINT_TYPE=\"PRIMARY KEY\"))")
                     .rows(),
            QList<QVariantList>{});
        QCOMPARE(db.connection()
                     .select("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()")
                     .firstText(),
            QString::number(kAllTables.size() + 1));
    }

    void olderDatabaseEndsWithEveryTableAndColumnInOrder()
    {
        TestDatabase fresh;
        const QMap<QString, QStringList> expected = allColumns(fresh.connection());

        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        upgradeAtLogin(c);
        checkAtActivation(c);
        const QMap<QString, QStringList> upgraded = allColumns(c);
        for (const QString &table : kAllTables)
            QCOMPARE(upgraded[table], expected[table]);

        QCOMPARE(expected["setting"],
            (QStringList{"formatorder", "formatcreaters", "formatdep", "formatdepagen", "smscenteragen", "pinagen",
                "headernota", "footernota", "islx", "jumbaris", "namasd", "smscenter", "pin", "dial", "comport",
                "baudrate", "handshake", "tipemodem", "pcmodem", "modalawal", "namatoko", "flag", "jumlahprint",
                "ukuranfont", "idsetting"}));
        QCOMPARE(expected["transferdeposit"],
            (QStringList{"idx", "nota", "tanggal", "waktu", "idcanvaser", "nominal", "catatan", "flag", "carabayar",
                "statusbayar", "approval", "formatsms", "respond", "op", "notalen"}));
        QCOMPARE(columnType(c, "transferdeposit", "statusbayar"), QString("char(40)"));
        QCOMPARE(columnType(c, "depositagen", "statusbayar"), QString("char(20)"));
        QCOMPARE(c.select("SELECT ukuranfont, jumlahprint, formatorder FROM setting").rows().value(0),
            (QVariantList{10, 1, "ORDER"}));

        // Staff passwords become hashes; a staff save and an order save are transactions.
        QCOMPARE(columnType(c, "useram", "pass"), QString("varchar(255)"));
        QCOMPARE(c.select("SELECT pass FROM useram WHERE userid=\"lama\"").firstText(), QString("kJ8x"));
        QCOMPARE(
            c.select("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME "
                     "IN (\"useram\",\"hakuser\",\"penjualan\",\"transferdeposit\",\"depositagen\") GROUP BY ENGINE")
                .rows(),
            (QList<QVariantList>{{"InnoDB"}}));

        // The lists' day searches get the index a new installation has.
        for (const char *table : {"rs", "canvaser", "agenpulsa"})
            QCOMPARE(searchIndex(c, table), searchIndex(fresh.connection(), table));
        QCOMPARE(searchIndex(c, "rs"), (QList<QVariantList>{{"tanggal", "tanggal"}, {"tanggal", "waktu"}}));
        // The outlet box's last-digits lookup gets its index on the reversed number.
        QCOMPARE(c.select("SHOW INDEX FROM rs WHERE Key_name=\"msisdnbalik\"").value(0, "Column_name"),
            QVariant("msisdnbalik"));
        c.exec("INSERT INTO rs (msisdn,alamat) VALUES (\"0812345\",\"\")");
        QCOMPARE(c.select("SELECT msisdnbalik FROM rs").firstText(), QString("5432180"));

        // A second login finds nothing more to do.
        upgradeAtLogin(c);
        QCOMPARE(allColumns(c), upgraded);
        QCOMPARE(c.select("SHOW INDEX FROM rs").rowCount(), 3);
    }

    // The index only saves time: a table it cannot go on does not end the login.
    void searchIndexNeverEndsTheLogin()
    {
        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        c.exec("DROP TABLE rs");
        upgradeAtLogin(c);
        QCOMPARE(searchIndex(c, "canvaser").size(), 2);
    }

    void eachTableIsProbedOnItsOwn()
    {
        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        // penjualan is already current, transferdeposit and depositagen do not exist yet.
        c.exec("ALTER TABLE penjualan ADD `statusbayar` CHAR(20) NOT NULL DEFAULT \"BELUM BAYAR\" AFTER flag");
        c.exec("ALTER TABLE penjualan ADD `carabayar` CHAR(20) NOT NULL DEFAULT \"\" AFTER flag");
        upgradeAtLogin(c);
        for (const char *table : {"transferdeposit", "depositagen"}) {
            const QStringList columns = columnsOf(c, table);
            QVERIFY2(columns.contains("statusbayar") && columns.contains("carabayar"), table);
            QCOMPARE(columns.indexOf("carabayar"), columns.indexOf("flag") + 1);
        }

        // jumlahprint is added even when ukuranfont is already there.
        c.exec("ALTER TABLE setting ADD `ukuranfont` INT NOT NULL DEFAULT 10 AFTER flag");
        checkAtActivation(c);
        QCOMPARE(columnsOf(c, "setting").mid(columnsOf(c, "setting").indexOf("flag")),
            (QStringList{"flag", "jumlahprint", "ukuranfont", "idsetting"}));
    }

    void missingSettingEndsTheLogin()
    {
        TestDatabase db(false);
        QVERIFY_THROWS_EXCEPTION(DbError, upgradeAtLogin(db.connection()));
        QVERIFY(!db.connection().probe("SELECT 1 FROM canvaser"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
