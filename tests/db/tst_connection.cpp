#include "db/dberror.h"
#include "db/sql.h"
#include "support/testdatabase.h"

#include <QElapsedTimer>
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
        if (!m_own.open())
            qFatal("killer connection: %s", qPrintable(m_own.lastError()));
    }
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
        for (const char *forbidden : {"ANSI_QUOTES", "STRICT", "NO_ZERO_DATE", "NO_BACKSLASH_ESCAPES"})
            QVERIFY2(!mode.contains(QLatin1String(forbidden)), qPrintable(mode));
        QCOMPARE(c.select("SELECT @@character_set_connection").firstText(), QString("utf8mb4"));

        // Double-quoted strings, a zero date and "" for an automatic number.
        c.exec("INSERT INTO logtrxsms VALUES (\"\", \"0000-00-00\", \"10:00:00\", \"1\", \"+62811\", \"isi\", 1)");
        const ResultSet rows = c.select("SELECT idlog, tanggal, waktu FROM logtrxsms");
        QCOMPARE(rows.rowCount(), 1);
        QVERIFY(rows.value(0, 0).toInt() > 0);
        QCOMPARE(rows.value(0, "tanggal"), QVariant(QString()));
        QCOMPARE(rows.value(0, "waktu").toString(), QString("10:00:00"));
    }

    void textValuesRoundTripUnchanged()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const QStringList values{"a\"b", "a'b", "back\\slash\\", "\\\"", "a\r\nb", "100%_", "Rp 5.000 – ünï"};
        for (const QString &value : values)
            c.exec("INSERT INTO produk VALUES (" + sql::text(value) + ", \"n\", \"k\", 1, 1)");
        for (const QString &value : values)
            QCOMPARE(c.select("SELECT kodeproduk FROM produk WHERE kodeproduk=" + sql::text(value)).firstText(), value);
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk").firstText(), QString::number(values.size()));

        // LIKE keeps its wildcards but a typed backslash or quote matches itself.
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk WHERE kodeproduk LIKE " + sql::contains("\\")).firstText(),
            QString("2"));
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk WHERE kodeproduk LIKE " + sql::contains("\"")).firstText(),
            QString("2"));
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk WHERE kodeproduk LIKE " + sql::contains("")).firstText(),
            QString::number(values.size()));
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk WHERE kodeproduk LIKE " + sql::like("a_b")).firstText(),
            QString("2"));
    }

    void columnTypesComeWithTheRows()
    {
        TestDatabase db;
        // An empty result still tells its column types, which the export aligns by.
        const ResultSet rows = db.connection().select(
            "SELECT idx, flag, qty, tanggal, waktu, nota, CAST(1 AS DECIMAL(10,2)) AS d FROM penjualan");
        const QList<int> expected{QMetaType::UInt, QMetaType::Int, QMetaType::Double, QMetaType::QDate,
            QMetaType::QString, QMetaType::QString, QMetaType::Double};
        for (int column = 0; column < expected.size(); ++column)
            QCOMPARE(rows.columnType(column).id(), expected.at(column));
    }

    void errorsCarryTheServerText()
    {
        TestDatabase db;
        try {
            db.connection().select("SELECT nothing FROM nowhere");
            QFAIL("no error");
        } catch (const DbError &error) {
            QVERIFY2(error.text().contains("nowhere"), qPrintable(error.text()));
        }
        QVERIFY(!db.connection().probe("SELECT nothing FROM nowhere"));
        QVERIFY(db.connection().probe("SELECT 1"));
    }

    void retryReconnectsAfterALostConnection()
    {
        TestDatabase db;
        Connection &c = db.connection();
        Killer killer(db);

        killer.end(c);
        QCOMPARE(c.select("SELECT 41 + 1", Retry::Yes).firstText(), QString("42"));

        // A read whose server went away runs again without being asked to; a
        // write does not: it may have been done.
        killer.end(c);
        QCOMPARE(c.select("SELECT 43").firstText(), QString("43"));
        killer.end(c);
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
            if (attempts == 1)
                killer.end(c);
            c.select("SELECT COUNT(*) FROM useram", Retry::Yes);
            c.exec("INSERT INTO useram VALUES (\"b\", \"p\", \"0\")");
        });
        QCOMPARE(attempts, 2);
        QCOMPARE(c.select("SELECT userid FROM useram ORDER BY userid").rows(), (QList<QVariantList>{{"a"}, {"b"}}));
    }

    void reconnectToAStoppedServerWaitsItsPauseAndGivesUp()
    {
        Connection c("unreachable");
        ConnectionSettings settings = serverSettings();
        settings.port = "1"; // nothing listens there
        c.setSettings(settings);
        c.setReconnectPause(std::chrono::milliseconds(300));
        QElapsedTimer timer;
        timer.start();
        c.reconnect();
        QVERIFY(timer.elapsed() >= 300);
        QVERIFY(!c.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec("SELECT 1", Retry::Yes));

        settings.port = "33x06";
        c.setSettings(settings);
        QVERIFY(!c.open());
        QVERIFY(c.lastError().contains("33x06"));
    }

    void transactionRollsBackOnFailure()
    {
        TestDatabase db;
        Connection &c = db.connection();
        QVERIFY_THROWS_EXCEPTION(DbError, c.transaction([&] {
            c.exec("INSERT INTO useram VALUES (\"a\", \"p\", \"1\")");
            c.exec("INSERT INTO useram VALUES (\"a\", \"p\", \"1\")"); // duplicate key
        }));
        QCOMPARE(c.select("SELECT COUNT(*) FROM useram").firstText(), QString("0"));
        c.transaction([&] { c.exec("INSERT INTO useram VALUES (\"b\", \"p\", \"0\")"); });
        QCOMPARE(c.select("SELECT COUNT(*) FROM useram").firstText(), QString("1"));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
