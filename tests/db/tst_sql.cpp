/*
 * Checks the sql helpers that turn values into SQL text. Each data function feeds rows to its test
 * slot through QFETCH, and `literals` runs every row through both `sql::text` and `sql::contains`.
 * In `limit` and `wholeNumber`, an empty expected value means the input must be rejected with a
 * DbError whose text is checked, so an empty input can only be tested as rejected.
 * `numbersAndDates` checks the plain formatters on fixed values.
 */
#include "db/dberror.h"
#include "db/sql.h"

#include <QtTest>

using namespace kalawa;

class TestSql : public QObject
{
    Q_OBJECT
private slots:
    void literals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("contains");
        QTest::newRow("plain") << "abc"
                               << "\"abc\""
                               << "\"%abc%\"";
        QTest::newRow("double quote") << "a\"b"
                                      << "\"a\\\"b\""
                                      << "\"%a\\\"b%\"";
        QTest::newRow("single quote") << "a'b"
                                      << "\"a\\'b\""
                                      << "\"%a\\'b%\"";
        // `contains` doubles each escaped backslash once more: one backslash typed becomes four in
        // the pattern, since LIKE reads a backslash as its own escape.
        QTest::newRow("backslash") << "a\\"
                                   << "\"a\\\\\""
                                   << "\"%a\\\\\\\\%\"";
        // `%` and `_` pass through unescaped, so typed wildcards still match as wildcards inside
        // the `%…%` search.
        QTest::newRow("wildcards kept") << "5%_x"
                                        << "\"5%_x\""
                                        << "\"%5%_x%\"";
        QTest::newRow("line breaks") << "a\r\nb"
                                     << "\"a\\r\\nb\""
                                     << "\"%a\\r\\nb%\"";
        // A NUL character becomes the two-character escape `\0` rather than a raw zero byte inside
        // the literal.
        QTest::newRow("nul") << QString(QChar(0)) << "\"\\0\""
                             << "\"%\\0%\"";
    }
    void literals()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, contains);
        QCOMPARE(sql::text(value), text);
        QCOMPARE(sql::contains(value), contains);
    }

    void limit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Only unsigned digits pass after trimming: "0" is accepted, while a sign, a comma,
        // letters or trailing SQL are rejected.
        QTest::newRow("number") << "500"
                                << "500";
        QTest::newRow("blanks") << " 20 "
                                << "20";
        QTest::newRow("zero") << "0"
                              << "0";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("negative") << "-1"
                                  << "";
        QTest::newRow("plus") << "+5"
                              << "";
        QTest::newRow("fraction") << "2,5"
                                  << "";
        QTest::newRow("injection") << "1; DROP TABLE useram"
                                   << "";
        QTest::newRow("letters") << "abc"
                                 << "";
    }
    void limit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DbError, sql::limit(typed));
            // QVERIFY_THROWS_EXCEPTION checks only the exception type, so the call is repeated to
            // read the message.
            try {
                sql::limit(typed);
            } catch (const DbError &error) {
                QVERIFY(error.text().startsWith("Limit View harus bilangan bulat"));
            }
        } else {
            QCOMPARE(sql::limit(typed), expected);
        }
    }

    void wholeNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Unlike `limit`, a leading minus is accepted here.
        QTest::newRow("number") << "12"
                                << "12";
        QTest::newRow("negative") << "-3"
                                  << "-3";
        QTest::newRow("blanks") << " 7 "
                                << "7";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma") << "1,5"
                               << "";
        // An eleven-digit value is refused like a malformed one, with the same message.
        QTest::newRow("too large") << "99999999999"
                                   << "";
        QTest::newRow("injection") << "1,islx=1"
                                   << "";
    }
    void wholeNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        if (expected.isEmpty()) {
            try {
                sql::wholeNumber(typed, "Jumlah Baris");
                // Reached only when no DbError was thrown.
                QFAIL("accepted");
            } catch (const DbError &error) {
                // The message is the given label, then the typed text unchanged in double quotes.
                QCOMPARE(error.text(), "Jumlah Baris harus bilangan bulat: \"" + typed + "\"");
            }
        } else {
            QCOMPARE(sql::wholeNumber(typed, "Jumlah Baris"), expected);
        }
    }

    void numbersAndDates()
    {
        QCOMPARE(sql::number(12.5), QString("12.5"));
        QCOMPARE(sql::integer(-3), QString("-3"));
        QCOMPARE(sql::date(QDate(2026, 1, 2)), QString("\"2026-01-02\""));
        // An invalid QDate is written as the zero date, not as an empty string or NULL.
        QCOMPARE(sql::date(QDate()), QString("\"0000-00-00\""));
        QCOMPARE(sql::time(QTime(7, 5, 9)), QString("\"07:05:09\""));
    }
};

QTEST_GUILESS_MAIN(TestSql)
#include "tst_sql.moc"
