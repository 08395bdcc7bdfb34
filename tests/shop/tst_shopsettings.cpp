/*
 * Tests loading and saving the shop's settings row through loadShopSettings and saveShopSettings,
 * each test on a database of its own. typed() fills every field the way a user might type it, and
 * the tests check what a save trims, what it keeps as typed, how the stored printer flag reads
 * back and which inputs it refuses. A refusal is checked by its message and by a table checksum
 * taken before and after, so a refused save must leave the row as it was.
 */
#include "db/dberror.h"
#include "shop/shopsettings.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Several values carry surrounding blanks or a tab, a quote, a backslash or line breaks; the round
// trip in saveStoresWhatWasTyped shows which fields come back trimmed and which byte for byte.
ShopSettings typed()
{
    ShopSettings s;
    s.formatorder = " ORDER ";
    s.formatcreaters = "REG";
    s.formatdep = "DEP\"1";
    s.namasd = "SD 'Satu'";
    s.smscenter = "0811 ";
    s.pin = "12\\34";
    s.formatdepagen = "  DEPAGEN ";
    s.smscenteragen = " 0812 ";
    s.pinagen = "\t5678 ";
    // namatoko is a CHAR column: the server drops trailing blanks there.
    s.namatoko = " Toko";
    s.headernota = "TOKO\r\nJl. Satu\r\n";
    s.footernota = "Terima kasih";
    // A negative whole number, which the whole-number check must accept.
    s.ukuranfont = "-2";
    s.jumlahprint = " 2";
    s.jumbaris = "30";
    s.islx = true;
    s.kodesaldo = " *776# ";
    s.intervalsaldo = "30";
    // Read back by balanceThreshold() as 500000.0.
    s.batassaldo = "500000";
    return s;
}

// CHECKSUM TABLE answers one row of table name and checksum; column 1 is the checksum, which
// changes when any stored value does.
QString settingRow(Connection &c)
{
    return c.select("CHECKSUM TABLE setting").value(0, 1).toString();
}

} // namespace

class TestShopSettings : public QObject
{
    Q_OBJECT
private slots:
    void loadReadsTheRow()
    {
        // With demo data, so the row holds the demo values compared below.
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const ShopSettings s = loadShopSettings(c);
        QCOMPARE(s.formatorder, QString("ORDER"));
        QCOMPARE(s.formatcreaters, QString("REG"));
        QCOMPARE(s.formatdep, QString("DEP"));
        QCOMPARE(s.formatdepagen, QString("DEPAGEN"));
        QCOMPARE(s.namasd, QString("SD KALAWA"));
        QCOMPARE(s.smscenter, QString("0811000111"));
        QCOMPARE(s.pin, QString("1234"));
        QCOMPARE(s.pinagen, QString("5678"));
        QCOMPARE(s.smscenteragen, QString("0811000222"));
        QCOMPARE(s.namatoko, QString("Toko Pulsa Demo"));

        // Without a row every value is empty text, and the printer values stay empty.
        c.exec("DELETE FROM setting");
        QCOMPARE(loadShopSettings(c).formatorder, QString());
        QCOMPARE(loadShopSettings(c).namatoko, QString());
        // The whole struct equals a default one, so islx is false too.
        QCOMPARE(loadShopSettings(c), ShopSettings());
        // A save then changes nothing and does not fail.
        saveShopSettings(c, typed());
        // The save only updates: with no row it inserts none, and the count stays 0.
        QCOMPARE(c.select("SELECT COUNT(*) FROM setting").firstText(), QString("0"));
    }

    void saveStoresWhatWasTyped()
    {
        // Schema without demo data; the save below must still find a row, since an empty table
        // gets nothing inserted.
        TestDatabase db;
        Connection &c = db.connection();
        saveShopSettings(c, typed());
        // Only these six fields differ from what was typed; formatorder, smscenter and namatoko
        // keep their blanks, and the quote, backslash and line breaks are stored unchanged.
        ShopSettings expected = typed();
        expected.formatdepagen = "DEPAGEN";
        expected.smscenteragen = "0812";
        expected.pinagen = "5678";
        expected.ukuranfont = "-2";
        expected.jumlahprint = "2";
        expected.kodesaldo = "*776#";
        QCOMPARE(loadShopSettings(c), expected);
        QCOMPARE(loadShopSettings(c).balanceThreshold(), 500000.0);
        // The flag is stored as 1 or 0, as the cleared save below shows.
        QCOMPARE(c.select("SELECT islx FROM setting").firstText(), QString("1"));

        ShopSettings clear = typed();
        clear.islx = false;
        saveShopSettings(c, clear);
        QCOMPARE(c.select("SELECT islx FROM setting").firstText(), QString("0"));
    }

