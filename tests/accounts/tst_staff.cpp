/*
 * Tests the staff account functions against a fresh TestDatabase in each test: saving in Add and
 * Edit mode, deleting, searching, checking passwords and logging in. Each test writes through
 * saveStaff or raw SQL and then reads useram and hakuser back with select to check the stored
 * hash, the rights rows and the isadmin flag. checksums takes a snapshot of useram, hakuser and
 * setting, so a refused or failed call can be shown to have written nothing; take the snapshot
 * before the call and compare it after. Some tests change the schema or server settings partway
 * through to force a failure or to see what reaches the server.
 */
#include "accounts/access.h"
#include "accounts/password.h"
#include "accounts/staff.h"
#include "base/connectionfile.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Reads the raw pass column of one account, with the id turned into an SQL literal by sql::text,
// so a hash or a scrambled legacy value can be compared byte for byte.
QString storedPass(Connection &c, const QString &user)
{
    return c.select("SELECT pass FROM useram WHERE userid=" + sql::text(user)).firstText();
}

// The content of the tables a login may touch, to show that nothing changed.
QString checksums(Connection &c)
{
    QString all;
    // CHECKSUM TABLE returns one row per named table, with the table name in column 0 and its
    // checksum in column 1. The rows are joined in the order given, so two equal strings mean each
    // of the three tables kept its content.
    const ResultSet sums = c.select("CHECKSUM TABLE useram, hakuser, setting");
    for (const QVariantList &row : sums.rows())
        all += row.value(1).toString() + ";";
    return all;
}

} // namespace

class TestStaff : public QObject
{
    Q_OBJECT
private slots:
    void addEditAndDelete()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // There are 36 right keys, and the 36 rows expected in hakuser below are one per key,
        // ticked or not.
        QCOMPARE(rightKeys().size(), 36);
        QCOMPARE(
            saveStaff(c, {"kasir", "satu", rightsWith({"operator", "penjualan"})}, StaffMode::Add), StaffSave::Saved);
        QVERIFY(isPasswordHash(storedPass(c, "kasir")));
        // With operator among the ticked rights, isadmin is expected to be 1. The edit below
        // leaves only setting ticked and expects 0.
        QCOMPARE(c.select("SELECT isadmin FROM useram WHERE userid=\"kasir\"").firstText(), QString("1"));
        QCOMPARE(c.select("SELECT COUNT(*) FROM hakuser WHERE userid=\"kasir\"").firstText(), QString("36"));
        QCOMPARE(storedRights(c, "kasir"), rightsWith({"operator", "penjualan"}));

        // A taken id is refused and nothing is written.
        const QString before = checksums(c);
        QCOMPARE(saveStaff(c, {"kasir", "dua", rightsWith({})}, StaffMode::Add), StaffSave::Duplicate);
        QCOMPARE(checksums(c), before);

        // An edit with an empty password keeps the stored hash; the rights and isadmin follow the boxes.
        const QString hash = storedPass(c, "kasir");
        QCOMPARE(saveStaff(c, {"kasir", "", rightsWith({"setting"})}, StaffMode::Edit), StaffSave::Saved);
        QCOMPARE(storedPass(c, "kasir"), hash);
        QCOMPARE(storedRights(c, "kasir"), rightsWith({"setting"}));
        QCOMPARE(c.select("SELECT isadmin FROM useram WHERE userid=\"kasir\"").firstText(), QString("0"));
        // Still one account: the edit replaced kasir's row instead of adding a second one.
        QCOMPARE(c.select("SELECT COUNT(*) FROM useram").firstText(), QString("1"));

        // A new password is hashed anew.
        QCOMPARE(saveStaff(c, {"kasir", "baru", rightsWith({"setting"})}, StaffMode::Edit), StaffSave::Saved);
        QVERIFY(storedPass(c, "kasir") != hash);
        QCOMPARE(checkPassword(c, "kasir", "baru"), std::optional<QString>("kasir"));
        // The old password no longer matches once the hash has been replaced.
        QCOMPARE(checkPassword(c, "kasir", "satu"), std::nullopt);

