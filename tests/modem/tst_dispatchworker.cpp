#include "base/helpers.h"
#include "db/sql.h"
#include "modem/dispatchworker.h"
#include "modem/modemport.h"
#include "modem/workercontrol.h"
#include "modemsimulator.h"
#include "support/privateserver.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

const QString kHere = QStringLiteral("0A1B2C3D");

TMyThread::Timing quickTiming()
{
    TMyThread::Timing timing;
    timing.replyWait = std::chrono::milliseconds(2500);
    timing.queuePause = std::chrono::milliseconds(20);
    timing.outletPause = std::chrono::milliseconds(20);
    timing.listingPause = std::chrono::milliseconds(50);
    timing.retryPause = std::chrono::milliseconds(200);
    timing.maxRetryPause = std::chrono::milliseconds(800);
    return timing;
}

void approve(Connection &c, const QString &table, const QString &nota, const QString &command,
    const QDate &day = QDate::currentDate(), const QString &workstation = kHere)
{
    c.exec("INSERT INTO " + table + " (nota, tanggal, approval, flag, formatsms) VALUES (" + sql::text(nota) + ","
        + sql::date(day) + "," + sql::text("spv|" + workstation) + ",0," + sql::text(command) + ")");
}

QVariantList flagAndReply(Connection &c, const QString &table, const QString &nota)
{
    return c.select("SELECT flag, respond FROM " + table + " WHERE nota=" + sql::text(nota)).rows().value(0);
}

// Destination and text of every SMS the simulator was given.
QStringList sentSms(const ModemSimulator &sim)
{
    QStringList sent;
    for (const QJsonObject &sms : sim.log("sms"))
        sent << sms.value("number").toString() + " " + sms.value("text").toString();
    return sent;
}

QString reply(const QString &sender, const QString &text, double delay = 0.3)
{
    return QStringLiteral("reply {\"sender\": \"%1\", \"text\": \"%2\", \"delay\": %3}").arg(sender, text).arg(delay);
}

// The database, the simulator with its port open, and a worker for them.
struct Rig
{
    explicit Rig(const ConnectionSettings &database)
        : database(database)
    {
        open = modem.open({sim.device(), "115200", "2"});
        control.setFields({"WAVECOM", "3", ""});
    }
    bool runCycle()
    {
        TMyThread worker(modem, control, database, kHere);
        worker.setTiming(quickTiming());
        worker.setSingleCycle(true);
        control.clearStop(); // as "RUN MODEM" does
        worker.start();
        return worker.wait(120000) && worker.lastCycleSucceeded();
    }
    ConnectionSettings database;
    ModemSimulator sim;
    ModemPort modem;
    WorkerControl control;
    bool open = false;
};

} // namespace