    // Only a stored 1 reads as ticked; 0, 2 and -1 all read as unticked.
    void printerLxOnlyForOne_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("1") << 1 << true;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("2") << 2 << false;
        QTest::newRow("-1") << -1 << false;
    }
    void printerLxOnlyForOne()
    {
        QFETCH(int, stored);
        QFETCH(bool, ticked);
        TestDatabase db;
        // Writes the integer straight into the column, past saveShopSettings.
        db.connection().exec(QString("UPDATE setting SET islx=%1").arg(stored));
        QCOMPARE(loadShopSettings(db.connection()).islx, ticked);
    }

    // Each row names the field by the label its error message uses; no value is a plain whole
    // number: empty, a decimal comma, a trailing comma, a further assignment after a comma, dot
    // grouping.
    void numbersMustBeWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("font empty") << "Ukuran Font"
                                    << "";
        QTest::newRow("copies with comma") << "Jumlah Print Nota"
                                           << "1,5";
        QTest::newRow("lines with comma") << "Jumlah Baris"
                                          << "30,";
        QTest::newRow("statement in a number") << "Jumlah Baris"
                                               << "1,pin=0";
        QTest::newRow("balance interval empty") << "Interval Cek Saldo"
                                                << "";
        QTest::newRow("balance threshold grouped") << "Batas Saldo"
                                                   << "500.000";
    }
    void numbersMustBeWhole()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const QString before = settingRow(c);
        ShopSettings s = typed();
        // Any other label falls through to jumbaris.
        if (field == "Ukuran Font")
            s.ukuranfont = value;
        else if (field == "Jumlah Print Nota")
            s.jumlahprint = value;
        else if (field == "Interval Cek Saldo")
            s.intervalsaldo = value;
        else if (field == "Batas Saldo")
            s.batassaldo = value;
        else
            s.jumbaris = value;
        try {
            // The save must throw; reaching QFAIL means it stored the value.
            saveShopSettings(c, s);
            QFAIL("saved");
        } catch (const DbError &error) {
            // Message form: label, " harus bilangan bulat: ", then the value in double quotes.
            QCOMPARE(error.text(), field + " harus bilangan bulat: \"" + value + "\"");
        }
        // An unchanged checksum proves nothing was written before the refusal.
        QCOMPARE(settingRow(c), before);
    }

    void textsTheColumnsCannotHold_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // empty: saved
        enum { Toko, CenterAgen, Footer };
        // 41 characters against a limit of 40.
        QTest::newRow("shop name one too long")
            << int(Toko) << QString(41, 't')
            << "Isian \"Nama Toko\" terlalu panjang: 41 karakter, paling banyak 40 karakter. Data tidak disimpan.";
        // 2 blanks, 20 digits and 1 blank make 23 characters, 20 once trimmed, so the length check
        // counts the trimmed text and the save goes through.
        QTest::newRow("credit server number fits once trimmed")
            << int(CenterAgen) << "  " + QString(20, '8') + " " << QString();
        QTest::newRow("credit server number too long")
            << int(CenterAgen) << QString(21, '8')
            << "Isian \"SMS Center (Format SMS ke Server Pulsa)\" terlalu panjang: 21 karakter, paling banyak 20 "
               "karakter. Data tidak disimpan.";
        // The emoji is outside latin1, the character set the table is converted to below.
        QTest::newRow("emoji in the footer") << int(Footer) << QString::fromUtf8("Terima kasih \xF0\x9F\x98\x80")
                                             << QString::fromUtf8("Isian \"Footer Nota\" memuat karakter yang tidak "
                                                                  "dapat disimpan: \xF0\x9F\x98\x80. Data tidak "
                                                                  "disimpan.");
    }
    void textsTheColumnsCannotHold()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // An upgraded database keeps its settings in latin1.
        c.exec("ALTER TABLE setting CONVERT TO CHARACTER SET latin1");
        const QString before = settingRow(c);
        ShopSettings s = typed();
        // 0, 1 and anything else pick the fields in the order of the enum above.
        QString &target = field == 0 ? s.namatoko : field == 1 ? s.smscenteragen : s.footernota;
        target = value;
        try {
            saveShopSettings(c, s);
            // Reaching this line means the save did not throw, which only the row with an empty
            // refusal allows.
            QVERIFY2(refusal.isEmpty(), "saved");
            // Read back trimmed: for the fitting row the 20 digits, for the others typed()'s "
            // 0812 " as "0812".
            QCOMPARE(loadShopSettings(c).smscenteragen, s.smscenteragen.trimmed());
        } catch (const InputError &error) {
            QCOMPARE(error.message(), refusal);
            QCOMPARE(settingRow(c), before);
        }
    }
};

QTEST_GUILESS_MAIN(TestShopSettings)
#include "tst_shopsettings.moc"
