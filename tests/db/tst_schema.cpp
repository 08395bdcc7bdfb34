#include "db/dberror.h"
#include "db/schema.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

const QStringList kAllTables{"setting", "useram", "hakuser", "penjualan", "rs", "produk", "logtrxsms", "canvaser",
    "agenpulsa", "transferdeposit", "depositagen", "carabayar", "polabalasan", "ringkasan", "notaguard",
    "kalawa_konversi", "kalawa_skema", "saldochip", "kiriman"};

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

// Tables a cluster would not replicate, or not by a key.
QList<QVariantList> tablesWithoutInnoDBKey(Connection &c)
{
    return c
        .select("SELECT TABLE_NAME FROM information_schema.TABLES t WHERE TABLE_SCHEMA=DATABASE() AND "
                "(ENGINE<>\"InnoDB\" OR NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS k "
                "WHERE k.TABLE_SCHEMA=t.TABLE_SCHEMA AND k.TABLE_NAME=t.TABLE_NAME AND "
                "k.CONSTRAINT_TYPE=\"PRIMARY KEY\")) ORDER BY TABLE_NAME")
        .rows();
}

QString engineOf(Connection &c, const QString &table)
{
    return c
        .select("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=\"" + table
            + "\"")
        .firstText();
}

QStringList primaryKey(Connection &c, const QString &table)
{
    const ResultSet key = c.select("SHOW INDEX FROM `" + table + "` WHERE Key_name=\"PRIMARY\"");
    QStringList columns;
    for (const QVariantList &row : key.rows())
        columns << row.at(4).toString();
    return columns;
}

QStringList pendingTables(Connection &c)
{
    QStringList tables;
    for (const PendingConversion &pending : pendingConversions(c))
        tables << pending.table;
    return tables;
}

// What the login of a user with the setting right does, every question answered Yes.
QStringList convertAll(Connection &c)
{
    QStringList notices;
    for (const QString &table : pendingTables(c)) {
        const TableConversion result = convertTable(c, table);
        if (result.busy)
            notices << table + " busy";
        if (!result.notice.isEmpty())
            notices << result.notice;
    }
    return notices;
}

