/*
 * Tests Connection against a live MySQL test server: its session settings, quoting of text and
 * LIKE patterns through sql::, and column types and values compared with Qt's own QMYSQL driver.
 * It also checks error text and recovery from a lost connection. Most slots build their own
 * TestDatabase. Killer opens a second Connection with the same settings and sends KILL for another
 * connection's id, which is how a lost server is simulated. Reads run again after a reconnect and
 * writes do not, and a transaction whose connection is lost runs again as a whole.
 */
#include "db/dberror.h"
#include "db/sql.h"
#include "support/testdatabase.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// A second connection to the test database that ends another one, as a lost server would.
class Killer
{
public:
    explicit Killer(const TestDatabase &db)
    {
        m_own.setSettings(db.settings());
        // Without this connection no loss could be simulated, so the whole test program stops.
        if (!m_own.open())
            qFatal("killer connection: %s", qPrintable(m_own.lastError()));
    }
    // The victim's id is read through the victim itself, then killed from this separate
    // connection.
    void end(Connection &victim) { m_own.exec("KILL " + victim.select("SELECT CONNECTION_ID()").firstText()); }

private:
    Connection m_own{"killer"};
};

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void sessionAcceptsTheProgramsStatements()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const QString mode = c.select("SELECT @@SESSION.sql_mode").firstText();
        // "STRICT" is matched as part of the text, so it covers every strict mode name containing
        // it.
        for (const char *forbidden : {"ANSI_QUOTES", "STRICT", "NO_ZERO_DATE", "NO_BACKSLASH_ESCAPES"})
            QVERIFY2(!mode.contains(QLatin1String(forbidden)), qPrintable(mode));
        QCOMPARE(c.select("SELECT @@character_set_connection").firstText(), QString("utf8mb4"));

        // Double-quoted strings, a zero date and "" for an automatic number.
        c.exec("INSERT INTO logtrxsms VALUES (\"\", \"0000-00-00\", \"10:00:00\", \"1\", \"+62811\", \"isi\", 1)");
        const ResultSet rows = c.select("SELECT idlog, tanggal, waktu FROM logtrxsms");
        QCOMPARE(rows.rowCount(), 1);
        // The "" given for the first column became an automatic number above zero.
        QVERIFY(rows.value(0, 0).toInt() > 0);
        // The zero date reads back as empty text, not as an invalid QDate.
        QCOMPARE(rows.value(0, "tanggal"), QVariant(QString()));
        QCOMPARE(rows.value(0, "waktu").toString(), QString("10:00:00"));
    }

    void textValuesRoundTripUnchanged()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // Quotes, backslashes, line ends and the LIKE wildcards % and _ must all survive sql::text
        // unchanged.
        const QStringList values{"a\"b", "a'b", "back\\slash\\", "\\\"", "a\r\nb", "100%_", "Rp 5.000 – ünï"};
        for (const QString &value : values)
            c.exec("INSERT INTO produk VALUES (" + sql::text(value) + ", \"n\", \"k\", 1, 1)");
        for (const QString &value : values)
            QCOMPARE(c.select("SELECT kodeproduk FROM produk WHERE kodeproduk=" + sql::text(value)).firstText(), value);
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk").firstText(), QString::number(values.size()));

        // LIKE keeps its wildcards but a typed backslash or quote matches itself.
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk WHERE kodeproduk LIKE " + sql::contains("\\")).firstText(),
            QString("2"));
        // Two values hold a double quote: "a\"b" and "\\\"".
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk WHERE kodeproduk LIKE " + sql::contains("\"")).firstText(),
            QString("2"));
        // An empty search text matches every row, all seven.
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk WHERE kodeproduk LIKE " + sql::contains("")).firstText(),
            QString::number(values.size()));
        // sql::like keeps _ as a wildcard: "a_b" matches the three-character values "a\"b" and
        // "a'b", but not "a\r\nb", which is four characters.
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk WHERE kodeproduk LIKE " + sql::like("a_b")).firstText(),
            QString("2"));
    }

    void columnTypesComeWithTheRows()
    {
        TestDatabase db;
        // An empty result still tells its column types, which the export aligns by.
        const ResultSet rows = db.connection().select(
            "SELECT idx, flag, qty, tanggal, waktu, nota, CAST(1 AS DECIMAL(10,2)) AS d FROM penjualan");
        // DECIMAL comes back as Double and TIME as QString, as listed here for each column.
        const QList<int> expected{QMetaType::UInt, QMetaType::Int, QMetaType::Double, QMetaType::QDate,
            QMetaType::QString, QMetaType::QString, QMetaType::Double};
        for (int column = 0; column < expected.size(); ++column)
            QCOMPARE(rows.columnType(column).id(), expected.at(column));
    }

    // The rows are read from the client library directly: every column type
    // comes back as Qt's own driver gives it (type and value), NULLs included,
    // except a zero or missing date, which reads as empty text.
    void rowsReadAsQtsDriverReadsThem()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // One column of each type, filled with extreme values in row 1; row 2 has zero dates and
        // row 3 only its id, so the other columns hold NULL or their defaults.
        c.exec("CREATE TABLE jenis (id INT PRIMARY KEY, t TINYINT, tu TINYINT UNSIGNED, s SMALLINT, i INT, "
               "iu INT UNSIGNED, m MEDIUMINT, b BIGINT, bu BIGINT UNSIGNED, f FLOAT, d DOUBLE, "
               "dec2 DECIMAL(12,2), tgl DATE, dt DATETIME, ts TIMESTAMP NULL, w TIME, y YEAR, "
               "v VARCHAR(20), vb VARCHAR(20) COLLATE utf8mb4_bin, ch CHAR(5), tx TEXT, bl BLOB, "
               "bt BIT(10), e ENUM('a','b')) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
        c.exec("INSERT INTO jenis VALUES (1, -128, 255, -32768, -2147483648, 4294967295, -8388608, "
               "-9223372036854775808, 18446744073709551615, 1.5, -2.25e-10, 1234567890.12, \"2024-02-29\", "
               "\"2024-02-29 23:59:58\", \"2024-03-01 00:00:01\", \"-838:59:59\", 2024, \"Rp 5.000 – ü\", "
               "\"AbC\", \"x  \", \"panjang\", X'00FF10', b'1010000001', \"b\")");
        c.exec("INSERT INTO jenis (id, tgl, dt) VALUES (2, \"0000-00-00\", \"0000-00-00 00:00:00\")");
        c.exec("INSERT INTO jenis (id) VALUES (3)");
        const QString statement = "SELECT *, 7 DIV 2 AS q, 1/3 AS r, NULL AS n, \"\" AS kosong FROM jenis ORDER BY id";

        // A named connection keeps Qt's reference driver apart from any default connection; it is
        // removed at the end of the slot.
        QSqlDatabase qt = QSqlDatabase::addDatabase("QMYSQL", "qtdriver");
        qt.setHostName(db.settings().host);
        qt.setPort(db.settings().port.toInt());
        qt.setUserName(db.settings().user);
        qt.setPassword(db.settings().password);
        qt.setDatabaseName(db.settings().database);
        QVERIFY2(qt.open(), qPrintable(qt.lastError().text()));
        {
            QSqlQuery query(qt);
            // Qt's connection is given the same character set that Connection's session uses.
            QVERIFY(query.exec("SET NAMES utf8mb4"));
            QVERIFY(query.exec(statement));
            const ResultSet ours = c.select(statement);
            QCOMPARE(ours.columnCount(), query.record().count());
            for (int column = 0; column < ours.columnCount(); ++column) {
                QCOMPARE(ours.columns().at(column), query.record().fieldName(column));
                QVERIFY2(ours.columnType(column) == query.record().field(column).metaType(),
                    qPrintable(ours.columns().at(column) + ": " + ours.columnType(column).name() + " against "
                        + query.record().field(column).metaType().name()));
            }
            int row = 0;
            for (; query.next(); ++row) {
                for (int column = 0; column < ours.columnCount(); ++column) {
                    QVariant expected = query.value(column);
                    // Qt's driver gives an invalid date for zero and NULL dates, while Connection
                    // gives empty text, so the expected value is swapped before comparing.
                    if ((expected.typeId() == QMetaType::QDate && !expected.toDate().isValid())
                        || (expected.typeId() == QMetaType::QDateTime && !expected.toDateTime().isValid()))
                        expected = QString();
                    const QVariant got = ours.value(row, column);
                    const QByteArray where = ours.columns().at(column).toUtf8() + " of row " + QByteArray::number(row);
                    QVERIFY2(got.metaType() == expected.metaType(), where.constData());
                    // Nullness is checked apart from equality, so a null value and an empty one
                    // are never taken for each other.
                    QVERIFY2(got == expected && got.isNull() == expected.isNull(), where.constData());
                    // QDateTime equality compares instants only, so the time spec is checked on
                    // its own.
                    if (got.typeId() == QMetaType::QDateTime)
                        QCOMPARE(got.toDateTime().timeSpec(), expected.toDateTime().timeSpec());
                }
            }
            // Both reads must give the same number of rows.
            QCOMPARE(row, ours.rowCount());
        }
        qt.close();
        // Qt's handle must be released before removeDatabase, or that connection would still be in
        // use.
        qt = QSqlDatabase();
        QSqlDatabase::removeDatabase("qtdriver");
    }

    void errorsCarryTheServerText()
    {
        TestDatabase db;
        try {
            // The server's message, naming the missing table, is carried in DbError's text.
            db.connection().select("SELECT nothing FROM nowhere");
            QFAIL("no error");
        } catch (const DbError &error) {
            QVERIFY2(error.text().contains("nowhere"), qPrintable(error.text()));
        }
        // probe reports failure by returning false instead of throwing.
        QVERIFY(!db.connection().probe("SELECT nothing FROM nowhere"));
        QVERIFY(db.connection().probe("SELECT 1"));
    }

    void retryReconnectsAfterALostConnection()
    {
        TestDatabase db;
        Connection &c = db.connection();
        Killer killer(db);

        killer.end(c);
        // Retry::Yes reconnects and runs the read again, so the killed connection still answers.
        QCOMPARE(c.select("SELECT 41 + 1", Retry::Yes).firstText(), QString("42"));

        // A read whose server went away runs again without being asked to; a
        // write does not: it may have been done.
        killer.end(c);
        QCOMPARE(c.select("SELECT 43").firstText(), QString("43"));
        killer.end(c);
        // exec is the write path: after a loss it throws instead of running again.
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec("DO 1"));
        // After a reconnect the session is set up again.
        c.reconnect();
        QVERIFY(!c.select("SELECT @@SESSION.sql_mode").firstText().contains("STRICT"));
    }

    // A statement of a transaction that may be retried on its own (Retry::Yes)
    // is not, when its connection is lost: the whole transaction runs again, so
    // no part of it lands without the rest.
    void aLostTransactionRunsAgainAsAWhole()
    {
        TestDatabase db;
        Connection &c = db.connection();
        Killer killer(db);
        int attempts = 0;
        c.transaction([&] {
            ++attempts;
            c.exec("INSERT INTO useram VALUES (\"a\", \"p\", \"1\")");
            // Only the first attempt loses its connection, so the second one completes.
            if (attempts == 1)
                killer.end(c);
            // This read may be retried alone, but inside a transaction the loss ends the attempt,
            // and the transaction body runs again from its start.
            c.select("SELECT COUNT(*) FROM useram", Retry::Yes);
            c.exec("INSERT INTO useram VALUES (\"b\", \"p\", \"0\")");
        });
        QCOMPARE(attempts, 2);
        // Each user appears once: nothing of the first attempt remains beside the second.
        QCOMPARE(c.select("SELECT userid FROM useram ORDER BY userid").rows(), (QList<QVariantList>{{"a"}, {"b"}}));
    }

    void reconnectToAStoppedServerWaitsItsPauseAndGivesUp()
    {
        // Uses no TestDatabase: only the server settings are needed, with the port pointed where
        // nothing answers.
        Connection c("unreachable");
        ConnectionSettings settings = serverSettings();
        settings.port = "1"; // nothing listens there
        c.setSettings(settings);
        c.setReconnectPause(std::chrono::milliseconds(300));
        QElapsedTimer timer;
        timer.start();
        c.reconnect();
        // The reconnect waits at least its pause before giving up and leaves the connection
        // closed.
        QVERIFY(timer.elapsed() >= 300);
        QVERIFY(!c.isOpen());
        // Even a read that may be retried throws once reconnecting has failed.
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec("SELECT 1", Retry::Yes));

        settings.port = "33x06";
        c.setSettings(settings);
        QVERIFY(!c.open());
        // A port that is not a number makes open fail, and the error text names the value given.
        QVERIFY(c.lastError().contains("33x06"));
    }

    void transactionRollsBackOnFailure()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // The duplicate key throws out of the transaction, and the first insert is rolled back
        // with it, as the count of 0 shows.
        QVERIFY_THROWS_EXCEPTION(DbError, c.transaction([&] {
            c.exec("INSERT INTO useram VALUES (\"a\", \"p\", \"1\")");
            c.exec("INSERT INTO useram VALUES (\"a\", \"p\", \"1\")"); // duplicate key
        }));
        QCOMPARE(c.select("SELECT COUNT(*) FROM useram").firstText(), QString("0"));
        // After the rollback the same connection runs a new transaction normally.
        c.transaction([&] { c.exec("INSERT INTO useram VALUES (\"b\", \"p\", \"0\")"); });
        QCOMPARE(c.select("SELECT COUNT(*) FROM useram").firstText(), QString("1"));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