class TestDispatchWorker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        qputenv("KALAWA_DATA_DIR", m_data.path().toLocal8Bit());
    }

    void sendsTodaysApprovedOrdersOnceAndStoresTheReply()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        approve(c, "penjualan", "N1", "ORDER.0812001.10.S5.1234");
        approve(c, "penjualan", "OLD", "ORDER.old", QDate::currentDate().addDays(-1));
        approve(c, "penjualan", "OTHER", "ORDER.other", QDate::currentDate(), "FFFFFFFF");
        approve(c, "transferdeposit", "T1", "DEP.CV01.50000.1234");
        approve(c, "depositagen", "A1", "DEPAGEN.AG01.500.5678");
        Rig rig(db.settings());
        QVERIFY(rig.open);
        rig.sim.control("autoreply {\"sender\": \"+6281100000\", \"text\": \"Trx sukses\", \"delay\": 0.3}");
        rig.sim.control("refuse 1 +CMS ERROR: 500"); // the first order is refused

        QVERIFY(rig.runCycle());
        QCOMPARE(sentSms(rig.sim),
            (QStringList{"+62811000111 ORDER.0812001.10.S5.1234", "+62811000111 DEP.CV01.50000.1234",
                "+62811000222 DEPAGEN.AG01.500.5678"}));
        // A refused order still waits for a reply; none comes.
        QCOMPARE(flagAndReply(c, "penjualan", "N1"), (QVariantList{-1, ""}));
        QCOMPARE(flagAndReply(c, "transferdeposit", "T1"), (QVariantList{1, "Trx sukses"}));
        QCOMPARE(flagAndReply(c, "depositagen", "A1"), (QVariantList{1, "Trx sukses"}));
        QCOMPARE(flagAndReply(c, "penjualan", "OLD").value(0), QVariant(0));
        QCOMPARE(flagAndReply(c, "penjualan", "OTHER").value(0), QVariant(0));

        // A second cycle finds nothing more to send.
        QVERIFY(rig.runCycle());
        QCOMPARE(rig.sim.log("sms").size(), 3);
    }

    void everyReceivedMessageIsLoggedAndDeleted()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        approve(c, "penjualan", "N1", "ORDER.long");
        Rig rig(db.settings());
        QVERIFY(rig.open);
        const QString longReply = QString("Transaksi berhasil, saldo Anda 1.250.000. ").repeated(4);
        rig.sim.control(reply("+6281100000", longReply)); // two parts
        QVERIFY(rig.runCycle());

        // The CHAR column drops trailing blanks; the log keeps the text as received.
        QCOMPARE(flagAndReply(c, "penjualan", "N1"), (QVariantList{1, longReply.trimmed()}));
        const ResultSet log = c.select("SELECT pengirim, isipesan, portmodem, statuslog FROM logtrxsms ORDER BY idlog");
        QCOMPARE(log.rowCount(), 2);
        QCOMPARE(log.rows().at(0), (QVariantList{"081100000", longReply, "3", 1}));
        QCOMPARE(log.rows().at(1), (QVariantList{"081100000", "", "3", 1}));
        QCOMPARE(rig.sim.log("delete").size(), 2);

        // Messages arriving outside any wait are logged and deleted by the final listing; the
        // operator's service messages are deleted without a log row.
        rig.sim.control("store {\"sender\": \"+628123\", \"text\": \"halo\"}");
        rig.sim.control("store {\"sender\": \"+62962111\", \"text\": \"Info operator\"}");
        QVERIFY(rig.runCycle());
        QCOMPARE(c.select("SELECT pengirim, isipesan FROM logtrxsms WHERE idlog > 2").rows(),
            (QList<QVariantList>{{"08123", "halo"}}));
        QCOMPARE(rig.sim.log("delete").size(), 4);
    }

    void outletsGetTheirCreateAndAddressCommands()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const QString today = sql::date(QDate::currentDate());
        c.exec("INSERT INTO rs (msisdn, namars, namasd, flag, alamat, kecamatan, kabupaten, tanggal, waktu) VALUES "
               "(\"0812001\", \"Cell A\", \"SD 1\", 0, \"Jl. A 1\", \"Coblong\", \"Bandung\", "
            + today + ", \"08:00:00\"), (\"0812002\", \"Cell B\", \"SD 1\", -1, \"Jl. B\", \"\", \"\", " + today
            + ", \"09:00:00\"), (\"0812003\", \"Cell C\", \"SD 1\", -1, \"\", \"\", \"\", " + today
            + ", \"10:00:00\")");
        Rig rig(db.settings());
        QVERIFY(rig.open);
        rig.sim.control(reply("+6281100000", "RS terdaftar"));
        QVERIFY(rig.runCycle());
        QCOMPARE(sentSms(rig.sim),
            (QStringList{"+62811000111 REG.0812001.Cell A.SD 1.1234",
                "+62811000111 PROFILERS.0812001.Cell A.Jl. A 1.Coblong.Bandung",
                "+62811000111 PROFILERS.0812002.Cell B.Jl. B.."}));
        const ResultSet rows = c.select("SELECT flag, respond FROM rs WHERE msisdn LIKE \"08120%\" ORDER BY msisdn");
        QCOMPARE(rows.rows(), (QList<QVariantList>{{1, "RS terdaftar"}, {1, ""}, {-1, ""}}));
    }

    void requestedUssdAndFreeSms()
    {
        TestDatabase db(true, true);
        Rig rig(db.settings());
        QVERIFY(rig.open);
        rig.sim.control("ussd Sisa pulsa Rp 10.000");
        rig.control.requestDial("*888#");
        rig.control.setFields({"WAVECOM", "3", "  CEK SALDO  "});
        rig.control.requestSms();
        QVERIFY(rig.runCycle());
        QCOMPARE(rig.sim.log("ussd").value(0).value("code").toString(), QString("*888#"));
        QCOMPARE(db.connection().select("SELECT pengirim, isipesan FROM logtrxsms").rows().value(0),
            (QVariantList{"*888#", "OK+CUSD: 0,Sisa pulsa Rp 10.000,15"}));
        QCOMPARE(sentSms(rig.sim), QStringList{"+62811000111 CEK SALDO"});
        QVERIFY(rig.control.takeDial().isEmpty());
        QVERIFY(!rig.control.takeSmsRequest());
    }

    void modemTypeWithoutListingWaitsTheWholeReplyTime()
    {
        TestDatabase db(true, true);
        approve(db.connection(), "penjualan", "N1", "ORDER.cdma");
        Rig rig(db.settings());
        QVERIFY(rig.open);
        rig.control.setFields({"CDMAWAVECOM", "3", ""});
        rig.sim.control(reply("+6281100000", "cepat", 0.1));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(rig.runCycle());
        QVERIFY(timer.elapsed() >= 2500);
        QCOMPARE(flagAndReply(db.connection(), "penjualan", "N1"), (QVariantList{1, ""}));
        QCOMPARE(rig.sim.log("sms").value(0).value("mode").toString(), QString("text"));
    }

    void aMessageWaitingBeforeTheSendIsNotItsReply()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        approve(c, "penjualan", "N1", "ORDER.first");
        Rig rig(db.settings());
        QVERIFY(rig.open);
        // A late reply to an earlier command, or an operator's promotion, is already in the modem.
        rig.sim.control("store {\"sender\": \"+628555\", \"text\": \"Promo operator\"}");
        rig.sim.control(reply("+6281100000", "Trx sukses", 0.5));
        QVERIFY(rig.runCycle());

        QCOMPARE(flagAndReply(c, "penjualan", "N1"), (QVariantList{1, "Trx sukses"}));
        QCOMPARE(c.select("SELECT isipesan FROM logtrxsms ORDER BY idlog").rows(),
            (QList<QVariantList>{{"Promo operator"}, {"Trx sukses"}}));
        // It was logged and deleted before the command went out.
        QStringList kinds;
        for (const QJsonObject &entry : rig.sim.log())
            kinds << entry.value("kind").toString();
        QVERIFY(kinds.indexOf("delete") >= 0);
        QVERIFY(kinds.indexOf("delete") < kinds.indexOf("sms"));
    }

    void aReplyDuringAnOutageIsStoredWhenTheDatabaseIsBack_data()
    {
        QTest::addColumn<bool>("stoppedFirst");
        QTest::newRow("database back") << false;
        QTest::newRow("worker stopped before") << true;
    }
    void aReplyDuringAnOutageIsStoredWhenTheDatabaseIsBack()
    {
        QFETCH(bool, stoppedFirst);
        QFile trace(QDir(m_data.path()).filePath("debugall.txt"));
        trace.remove();
        PrivateServer server;
        QVERIFY(server.isValid());
        {
            Connection c("setup-orders");
            c.setSettings(server.settings());
            QVERIFY(c.open());
            approve(c, "penjualan", "N1", "ORDER.first");
            approve(c, "penjualan", "N2", "ORDER.second");
        }
        Rig rig(server.settings());
        QVERIFY(rig.open);
        TMyThread worker(rig.modem, rig.control, server.settings(), kHere);
        TMyThread::Timing timing = quickTiming();
        timing.replyWait = std::chrono::seconds(60); // the server stops and the reply comes within it
        worker.setTiming(timing);
        QSignalSpy unreachable(&worker, &TMyThread::databaseUnreachable);
        QSignalSpy reachable(&worker, &TMyThread::databaseReachable);
        worker.start();

        // The server goes away while the first order waits; then its reply arrives.
        QVERIFY(rig.sim.waitForLog("sms", 1, 30000));
        QVERIFY(server.stop());
        rig.sim.control("store {\"sender\": \"+6281100000\", \"text\": \"Trx first sukses\"}");
        QTRY_VERIFY_WITH_TIMEOUT(unreachable.count() >= 1, 20000);
        QTest::qWait(1000);
        // Not logged yet, so still in the modem.
        QCOMPARE(rig.sim.log("delete").size(), 0);
        if (stoppedFirst) {
            // Nothing is lost silently: the outcome is written down, the message stays in the modem.
            rig.control.requestStop();
            QVERIFY(worker.wait(60000));
            QVERIFY(trace.open(QIODevice::ReadOnly));
            QVERIFY(trace.readAll().contains("Tidak tersimpan: penjualan nota N1 flag 1 respond Trx first sukses"));
            QCOMPARE(rig.sim.log("delete").size(), 0);
            return;
        }
        rig.sim.control("autoreply {\"sender\": \"+6281100000\", \"text\": \"ok\", \"delay\": 0.3}");
        QVERIFY(server.start());

        Connection c("check-orders");
        c.setSettings(server.settings());
        QVERIFY(c.open());
        QTRY_COMPARE_WITH_TIMEOUT(flagAndReply(c, "penjualan", "N2").value(0), QVariant(1), 30000);
        rig.control.requestStop();
        QVERIFY(worker.wait(60000));

        QCOMPARE(flagAndReply(c, "penjualan", "N1"), (QVariantList{1, "Trx first sukses"}));
        QCOMPARE(c.select("SELECT pengirim, isipesan FROM logtrxsms ORDER BY idlog").rows(),
            (QList<QVariantList>{{"081100000", "Trx first sukses"}, {"081100000", "ok"}}));
        QCOMPARE(sentSms(rig.sim).filter("ORDER.first").size(), 1);
        QCOMPARE(sentSms(rig.sim).filter("ORDER.second").size(), 1);
        QCOMPARE(rig.sim.log("delete").size(), 2);
        QVERIFY(reachable.count() >= 1);
        QVERIFY(trace.size() > 0);
    }

    void gatewayRunsOneCycleAndStopsOnSignal()
    {
        TestDatabase db(true, true);
        approve(db.connection(), "penjualan", "N1", "ORDER.0812001.10.S5.1234");
        approve(db.connection(), "penjualan", "N2", "ORDER.0812002\n.10.S5.1234");
        ModemSimulator sim;
        QTemporaryDir dir;
        // The connection file as the program writes it.
        QProcess setup;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KALAWA_DB_PASSWORD", db.settings().password);
        env.insert("KALAWA_WORKSTATION_ID", kHere);
        setup.setProcessEnvironment(env);
        setup.start(KALAWA_BINARY_DIR "/tools/kalawa-setup",
            {"--host", db.settings().host, "--port", db.settings().port, "--user", db.settings().user, "--database",
                db.name(), "write-ini", dir.filePath("init.ini")});
        QVERIFY(setup.waitForFinished() && setup.exitCode() == 0);

        QProcess gateway;
        gateway.setProcessEnvironment(env);
        const QStringList common{"--ini", dir.filePath("init.ini"), "--port", sim.device(), "--type", "WAVECOM"};
        sim.control(reply("+6281100000", "Trx sukses"));
        gateway.start(KALAWA_BINARY_DIR "/src/kalawa-gateway", common + QStringList{"--once"});
        QVERIFY(gateway.waitForFinished(120000));
        QCOMPARE(gateway.exitCode(), 0);
        const QString out = QString::fromUtf8(gateway.readAllStandardOutput());
        QVERIFY2(out.contains("KIRIM 0811000111 ORDER.0812001.10.S5.**** OK"), qPrintable(out));
        QVERIFY2(out.contains("TERIMA 081100000 Trx sukses"), qPrintable(out));
        // A stored text over two lines stays on one line of the output.
        QVERIFY2(out.contains("KIRIM 0811000111 ORDER.0812002\\n.10.S5.**** OK\n"), qPrintable(out));
        QVERIFY(!out.contains("1234"));
        QCOMPARE(flagAndReply(db.connection(), "penjualan", "N2").value(0), QVariant(1));

        // SIGTERM during a reply wait: that command is finished, then it stops.
        approve(db.connection(), "penjualan", "N3", "ORDER.third");
        approve(db.connection(), "penjualan", "N4", "ORDER.fourth");
        sim.control(reply("+6281100000", "late reply", 2.0));
        gateway.start(KALAWA_BINARY_DIR "/src/kalawa-gateway", common);
        QVERIFY(sim.waitForLog("sms", 3, 30000));
        gateway.terminate();
        QVERIFY(gateway.waitForFinished(120000));
        QCOMPARE(flagAndReply(db.connection(), "penjualan", "N3"), (QVariantList{1, "late reply"}));
        QCOMPARE(flagAndReply(db.connection(), "penjualan", "N4").value(0), QVariant(0));
        QCOMPARE(sim.log("sms").size(), 3);
    }

private:
    QTemporaryDir m_data;
};

QTEST_GUILESS_MAIN(TestDispatchWorker)
#include "tst_dispatchworker.moc"