        // An edit under another id with an empty password has no password to keep:
        // refused, nothing written. With a password it creates that account and
        // leaves the first as it was.
        const QString beforeOther = checksums(c);
        // InputError is expected before any write, as the checksum comparison on the next line
        // shows.
        QVERIFY_THROWS_EXCEPTION(InputError, saveStaff(c, {"kasir2", "", rightsWith({"produk"})}, StaffMode::Edit));
        QCOMPARE(checksums(c), beforeOther);
        QCOMPARE(saveStaff(c, {"kasir2", "dua", rightsWith({"produk"})}, StaffMode::Edit), StaffSave::Saved);
        QCOMPARE(checkPassword(c, "kasir2", "dua"), std::optional<QString>("kasir2"));
        // Saving kasir2 did not touch kasir's rights.
        QCOMPARE(storedRights(c, "kasir"), rightsWith({"setting"}));

        // Deleting removes the account row and also every hakuser row of that id.
        deleteStaff(c, "kasir");
        QCOMPARE(c.select("SELECT userid FROM useram").firstText(), QString("kasir2"));
        QCOMPARE(c.select("SELECT COUNT(*) FROM hakuser WHERE userid=\"kasir\"").firstText(), QString("0"));

        // The list never shows the password.
        const ResultSet list = searchStaff(c, "kas", "500");
        QCOMPARE(list.columns(), (QStringList{"userid", "isadmin"}));
        QCOMPARE(list.rowCount(), 1);
        // The second argument arrives as text. A value that is not a plain count must make the
        // call fail with DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, searchStaff(c, "", "1; DROP TABLE useram"));
    }

    void failedEditLosesNothing()
    {
        TestDatabase db;
        Connection &c = db.connection();
        QCOMPARE(saveStaff(c, {"kasir", "satu", rightsWith({"penjualan"})}, StaffMode::Add), StaffSave::Saved);
        const QString hash = storedPass(c, "kasir");
        // The rights can no longer be written: the save fails after the account was deleted.
        c.exec("RENAME TABLE hakuser TO hakuser_old");
        c.exec("CREATE TABLE hakuser (userid varchar(20) NOT NULL) ENGINE=InnoDB");
        QVERIFY_THROWS_EXCEPTION(DbError, saveStaff(c, {"kasir", "", rightsWith({"setting"})}, StaffMode::Edit));
        // The unchanged hash shows that the account row removed earlier in the save came back when
        // the rights write failed.
        QCOMPARE(storedPass(c, "kasir"), hash);
    }

    void editOfAnAccountDeletedMeanwhile()
    {
        TestDatabase db;
        Connection &c = db.connection();
        QCOMPARE(saveStaff(c, {"kasir", "satu", rightsWith({"penjualan"})}, StaffMode::Add), StaffSave::Saved);
        // Another workstation deletes the account while its edit window is open.
        deleteStaff(c, "kasir");
        const QString before = checksums(c);
        try {
            // This is the same case as an edit under a new id with no password, but now the
            // message must name the id and mention the password.
            saveStaff(c, {"kasir", "", rightsWith({"penjualan"})}, StaffMode::Edit);
            QFAIL("an account without a password was saved");
        } catch (const InputError &error) {
            QVERIFY2(
                error.message().contains("kasir") && error.message().contains("Password"), qPrintable(error.message()));
        }
        QCOMPARE(checksums(c), before);
        QCOMPARE(c.select("SELECT COUNT(*) FROM useram").firstText(), QString("0"));
    }

    void userIdLongerThanItsColumnIsRefused()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const QString before = checksums(c);
        // A 21-character id is refused before anything is written; 20 characters, on the next
        // lines, is accepted.
        QVERIFY_THROWS_EXCEPTION(
            InputError, saveStaff(c, {QString(21, 'u'), "satu", rightsWith({"penjualan"})}, StaffMode::Add));
        QCOMPARE(checksums(c), before);
        QCOMPARE(saveStaff(c, {QString(20, 'u'), "satu", rightsWith({})}, StaffMode::Add), StaffSave::Saved);
    }

    void loginByHashAndByLegacyScramble()
    {
        TestDatabase db;
        Connection &c = db.connection();
        QCOMPARE(saveStaff(c, {"admin", "rahasia", rightsWith({})}, StaffMode::Add), StaffSave::Saved);
        QCOMPARE(checkPassword(c, "admin", "rahasia"), std::optional<QString>("admin"));
        // The user id follows the column's collation (case-insensitive); the stored id is the one used.
        QCOMPARE(checkPassword(c, "ADMIN", "rahasia"), std::optional<QString>("admin"));
        // Only the user id is case-insensitive; the password must match exactly.
        QCOMPARE(checkPassword(c, "admin", "RAHASIA"), std::nullopt);
        QCOMPARE(checkPassword(c, "nobody", "rahasia"), std::nullopt);

        // An account from before the hashes: accepted once, then rewritten.
        c.exec("INSERT INTO useram VALUES (\"lama\"," + sql::text(scramblePassword("sandi lama")) + ",\"0\")");
        const QString before = checksums(c);
        // A wrong password on a legacy row rewrites nothing.
        QCOMPARE(checkPassword(c, "lama", "sandi baru"), std::nullopt);
        QCOMPARE(checksums(c), before);
        QCOMPARE(checkPassword(c, "lama", "sandi lama"), std::optional<QString>("lama"));
        // After the first successful login the stored value is a hash that verifyPassword accepts.
        // The second check shows that the rewritten hash still logs in.
        QVERIFY(verifyPassword("sandi lama", storedPass(c, "lama")));
        QCOMPARE(checkPassword(c, "lama", "sandi lama"), std::optional<QString>("lama"));
    }

    void loginSendsNoFormOfThePassword()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("INSERT INTO useram VALUES (\"lama\"," + sql::text(scramblePassword("sandi lama")) + ",\"0\")");
        QCOMPARE(saveStaff(c, {"baru", "sandi baru", rightsWith({})}, StaffMode::Add), StaffSave::Saved);
        // The server's query log shows what reaches the server.
        c.exec("SET GLOBAL log_output=\"TABLE\"");
        c.exec("SET GLOBAL general_log=1");
        // Logging is switched off first, so the select that reads the log is not logged itself.
        // thread_id=CONNECTION_ID() keeps only this connection's statements.
        const auto logged = [&] {
            c.exec("SET GLOBAL general_log=0");
            return c
                .select("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE thread_id=CONNECTION_ID()")
                .rows();
        };
        // Three attempts: a wrong password on the legacy row, a wrong password on the hashed row,
        // and the right legacy password, which also rewrites that row.
        QCOMPARE(checkPassword(c, "lama", "salah sekali"), std::nullopt);
        QCOMPARE(checkPassword(c, "baru", "salah sekali"), std::nullopt);
        QCOMPARE(checkPassword(c, "lama", "sandi lama"), std::optional<QString>("lama"));
        const QList<QVariantList> statements = logged();
        // The log holds the login's statements (it names the user id)...
        QVERIFY(std::any_of(statements.cbegin(), statements.cend(),
            [](const QVariantList &row) { return row.at(0).toString().contains("\"lama\""); }));
        // ...and nothing typed into the password field, in any form.
        for (const QString &typed : {QStringLiteral("salah sekali"), QStringLiteral("sandi lama")}) {
            const QString scrambled = scramblePassword(typed);
            for (const QVariantList &row : statements) {
                const QString statement = row.at(0).toString();
                // Three forms are checked: the typed text, its scrambled form, and the body of its
                // sql::text literal with the enclosing quote characters cut off by
                // mid(1).chopped(1).
                QVERIFY2(!statement.contains(typed) && !statement.contains(scrambled)
                        && !statement.contains(sql::text(scrambled).mid(1).chopped(1)),
                    qPrintable(statement));
            }
        }
        c.exec("TRUNCATE TABLE mysql.general_log");
    }

    void legacyPasswordInALatin1Table()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // The old program's table holds the scrambled bytes; "AA" scrambles to
        // 0x8C 0x82, which a latin1 column hands back as Windows-1252 text.
        c.exec("ALTER TABLE useram CONVERT TO CHARACTER SET latin1");
        const QString password = "AAsandi";
        // UNHEX writes the scrambled bytes exactly as they are, with no conversion by the
        // connection's character set.
        c.exec("INSERT INTO useram VALUES (\"lama\",UNHEX(\""
            + QString::fromLatin1(scramblePassword(password).toLatin1().toHex()) + "\"),\"0\")");
        // Near misses: one letter changed, and the same letters in another case.
        QCOMPARE(checkPassword(c, "lama", "AAsandj"), std::nullopt);
        QCOMPARE(checkPassword(c, "lama", "aasandi"), std::nullopt);
        QCOMPARE(checkPassword(c, "lama", password), std::optional<QString>("lama"));
        // The successful login replaced the latin1 legacy value with a hash.
        QVERIFY(verifyPassword(password, storedPass(c, "lama")));
    }

    void quotesInUserIdAndPassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // Each row puts a quote, a backslash or an injection-shaped text into both the id and the
        // password.
        QTest::newRow("double quote") << "a\"b"
                                      << "p\"w";
        QTest::newRow("single quote") << "o'neil"
                                      << "it's";
        QTest::newRow("backslash") << "c\\d"
                                   << "p\\";
        QTest::newRow("injection") << "x\" OR \"1\"=\"1"
                                   << "\" OR \"1\"=\"1";
    }
    void quotesInUserIdAndPassword()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        TestDatabase db;
        Connection &c = db.connection();
        QCOMPARE(saveStaff(c, {user, password, rightsWith({"produk"})}, StaffMode::Add), StaffSave::Saved);
        const QString before = checksums(c);
        QCOMPARE(checkPassword(c, user, password), std::optional<QString>(user));
        QCOMPARE(checkPassword(c, user, password + "x"), std::nullopt);
        // With the id and password swapped, nothing matches. The checksum after these calls shows
        // that a login on a hashed account writes nothing.
        QCOMPARE(checkPassword(c, password, user), std::nullopt);
        QCOMPARE(checksums(c), before);
        QVERIFY(hasRight(c, user, "produk"));
        QVERIFY(!hasRight(c, user, "operator"));
    }

    void accessFollowsEachRight()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // Every page key and control key, plus cselfcus and lapharian, deduplicated, so that each
        // key is tested once.
        QStringList keys = pageRights();
        for (const ControlRight &right : controlRights())
            keys << right.key;
        keys << "cselfcus"
             << "lapharian";
        keys.removeDuplicates();
        for (const QString &key : keys) {
            // Each round starts from an empty hakuser: one row with stat 1 for the key under test,
            // rows with stat 0 for every other key, and a row with stat 1 for every key under user
            // "v".
            c.exec("DELETE FROM hakuser");
            c.exec("INSERT INTO hakuser VALUES (\"u\"," + sql::text(key) + ",1)");
            // Rights with stat 0 and rights of other users count for nothing.
            for (const QString &other : rightKeys()) {
                if (other != key)
                    c.exec("INSERT INTO hakuser VALUES (\"u\"," + sql::text(other) + ",0)");
                c.exec("INSERT INTO hakuser VALUES (\"v\"," + sql::text(other) + ",1)");
            }
            const Access access = readAccess(c, "u");
            // Exactly the page or control whose key is under test must be granted; all the others
            // must be refused.
            for (int i = 0; i < pageRights().size(); ++i)
                QVERIFY2(
                    access.pages.at(i) == (pageRights().at(i) == key), qPrintable(key + " page " + pageRights().at(i)));
            for (int i = 0; i < controlRights().size(); ++i)
                QVERIFY2(access.controls.at(i) == (controlRights().at(i).key == key),
                    qPrintable(key + " control " + controlRights().at(i).control));
            QCOMPARE(access.selfService, key == "cselfcus");
            QCOMPARE(access.dailyReport, key == "lapharian");
        }
    }

    void logInUpgradesAndReadsRights()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // All 36 rights ticked, cselfcus included, so selfService is expected to be true below.
        QCOMPARE(saveStaff(c, {"admin", "rahasia", QList<bool>(36, true)}, StaffMode::Add), StaffSave::Saved);
        QCOMPARE(logIn(c, "admin", "salah"), std::nullopt);
        // The id is typed as "Admin", but the result carries the stored "admin".
        const std::optional<LoginResult> login = logIn(c, "Admin", "rahasia");
        QVERIFY(login);
        QCOMPARE(login->userId, QString("admin"));
        QVERIFY(!login->access().pages.contains(false));
        QVERIFY(!login->access().controls.contains(false));
        QVERIFY(login->access().selfService);

        // A database without its schema version is upgraded, and one without `setting` is none of Kalawa's.
        c.exec("DROP TABLE setting, kalawa_skema");
        // Both tables are gone. The expected DbError means the missing setting table is not
        // repaired the way a missing schema version is.
        QVERIFY_THROWS_EXCEPTION(DbError, logIn(c, "admin", "rahasia"));
    }
};

QTEST_GUILESS_MAIN(TestStaff)
#include "tst_staff.moc"
