/*
 * Tests checkFields, which compares values with a table's column definitions before a save. It
 * throws InputError with a user message naming the field's label when a value is too long or holds
 * characters the column cannot store. It throws DbError when the table or column is unknown, or
 * when the column is not a text column. One TestDatabase is created in initTestCase, shared by all
 * slots and dropped in cleanupTestCase; it holds two tables with different character sets. Each
 * accepted value is then written and read back to show it is stored unchanged.
 */
#include "db/columns.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "support/testdatabase.h"

#include <QtTest>

#include <memory>

using namespace kalawa;
using namespace kalawa::test;

class TestColumns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(false);
        Connection &c = m_db->connection();
        // latin1 as the upgrade creates its tables; utf8mb4 as a new installation.
        c.exec("CREATE TABLE lama (nama varchar(10) NOT NULL DEFAULT \"\", kode char(5) NOT NULL DEFAULT \"\", "
               "jumlah int NOT NULL DEFAULT 0) CHARSET=latin1");
        // In baru the table is utf8mb4, but sempit is utf8mb3 and catatan is tinytext, whose limit
        // is counted in bytes rather than characters.
        c.exec("CREATE TABLE baru (nama varchar(10) NOT NULL DEFAULT \"\", catatan tinytext NOT NULL, "
               "sempit varchar(10) CHARACTER SET utf8mb3 NOT NULL DEFAULT \"\") CHARSET=utf8mb4");
    }
    void cleanupTestCase() { m_db.reset(); }

    void checkBeforeSave_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // empty: accepted

        // One emoji: a single character made of two UTF-16 units.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("exactly the length") << "lama"
                                            << "nama" << QString(10, 'a') << QString();
        // The message counts characters and names the label passed as the third item ("Nama"), not
        // the column.
        QTest::newRow("one character too many")
            << "lama"
            << "nama" << QString(11, 'a')
            << "Isian \"Nama\" terlalu panjang: 11 karakter, paling banyak 10 karakter. Data tidak disimpan.";
        QTest::newRow("char column") << "lama"
                                     << "kode"
                                     << "ABCDEF"
                                     << "Isian \"Nama\" terlalu panjang: 6 karakter, paling banyak 5 karakter. Data "
                                        "tidak disimpan.";
        QTest::newRow("quotes and backslashes come back as typed") << "lama"
                                                                   << "nama"
                                                                   << "a\"b\\c'd\r\n"
                                                                   << QString();
        // The € sign is accepted in the latin1 column alongside the Latin-1 letters.
        QTest::newRow("Latin-1 and Windows-1252 letters in latin1") << "lama"
                                                                    << "nama" << QString::fromUtf8("Dé€ü") << QString();
        QTest::newRow("emoji in latin1") << "lama"
                                         << "nama"
                                         << "QRIS " + emoji
                                         << "Isian \"Nama\" memuat karakter yang tidak dapat disimpan: " + emoji
                + ". Data tidak disimpan.";
        // Each refused character is named once, in order of first appearance and separated by
        // spaces: "Жук Жук" gives "Ж у к".
        QTest::newRow("Cyrillic in latin1") << "lama"
                                            << "nama" << QString::fromUtf8("Жук Жук")
                                            << QString::fromUtf8("Isian \"Nama\" memuat karakter yang tidak dapat "
                                                                 "disimpan: Ж у к. Data tidak disimpan.");
        QTest::newRow("emoji in utf8mb4") << "baru"
                                          << "nama"
                                          << "QRIS " + emoji << QString();
        // Length is counted in characters, not UTF-16 units, so ten emoji fit varchar(10) even
        // though they are twenty QChars.
        QTest::newRow("ten emoji are ten characters") << "baru"
                                                      << "nama" << emoji.repeated(10) << QString();
        QTest::newRow("eleven emoji")
            << "baru"
            << "nama" << emoji.repeated(11)
            << "Isian \"Nama\" terlalu panjang: 11 karakter, paling banyak 10 karakter. Data tidak disimpan.";
        // An utf8mb3 column holds no four-byte character, so the emoji is refused even though the
        // table itself is utf8mb4.
        QTest::newRow("emoji in utf8mb3")
            << "baru"
            << "sempit"
            << "a" + emoji
            << "Isian \"Nama\" memuat karakter yang tidak dapat disimpan: " + emoji + ". Data tidak disimpan.";
        // In utf8mb4 é takes two bytes: 127 × 2 + 1 = 255 fits tinytext's 255 bytes.
        QTest::newRow("text column fits its bytes") << "baru"
                                                    << "catatan" << QString(127, QChar(0xE9)) + "a" << QString();
        // 128 × 2 = 256 bytes, one over, so this message counts bytes instead of characters.
        QTest::newRow("text column counts bytes")
            << "baru"
            << "catatan" << QString(128, QChar(0xE9))
            << "Isian \"Nama\" terlalu panjang: 256 byte, paling banyak 255 byte. Data tidak disimpan.";
    }
    void checkBeforeSave()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        Connection &c = m_db->connection();
        // On a refusal the message is compared and the slot returns before anything is written.
        try {
            checkFields(c, table, {{column, value, "Nama"}});
            QVERIFY2(refusal.isEmpty(), "accepted");
        } catch (const InputError &error) {
            QCOMPARE(error.message(), refusal);
            return;
        }
        // What was accepted is stored unchanged.
        c.exec("DELETE FROM " + table);
        c.exec("INSERT INTO " + table + " SET " + column + "=" + sql::text(value));
        QCOMPARE(c.select("SELECT " + column + " FROM " + table).firstText(), value);
    }

    void firstRefusedFieldIsNamed()
    {
        Connection &c = m_db->connection();
        try {
            // The fields are checked in the order given, and the first refusal is reported: "KODE"
            // matches the column kode despite its case, so the third field, "Lain", is never
            // reached.
            checkFields(c, "lama",
                {{"nama", "pendek", "Nama Produk"}, {"KODE", "TERLALU", "Kode Produk"},
                    {"nama", QString(11, 'x'), "Lain"}});
            QFAIL("accepted");
        } catch (const InputError &error) {
            QVERIFY2(error.message().startsWith("Isian \"Kode Produk\" terlalu panjang"), qPrintable(error.message()));
        }
        // An empty list of fields is accepted without a throw.
        checkFields(c, "lama", {});
    }

    void unknownColumnsAreFaultsNotInput()
    {
        Connection &c = m_db->connection();
        // jumlah exists but is an int column, so it is refused as a fault of the program, like a
        // missing column, and the error names it.
        for (const char *column : {"tidakada", "jumlah"}) {
            try {
                checkFields(c, "lama", {{column, "1", "Jumlah"}});
                QFAIL("accepted");
            } catch (const InputError &) {
                QFAIL("reported as the user's input");
            } catch (const DbError &error) {
                QVERIFY(error.text().contains(column));
            }
        }
        QVERIFY_THROWS_EXCEPTION(DbError, checkFields(c, "tidakada", {{"nama", "x", "Nama"}}));
    }

private:
    // Owned for the whole run; reset in cleanupTestCase, after the last slot.
    std::unique_ptr<TestDatabase> m_db;
};

QTEST_GUILESS_MAIN(TestColumns)
#include "tst_columns.moc"