// How many statements work sends to the server.
int statementsOf(Connection &c, const std::function<void()> &work)
{
    const auto questions = [&] { return c.select("SHOW SESSION STATUS LIKE \"Questions\"").value(0, 1).toInt(); };
    const int before = questions();
    work();
    // The second SHOW counts itself.
    return questions() - before - 1;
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
        upgradeAtLogin(c, classifyStoredReplies);
        for (const QString &table : kAllTables)
            QCOMPARE(c.select("SHOW FULL COLUMNS FROM `" + table + "`").rows(), before[table].rows());
        QCOMPARE(c.select("SELECT namatoko FROM setting").firstText(), QString("Toko Pulsa Demo"));
    }

    // A Galera cluster replicates InnoDB rows only, by their primary key.
    void newDatabaseHoldsOnlyInnoDBTablesWithAPrimaryKey()
    {
        TestDatabase db;
        QCOMPARE(tablesWithoutInnoDBKey(db.connection()), QList<QVariantList>{});
        QCOMPARE(pendingConversions(db.connection()).size(), 0);
        QCOMPARE(db.connection()
                     .select("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()")
                     .firstText(),
            QString::number(kAllTables.size()));
    }

    void olderDatabaseEndsWithEveryTableAndColumnInOrder()
    {
        TestDatabase fresh;
        const QMap<QString, QStringList> expected = allColumns(fresh.connection());

        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        upgradeAtLogin(c, classifyStoredReplies);
        // The login itself rewrites no old table: a user with the setting right converts them.
        QCOMPARE(engineOf(c, "penjualan"), QString("MyISAM"));
        QCOMPARE(convertAll(c), QStringList());
        const QMap<QString, QStringList> upgraded = allColumns(c);
        for (const QString &table : kAllTables)
            QCOMPARE(upgraded[table], expected[table]);

        QCOMPARE(expected["setting"],
            (QStringList{"formatorder", "formatcreaters", "formatdep", "formatdepagen", "smscenteragen", "pinagen",
                "headernota", "footernota", "islx", "jumbaris", "namasd", "smscenter", "pin", "dial", "comport",
                "baudrate", "handshake", "tipemodem", "pcmodem", "kodesaldo", "intervalsaldo", "batassaldo",
                "modalawal", "namatoko", "flag", "jumlahprint", "ukuranfont", "idsetting"}));
        QCOMPARE(expected["transferdeposit"],
            (QStringList{"idx", "nota", "tanggal", "waktu", "idcanvaser", "nominal", "catatan", "flag", "carabayar",
                "statusbayar", "approval", "formatsms", "respond", "hasil", "op", "notalen"}));
        QCOMPARE(columnType(c, "transferdeposit", "statusbayar"), QString("char(40)"));
        QCOMPARE(columnType(c, "depositagen", "statusbayar"), QString("char(20)"));
        QCOMPARE(c.select("SELECT ukuranfont, jumlahprint, formatorder FROM setting").rows().value(0),
            (QVariantList{10, 1, "ORDER"}));

        // Staff passwords become hashes.
        QCOMPARE(columnType(c, "useram", "pass"), QString("varchar(255)"));
        QCOMPARE(c.select("SELECT pass FROM useram WHERE userid=\"lama\"").firstText(), QString("kJ8x"));

        QCOMPARE(tablesWithoutInnoDBKey(c), QList<QVariantList>{});
        QCOMPARE(columnsOf(c, "setting").last(), QString("idsetting"));
        QCOMPARE(primaryKey(c, "hakuser"), (QStringList{"userid", "hak"}));
        QCOMPARE(primaryKey(c, "produk"), QStringList{"kodeproduk"});
        QCOMPARE(primaryKey(c, "rs"), QStringList{"msisdn"});
        QCOMPARE(c.select("SELECT formatorder FROM setting").firstText(), QString("ORDER"));

        // The day searches and the worker's queue of today get an index on date and time.
        for (const char *table : {"rs", "canvaser", "agenpulsa"})
            QCOMPARE(searchIndex(c, table), searchIndex(fresh.connection(), table));
        for (const char *table : {"rs", "penjualan"})
            QCOMPARE(searchIndex(c, table), (QList<QVariantList>{{"tanggal", "tanggal"}, {"tanggal", "waktu"}}));
        for (const char *table : {"transferdeposit", "depositagen"})
            QCOMPARE(searchIndex(c, table), searchIndex(fresh.connection(), table));

        // The outlet box's last-digits lookup gets its index on the reversed number.
        QCOMPARE(c.select("SHOW INDEX FROM rs WHERE Key_name=\"msisdnbalik\"").value(0, "Column_name"),
            QVariant("msisdnbalik"));
        c.exec("INSERT INTO rs (msisdn,alamat) VALUES (\"0812345\",\"\")");
        QCOMPARE(c.select("SELECT msisdnbalik FROM rs").firstText(), QString("5432180"));

        // A second login finds nothing more to do.
        upgradeAtLogin(c, classifyStoredReplies);
        QCOMPARE(allColumns(c), allColumns(fresh.connection()));
        QCOMPARE(pendingConversions(c).size(), 0);
        QCOMPARE(c.select("SHOW INDEX FROM rs").rowCount(), 4);
        // The reply patterns are filled once, in their order.
        QCOMPARE(c.select("SELECT GROUP_CONCAT(pola ORDER BY urutan SEPARATOR \"|\") FROM polabalasan").firstText(),
            QString("tidak berhasil|gagal|salah|tidak cukup|ditolak|berhasil|sukses"));
    }

    void pendingConversionsListTheOldTablesWithTheirRows()
    {
        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        upgradeAtLogin(c, classifyStoredReplies);
        c.exec("INSERT INTO penjualan (nota,tanggal) SELECT CONCAT(\"N\",seq),\"2026-03-14\" FROM seq_1_to_12000");
        // The tables the upgrade creates are as a new installation has them.
        QCOMPARE(
            pendingTables(c), (QStringList{"hakuser", "logtrxsms", "penjualan", "produk", "rs", "setting", "useram"}));
        for (const PendingConversion &pending : pendingConversions(c)) {
            if (pending.table == "penjualan") {
                QCOMPARE(pending.rows, qint64(12000));
                QCOMPARE(pending.seconds, 1);
                QVERIFY(pending.big());
            } else {
                QVERIFY2(!pending.big(), qPrintable(pending.table));
            }
        }
        QCOMPARE((PendingConversion{"penjualan", 1000000, 25}.question()),
            QString("Tabel penjualan (1.000.000 baris) diubah ke InnoDB, sekitar 25 detik; workstation lain menunggu. "
                    "Lanjutkan?"));
    }

    void identicalRepeatedRowsBecomeOne()
    {
        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        c.exec("INSERT INTO useram VALUES (\"lama\", \"kJ8x\", \"1\")");
        c.exec("INSERT INTO hakuser VALUES (\"lama\",\"setting\",1),(\"lama\",\"setting\",1),(\"lama\",\"produk\",0)");
        c.exec("INSERT INTO produk VALUES (\"S5\",\"Lima\",\"S\",5500,1),(\"S5\",\"Lima\",\"S\",5500,1)");
        upgradeAtLogin(c, classifyStoredReplies);
        QCOMPARE(convertAll(c), QStringList());
        QCOMPARE(c.select("SELECT userid,pass FROM useram").rows(), (QList<QVariantList>{{"lama", "kJ8x"}}));
        QCOMPARE(c.select("SELECT hak,stat FROM hakuser ORDER BY hak").rows(),
            (QList<QVariantList>{{"produk", 0}, {"setting", 1}}));
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk").firstText(), QString("1"));
        QCOMPARE(tablesWithoutInnoDBKey(c), QList<QVariantList>{});
    }

    // A password that differs only in case, or a right granted once and refused once: no row may go.
    void differingRepeatedRowsKeepTheTableWithoutItsKey()
    {
        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        c.exec("INSERT INTO useram VALUES (\"lama\", \"KJ8X\", \"1\"),(\"sari\",\"s\",\"0\")");
        c.exec("INSERT INTO hakuser VALUES (\"budi\",\"setting\",1),(\"budi\",\"setting\",0),(\"sari\",\"setting\",1)");
        upgradeAtLogin(c, classifyStoredReplies);
        QCOMPARE(convertAll(c),
            (QStringList{"Tabel hakuser tetap tanpa kunci utama: baris ganda yang berbeda untuk budi.",
                "Tabel useram tetap tanpa kunci utama: baris ganda yang berbeda untuk lama."}));
        QCOMPARE(c.select("SELECT BINARY pass FROM useram WHERE userid=\"lama\" ORDER BY 1").rowCount(), 2);
        QCOMPARE(c.select("SELECT COUNT(*) FROM hakuser").firstText(), QString("3"));
        // Still InnoDB, so a cluster replicates them; nothing is asked again.
        QCOMPARE(tablesWithoutInnoDBKey(c), (QList<QVariantList>{{"hakuser"}, {"useram"}}));
        QCOMPARE(engineOf(c, "useram"), QString("InnoDB"));
        QCOMPARE(pendingConversions(c).size(), 0);
    }

    void aTableAnotherWorkstationConvertsIsLeftToIt()
    {
        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        upgradeAtLogin(c, classifyStoredReplies);
        Connection other("other");
        other.setSettings(db.settings());
        QVERIFY(other.open());
        // Another workstation took the table's row a minute ago.
        other.exec("INSERT INTO kalawa_konversi (tabel,mulai) VALUES (\"penjualan\",NOW()-INTERVAL 1 MINUTE)");
        QVERIFY(convertTable(c, "penjualan").busy);
        QCOMPARE(engineOf(c, "penjualan"), QString("MyISAM"));
        // The other one finished it meanwhile: after its row is gone nothing is left to do.
        other.exec("ALTER TABLE penjualan ENGINE=InnoDB, ADD INDEX `tanggal` (`tanggal`,`waktu`), ADD `notalen` "
                   "TINYINT UNSIGNED AS (LENGTH(nota)) VIRTUAL INVISIBLE, ADD INDEX `notalen` (`notalen`,`nota`), ADD "
                   "`kelashasil` TINYINT AS (0) VIRTUAL INVISIBLE, ADD INDEX `tanggalhasil` (`tanggal`,`kelashasil`)");
        other.exec("DELETE FROM kalawa_konversi");
        QVERIFY(!pendingTables(c).contains("penjualan"));
        const TableConversion again = convertTable(c, "penjualan");
        QVERIFY(!again.busy);
        QCOMPARE(c.select("SHOW INDEX FROM penjualan WHERE Key_name=\"tanggal\"").rowCount(), 2);
        // The row goes with the conversion, so the next one can take it; a row
        // left by a workstation that never finished is taken over after an hour.
        QCOMPARE(c.select("SELECT COUNT(*) FROM kalawa_konversi").firstText(), QString("0"));
        other.exec("INSERT INTO kalawa_konversi (tabel,mulai) VALUES (\"produk\",NOW()-INTERVAL 2 HOUR)");
        QVERIFY(!convertTable(c, "produk").busy);
        QCOMPARE(engineOf(c, "produk"), QString("InnoDB"));
        QCOMPARE(c.select("SELECT COUNT(*) FROM kalawa_konversi").firstText(), QString("0"));
    }

    void eachTableIsProbedOnItsOwn()
    {
        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        // penjualan is already current, transferdeposit and depositagen do not exist yet.
        c.exec("ALTER TABLE penjualan ADD `statusbayar` CHAR(20) NOT NULL DEFAULT \"BELUM BAYAR\" AFTER flag");
        c.exec("ALTER TABLE penjualan ADD `carabayar` CHAR(20) NOT NULL DEFAULT \"\" AFTER flag");
        // jumlahprint is added even when ukuranfont is already there.
        c.exec("ALTER TABLE setting ADD `ukuranfont` INT NOT NULL DEFAULT 10 AFTER flag");
        upgradeAtLogin(c, classifyStoredReplies);
        for (const char *table : {"transferdeposit", "depositagen"}) {
            const QStringList columns = columnsOf(c, table);
            QVERIFY2(columns.contains("statusbayar") && columns.contains("carabayar"), table);
            QCOMPARE(columns.indexOf("carabayar"), columns.indexOf("flag") + 1);
        }
        QCOMPARE(columnsOf(c, "setting").mid(columnsOf(c, "setting").indexOf("flag")),
            (QStringList{"flag", "jumlahprint", "ukuranfont"}));
    }

    // The database keeps the number of the upgrade's last step: an up-to-date
    // one is read once at login, an older one runs only the steps after its
    // number, and a database of a version before the number gets it.
    void eachStepRunsOnceAndIsRecorded()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const int latest = c.select("SELECT MAX(versi) FROM kalawa_skema").value(0, 0).toInt();
        QVERIFY(latest >= 7);
        QCOMPARE(statementsOf(c, [&] { upgradeAtLogin(c, classifyStoredReplies); }), 1);

        // One step behind: only the last step runs; what an earlier one adds
        // (the receipt columns) stays missing, since that step is recorded as done.
        c.exec("UPDATE kalawa_skema SET versi=" + sql::integer(latest - 1));
        c.exec("ALTER TABLE setting DROP ukuranfont");
        upgradeAtLogin(c, classifyStoredReplies);
        QVERIFY(!columnsOf(c, "setting").contains("ukuranfont"));
        QCOMPARE(c.select("SELECT versi FROM kalawa_skema").rows(), (QList<QVariantList>{{latest}}));

        // Without the table (a version before it): every step probes what it
        // adds, the missing column comes, and the number is recorded.
        c.exec("DROP TABLE kalawa_skema");
        upgradeAtLogin(c, classifyStoredReplies);
        QVERIFY(columnsOf(c, "setting").contains("ukuranfont"));
        QCOMPARE(c.select("SELECT versi FROM kalawa_skema").rows(), (QList<QVariantList>{{latest}}));
        QCOMPARE(statementsOf(c, [&] { upgradeAtLogin(c, classifyStoredReplies); }), 1);
    }

    // The stored outcome of an older database's replies is filled at its upgrade.
    void olderRepliesGetTheirStoredOutcome()
    {
        TestDatabase db(false);
        Connection &c = db.connection();
        createOlderDatabase(c);
        c.exec("INSERT INTO penjualan (nota,flag,approval,respond) VALUES (\"1\",1,\"a|b\",\"Transaksi berhasil\"),"
               "(\"2\",1,\"a|b\",\"saldo tidak cukup\"),(\"3\",1,\"a|b\",\"diproses\"),(\"4\",0,\"\",\"\")");
        upgradeAtLogin(c, classifyStoredReplies);
        QCOMPARE(c.select("SELECT hasil FROM penjualan ORDER BY nota").rows(),
            (QList<QVariantList>{{"SUKSES"}, {"GAGAL"}, {"TIDAK DIKENAL"}, {""}}));
    }

    // The day summary an older version kept, a row per day and kind, becomes
    // slot 0 of the rows spread over slots.
    void anOlderDaySummaryIsSpreadOverSlots()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("ALTER TABLE ringkasan DROP PRIMARY KEY, DROP slot, ADD PRIMARY KEY (tanggal,jenis,kode)");
        c.exec("INSERT INTO ringkasan (tanggal,jenis,kode,baris) VALUES (\"2026-03-14\",\"H\",\"\",3)");
        c.exec("DROP TABLE kalawa_skema");
        upgradeAtLogin(c, classifyStoredReplies);
        QCOMPARE(primaryKey(c, "ringkasan"), (QStringList{"tanggal", "jenis", "kode", "slot"}));
        QCOMPARE(c.select("SELECT slot,baris FROM ringkasan").rows(), (QList<QVariantList>{{0, 3}}));
    }

    void missingSettingEndsTheLogin()
    {
        TestDatabase db(false);
        QVERIFY_THROWS_EXCEPTION(DbError, upgradeAtLogin(db.connection(), classifyStoredReplies));
        QVERIFY(!db.connection().probe("SELECT 1 FROM canvaser"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
