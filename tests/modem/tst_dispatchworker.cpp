/*
 * Runs DispatchWorker end to end against the GSM modem simulator and a test database, with one Rig
 * per modem. Orders approved in penjualan, transferdeposit and depositagen go out as SMS, and
 * replies are matched to their orders and stored. Received messages are logged to logtrxsms and
 * deleted, and outlets, USSD requests and chip balances take the same path. Most tests run single
 * cycles with quick timings. Others keep the worker running and stop it through WorkerControl,
 * take the database away with a PrivateServer, start the kalawa-gateway program, or run two
 * workers on one queue.
 */
#include "base/helpers.h"
#include "db/sql.h"
#include "ledger/daysummary.h"
#include "modem/dispatchworker.h"
#include "modem/modemport.h"
#include "modem/smslog.h"
#include "modem/workercontrol.h"
#include "modemsimulator.h"
#include "shop/commands.h"
#include "support/privateserver.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>
#include <vector>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// The workstation id the workers run as; approvals must end in it to be sent.
const QString kHere = QStringLiteral("0A1B2C3D");

// Short waits so a cycle takes seconds. Several tests count on the 2.5 s replyWait to make a reply
// early or late.
DispatchWorker::Timing quickTiming()
{
    DispatchWorker::Timing timing;
    timing.replyWait = std::chrono::milliseconds(2500);
    timing.idlePause = std::chrono::milliseconds(100);
    timing.listingPause = std::chrono::milliseconds(50);
    timing.retryPause = std::chrono::milliseconds(200);
    timing.maxRetryPause = std::chrono::milliseconds(800);
    return timing;
}

// Approves a one-line order in the given table as a supervisor would, for today and this
// workstation unless told otherwise; flag 0 puts it in the queue.
void approve(Connection &c, const QString &table, const QString &nota, const QString &command,
    const QDate &day = QDate::currentDate(), const QString &workstation = kHere)
{
    c.exec("INSERT INTO " + table + " (nota, tanggal, approval, flag, formatsms) VALUES (" + sql::text(nota) + ","
        + sql::date(day) + "," + sql::text("spv|" + workstation) + ",0," + sql::text(command) + ")");
}

// The first matching row's flag and respond, or an empty list when the nota is missing.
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

// Control line that answers one send with text from sender after delay seconds. In the outlet test
// only the first of three sends gets it.
QString reply(const QString &sender, const QString &text, double delay = 0.3)
{
    return QStringLiteral("reply {\"sender\": \"%1\", \"text\": \"%2\", \"delay\": %3}").arg(sender, text).arg(delay);
}

// An approved order as approval leaves it: the sales lines (quantity,
// product) for an outlet, or a deposit of an amount to a canvaser.
void approveSale(Connection &c, const QString &nota, const QString &msisdn, const QList<OrderLine> &lines)
{
    // The command is built once for the whole order with the PIN placeholder, and the same text is
    // stored on every line.
    const QString command = salesOrderCommand("ORDER", msisdn, lines, kPinPlaceholder);
    for (const OrderLine &line : lines) {
        // The quantity goes in unquoted, as a number.
        c.exec("INSERT INTO penjualan (nota, tanggal, msisdnrs, qty, kodeproduk, approval, flag, formatsms) VALUES ("
            + sql::text(nota) + "," + sql::date(QDate::currentDate()) + "," + sql::text(msisdn) + "," + line.quantity
            + "," + sql::text(line.product) + "," + sql::text("spv|" + kHere) + ",0," + sql::text(command) + ")");
    }
}

void approveDeposit(Connection &c, const QString &nota, const QString &canvaser, const QString &amount)
{
    // The stored command has **** where the PIN goes.
    c.exec("INSERT INTO transferdeposit (nota, tanggal, idcanvaser, nominal, approval, flag, formatsms) VALUES ("
        + sql::text(nota) + "," + sql::date(QDate::currentDate()) + "," + sql::text(canvaser) + "," + amount + ","
        + sql::text("spv|" + kHere) + ",0," + sql::text("DEP." + canvaser + "." + amount + ".****") + ")");
}

QVariantList replyAndOutcome(Connection &c, const QString &table, const QString &nota)
{
    return c.select("SELECT respond, hasil FROM " + table + " WHERE nota=" + sql::text(nota)).rows().value(0);
}

// Control line that puts a message from the service number into the modem's storage without
// waiting for a send.
QString store(const QString &text)
{
    return QStringLiteral("store {\"sender\": \"+6281100000\", \"text\": \"%1\"}").arg(text);
}

// The database, the simulator with its port open, and a worker for them.
struct Rig
{
    // The fields are the modem type, the port name the worker records (3 in logtrxsms and
    // saldochip), and the text of a free SMS, empty here.
    explicit Rig(const ConnectionSettings &database, const QStringList &simulatorArguments = {})
        : database(database)
        , sim(simulatorArguments)
    {
        open = modem.open({sim.device(), "115200", "2"});
        control.setFields({"WAVECOM", "3", ""});
    }
    // watch runs before start, so signal connections are in place for the whole cycle. Returns
    // true only if the thread ends within 120 s and the cycle succeeded.
    bool runCycle(const std::function<void(DispatchWorker &)> &watch = {})
    {
        DispatchWorker worker(modem, control, database, kHere);
        worker.setTiming(quickTiming());
        worker.setSingleCycle(true);
        if (watch)
            watch(worker);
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
        // Points the worker's data directory at this test's temporary one; the outage test reads
        // debugall.txt from there.
        qputenv("KALAWA_DATA_DIR", m_data.path().toLocal8Bit());
    }

    void sendsTodaysApprovedOrdersOnceAndStoresTheReply()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Five approvals: three for today and this workstation in three tables, plus one from
        // yesterday and one for another workstation, which must stay unsent.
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
        // Orders and canvaser deposits go to one number and agent deposits to another. The refused
        // order still shows in the simulator's log.
        QCOMPARE(sentSms(rig.sim),
            (QStringList{"+62811000111 ORDER.0812001.10.S5.1234", "+62811000111 DEP.CV01.50000.1234",
                "+62811000222 DEPAGEN.AG01.500.5678"}));
        // A refused order still waits for a reply; none comes.
        QCOMPARE(flagAndReply(c, "penjualan", "N1"), (QVariantList{-1, ""}));
        // autoreply answers every send, so both deposits get Trx sukses and flag 1.
        QCOMPARE(flagAndReply(c, "transferdeposit", "T1"), (QVariantList{1, "Trx sukses"}));
        QCOMPARE(flagAndReply(c, "depositagen", "A1"), (QVariantList{1, "Trx sukses"}));
        // Yesterday's order and the other workstation's order keep flag 0.
        QCOMPARE(flagAndReply(c, "penjualan", "OLD").value(0), QVariant(0));
        QCOMPARE(flagAndReply(c, "penjualan", "OTHER").value(0), QVariant(0));

        // A second cycle finds nothing more to send.
        QVERIFY(rig.runCycle());
        // Still three: nothing is sent again, not even the refused order waiting at flag -1.
        QCOMPARE(rig.sim.log("sms").size(), 3);
    }

    void everyReceivedMessageIsLoggedAndDeleted()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        approve(c, "penjualan", "N1", "ORDER.long");
        Rig rig(db.settings());
        QVERIFY(rig.open);
        // Each repeat is 42 characters, so four make 168, more than one 160-character SMS holds.
        const QString longReply = QString("Transaksi berhasil, saldo Anda 1.250.000. ").repeated(4);
        rig.sim.control(reply("+6281100000", longReply)); // two parts
        QVERIFY(rig.runCycle());

        // The CHAR column drops trailing blanks; the log keeps the text as received.
        QCOMPARE(flagAndReply(c, "penjualan", "N1"), (QVariantList{1, longReply.trimmed()}));
        const ResultSet log = c.select("SELECT pengirim, isipesan, portmodem, statuslog FROM logtrxsms ORDER BY idlog");
        QCOMPARE(log.rowCount(), 2);
        // Sender +6281100000 is kept as 081100000. The first row holds the joined text and the
        // second is empty, one row for each part received.
        QCOMPARE(log.rows().at(0), (QVariantList{"081100000", longReply, "3", 1}));
        QCOMPARE(log.rows().at(1), (QVariantList{"081100000", "", "3", 1}));
        // Both parts are deleted from the modem.
        QCOMPARE(rig.sim.log("delete").size(), 2);

        // Messages arriving outside any wait are logged and deleted by the final listing; the
        // operator's service messages are deleted without a log row.
        rig.sim.control("store {\"sender\": \"+628123\", \"text\": \"halo\"}");
        rig.sim.control("store {\"sender\": \"+62962111\", \"text\": \"Info operator\"}");
        QVERIFY(rig.runCycle());
        // After the first cycle's two rows, only halo gets a new row.
        QCOMPARE(c.select("SELECT pengirim, isipesan FROM logtrxsms WHERE idlog > 2").rows(),
            (QList<QVariantList>{{"08123", "halo"}}));
        // Two more deletes, one for each stored message, logged or not.
        QCOMPARE(rig.sim.log("delete").size(), 4);
    }

    void outletsGetTheirCreateAndAddressCommands()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const QString today = sql::date(QDate::currentDate());
        // Three outlets for today: a new one with a full address, an edited one with an address,
        // and an edited one without an address.
        c.exec("INSERT INTO rs (msisdn, namars, namasd, flag, alamat, kecamatan, kabupaten, tanggal, waktu) VALUES "
               "(\"0812001\", \"Cell A\", \"SD 1\", 0, \"Jl. A 1\", \"Coblong\", \"Bandung\", "
            + today + ", \"08:00:00\"), (\"0812002\", \"Cell B\", \"SD 1\", -1, \"Jl. B\", \"\", \"\", " + today
            + ", \"09:00:00\"), (\"0812003\", \"Cell C\", \"SD 1\", -1, \"\", \"\", \"\", " + today
            + ", \"10:00:00\")");
        Rig rig(db.settings());
        QVERIFY(rig.open);
        rig.sim.control(reply("+6281100000", "RS terdaftar"));
        QVERIFY(rig.runCycle());
        // The new outlet gets REG then PROFILERS. The edited one gets PROFILERS alone, its empty
        // kecamatan and kabupaten leaving two dots. The one without an address gets nothing.
        QCOMPARE(sentSms(rig.sim),
            (QStringList{"+62811000111 REG.0812001.Cell A.SD 1.1234",
                "+62811000111 PROFILERS.0812001.Cell A.Jl. A 1.Coblong.Bandung",
                "+62811000111 PROFILERS.0812002.Cell B.Jl. B.."}));
        const ResultSet rows = c.select("SELECT flag, respond FROM rs WHERE msisdn LIKE \"08120%\" ORDER BY msisdn");
        // Only the first send got the single reply; 0812002 is done with an empty respond, and
        // 0812003 keeps -1.
        QCOMPARE(rows.rows(), (QList<QVariantList>{{1, "RS terdaftar"}, {1, ""}, {-1, ""}}));
    }

    void requestedUssdAndFreeSms()
    {
        TestDatabase db(true, true);
        Rig rig(db.settings());
        QVERIFY(rig.open);
        // Sets the text the simulator answers a USSD code with.
        rig.sim.control("ussd Sisa pulsa Rp 10.000");
        // A dial request and a free SMS both wait before the cycle, and the cycle handles each
        // once.
        rig.control.requestDial("*888#");
        // The blanks around the free text are trimmed before it is sent.
        rig.control.setFields({"WAVECOM", "3", "  CEK SALDO  "});
        rig.control.requestSms();
        QVERIFY(rig.runCycle());
        QCOMPARE(rig.sim.log("ussd").value(0).value("code").toString(), QString("*888#"));
        // The USSD answer is logged with the code as sender and the reply line as text, line ends
        // removed.
        QCOMPARE(db.connection().select("SELECT pengirim, isipesan FROM logtrxsms").rows().value(0),
            (QVariantList{"*888#", "OK+CUSD: 0,Sisa pulsa Rp 10.000,15"}));
        QCOMPARE(sentSms(rig.sim), QStringList{"+62811000111 CEK SALDO"});
        // Both requests are consumed, so a later cycle would not repeat them.
        QVERIFY(rig.control.takeDial().isEmpty());
        QVERIFY(!rig.control.takeSmsRequest());
    }

    void modemTypeWithoutListingWaitsTheWholeReplyTime()
    {
        TestDatabase db(true, true);
        approve(db.connection(), "penjualan", "N1", "ORDER.cdma");
        Rig rig(db.settings());
        QVERIFY(rig.open);
        // For this type the worker does not see the reply that comes after 0.1 s, so it waits out
        // the full replyWait.
        rig.control.setFields({"CDMAWAVECOM", "3", ""});
        rig.sim.control(reply("+6281100000", "cepat", 0.1));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(rig.runCycle());
        // 2500 ms is quickTiming's replyWait.
        QVERIFY(timer.elapsed() >= 2500);
        // Marked done but with no reply read.
        QCOMPARE(flagAndReply(db.connection(), "penjualan", "N1"), (QVariantList{1, ""}));
        // This type sends in text mode.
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
        // The 0.5 s delay puts the true reply after the command goes out.
        rig.sim.control(reply("+6281100000", "Trx sukses", 0.5));
        QVERIFY(rig.runCycle());

        QCOMPARE(flagAndReply(c, "penjualan", "N1"), (QVariantList{1, "Trx sukses"}));
        // Both messages are logged in arrival order, but only Trx sukses is stored on N1.
        QCOMPARE(c.select("SELECT isipesan FROM logtrxsms ORDER BY idlog").rows(),
            (QList<QVariantList>{{"Promo operator"}, {"Trx sukses"}}));
        // It was logged and deleted before the command went out.
        QStringList kinds;
        for (const QJsonObject &entry : rig.sim.log())
            kinds << entry.value("kind").toString();
        QVERIFY(kinds.indexOf("delete") >= 0);
        // Deleting the waiting message before the send is what keeps it from being read as N1's
        // reply.
        QVERIFY(kinds.indexOf("delete") < kinds.indexOf("sms"));
    }

    // Replies that come after their command's wait, here to a gateway started
    // again since: each is stored on the order it names, or in the log alone.
    void lateRepliesFindTheOrderTheyName()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Two sales to one outlet number and a deposit. The first cycle sends all three, and with
        // no reply set marks them done with an empty respond.
        approveSale(c, "N1", "081234500002", {{"10", "S10"}});
        approveSale(c, "N2", "081234500002", {{"5", "S20"}});
        approveDeposit(c, "T1", "CV01", "1500000");
        Rig rig(db.settings());
        QVERIFY(rig.open);
        QVERIFY(rig.runCycle()); // no reply comes in time
        QCOMPARE(flagAndReply(c, "penjualan", "N2"), (QVariantList{1, ""}));

        // In order: a success naming the outlet with 62 in front, a failure naming it with 0, the
        // same success again, the deposit's success, and an unrelated promotion.
        for (const char *text : {"Trx 5 S20 ke 6281234500002 BERHASIL", "Gagal ke 081234500002, saldo tidak cukup",
                 "Trx 5 S20 ke 081234500002 BERHASIL", "Deposit cv01 Rp 1.500.000 berhasil", "Paket murah hari ini"})
            rig.sim.control(store(text));
        QVERIFY(rig.runCycle());

        // The first success names 5 S20 and lands on N2 as SUKSES, its 62 form matching the stored
        // 081234500002.
        QCOMPARE(
            replyAndOutcome(c, "penjualan", "N2"), (QVariantList{"Trx 5 S20 ke 6281234500002 BERHASIL", "SUKSES"}));
        // The newest command to that outlet without a reply was N1 by then.
        QCOMPARE(
            replyAndOutcome(c, "penjualan", "N1"), (QVariantList{"Gagal ke 081234500002, saldo tidak cukup", "GAGAL"}));
        // Matched to T1 although the canvaser id is in lower case and the amount has dots.
        QCOMPARE(replyAndOutcome(c, "transferdeposit", "T1"),
            (QVariantList{"Deposit cv01 Rp 1.500.000 berhasil", "SUKSES"}));
        // The repeat of an answered reply and the operator's message: logged, marked, stored on no order.
        QCOMPARE(c.select("SELECT isipesan, statuslog FROM logtrxsms ORDER BY idlog").rows(),
            (QList<QVariantList>{{"Trx 5 S20 ke 6281234500002 BERHASIL", 1},
                {"Gagal ke 081234500002, saldo tidak cukup", 1}, {"Trx 5 S20 ke 081234500002 BERHASIL", 2},
                {"Deposit cv01 Rp 1.500.000 berhasil", 1}, {"Paket murah hari ini", 2}}));
        // searchSmsLog shows statuslog 2 as TIDAK COCOK.
        QCOMPARE(searchSmsLog(c, ListQuery{"Paket murah", "", QDate::currentDate(), QDate::currentDate()})
                     .value(0, "statuslog"),
            QVariant("TIDAK COCOK"));
        // The day's summary followed the outcomes: as summed again from the orders.
        const QList<QVariantList> kept = summaryOfDays(c, QDate::currentDate(), QDate::currentDate()).rows();
        // Deleting ringkasan makes summaryOfDays sum the orders again. Had the outcomes not
        // reached the summary, the kept rows would differ.
        c.exec("DELETE FROM ringkasan");
        QCOMPARE(kept, summaryOfDays(c, QDate::currentDate(), QDate::currentDate()).rows());
        QCOMPARE(kept.value(0).value(9).toInt(), 1); // Gagal: N1
    }

    // A slow reply that arrives while the next command waits goes to its own
    // order; the command in hand keeps waiting for its own.
    void aSlowReplyDuringTheNextWaitIsNotTheNextOnes()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        approveSale(c, "N1", "081234500002", {{"10", "S10"}});
        approveSale(c, "N2", "081234500003", {{"1", "S5"}});
        Rig rig(db.settings());
        QVERIFY(rig.open);
        // N1's reply comes after its wait of 2.5 s, during N2's.
        rig.sim.control(reply("+6281100000", "Trx 10 S10 ke 081234500002 berhasil", 3.5));
        // Built here rather than through runCycle, so the test can act while the cycle runs.
        DispatchWorker worker(rig.modem, rig.control, db.settings(), kHere);
        worker.setTiming(quickTiming());
        worker.setSingleCycle(true);
        worker.start();
        // A second SMS means N2 is now waiting.
        QVERIFY(rig.sim.waitForLog("sms", 2, 30000));
        // N2's own reply comes after N1's, still in N2's wait.
        QVERIFY(rig.sim.waitForLog("stored", 1, 30000));
        rig.sim.control(store("Trx 1 S5 ke 081234500003 gagal"));
        QVERIFY(worker.wait(60000) && worker.lastCycleSucceeded());

        QCOMPARE(
            replyAndOutcome(c, "penjualan", "N1"), (QVariantList{"Trx 10 S10 ke 081234500002 berhasil", "SUKSES"}));
        // Each reply went to the order it names.
        QCOMPARE(replyAndOutcome(c, "penjualan", "N2"), (QVariantList{"Trx 1 S5 ke 081234500003 gagal", "GAGAL"}));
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
        // The worker's trace file in the data directory, removed first so only this run's entries
        // are read.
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
        DispatchWorker worker(rig.modem, rig.control, server.settings(), kHere);
        DispatchWorker::Timing timing = quickTiming();
        timing.replyWait = std::chrono::seconds(60); // the server stops and the reply comes within it
        worker.setTiming(timing);
        // Watches the worker's outage and recovery signals.
        QSignalSpy unreachable(&worker, &DispatchWorker::databaseUnreachable);
        QSignalSpy reachable(&worker, &DispatchWorker::databaseReachable);
        worker.start();

        // The server goes away while the first order waits; then its reply arrives.
        QVERIFY(rig.sim.waitForLog("sms", 1, 30000));
        // The first order is sent and waiting, so the server stops inside its 60 s wait.
        QVERIFY(server.stop());
        // The service echoes the command, PIN and all.
        rig.sim.control("store {\"sender\": \"+6281100000\", \"text\": \"Trx first.1234 sukses\"}");
        // The worker must notice the outage within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(unreachable.count() >= 1, 20000);
        QTest::qWait(1000);
        // Not logged yet, so still in the modem.
        QCOMPARE(rig.sim.log("delete").size(), 0);
        // Two endings: stop the worker during the outage, or bring the database back.
        if (stoppedFirst) {
            // Nothing is lost silently: the outcome is written down, the message stays in the modem.
            rig.control.requestStop();
            QVERIFY(worker.wait(60000));
            QVERIFY(trace.open(QIODevice::ReadOnly));
            const QByteArray written = trace.readAll();
            // The trace names the table, nota, flag and reply that could not be written, with the
            // PIN masked.
            QVERIFY2(written.contains("Tidak tersimpan: penjualan nota N1 flag 1 respond Trx first.**** sukses"),
                written.constData());
            // 1234 appears nowhere in the trace.
            QVERIFY(!written.contains("1234"));
            // Every entry on a line of its own, the first one too.
            QVERIFY(written.endsWith("\r\n"));
            // chopped(1) drops the final \n so split leaves no empty last item. Each line must
            // then be a time, text and \r.
            for (const QByteArray &line : written.chopped(1).split('\n'))
                QVERIFY2(
                    QRegularExpression("^\\d\\d:\\d\\d:\\d\\d [^\r]*\r$").match(QString::fromLatin1(line)).hasMatch(),
                    line.constData());
            QCOMPARE(rig.sim.log("delete").size(), 0);
            return;
        }
        // From now on every send is answered with ok.
        rig.sim.control("autoreply {\"sender\": \"+6281100000\", \"text\": \"ok\", \"delay\": 0.3}");
        QVERIFY(server.start());

        Connection c("check-orders");
        c.setSettings(server.settings());
        QVERIFY(c.open());
        // N2 reaching flag 1 shows the worker went on after the outage.
        QTRY_COMPARE_WITH_TIMEOUT(flagAndReply(c, "penjualan", "N2").value(0), QVariant(1), 30000);
        rig.control.requestStop();
        QVERIFY(worker.wait(60000));

        // N1 gets the reply that came during the outage, stored in full with the PIN.
        QCOMPARE(flagAndReply(c, "penjualan", "N1"), (QVariantList{1, "Trx first.1234 sukses"}));
        QCOMPARE(c.select("SELECT pengirim, isipesan FROM logtrxsms ORDER BY idlog").rows(),
            (QList<QVariantList>{{"081100000", "Trx first.1234 sukses"}, {"081100000", "ok"}}));
        // Each order went out once; the outage caused no repeat.
        QCOMPARE(sentSms(rig.sim).filter("ORDER.first").size(), 1);
        QCOMPARE(sentSms(rig.sim).filter("ORDER.second").size(), 1);
        // Both messages were deleted once their rows were written.
        QCOMPARE(rig.sim.log("delete").size(), 2);
        QVERIFY(reachable.count() >= 1);
        // The outage left entries in the trace.
        QVERIFY(trace.size() > 0);
    }

    void gatewayRunsOneCycleAndStopsOnSignal()
    {
        TestDatabase db(true, true);
        approve(db.connection(), "penjualan", "N1", "ORDER.0812001.10.S5.1234");
        // N2's command holds a line break, for checking the printed log.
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
        // Options shared by both runs: the ini file, the simulator's port and the modem type.
        const QStringList common{"--ini", dir.filePath("init.ini"), "--port", sim.device(), "--type", "WAVECOM"};
        // A service that echoes the command shows the PIN in its reply.
        sim.control(reply("+6281100000", "Trx ORDER.0812001.10.S5.1234 sukses"));
        // --once runs a single cycle and then exits.
        gateway.start(KALAWA_BINARY_DIR "/src/kalawa-gateway", common + QStringList{"--once"});
        QVERIFY(gateway.waitForFinished(120000));
        QCOMPARE(gateway.exitCode(), 0);
        const QString out = QString::fromUtf8(gateway.readAllStandardOutput());
        // The printed line has KIRIM, the number in its 0 form, the command with the PIN masked,
        // and OK.
        QVERIFY2(out.contains("KIRIM 0811000111 ORDER.0812001.10.S5.**** OK"), qPrintable(out));
        QVERIFY2(out.contains("TERIMA 081100000 Trx ORDER.0812001.10.S5.**** sukses"), qPrintable(out));
        // A stored text over two lines stays on one line of the output.
        QVERIFY2(out.contains("KIRIM 0811000111 ORDER.0812002\\n.10.S5.**** OK\n"), qPrintable(out));
        // The PIN is masked in sent and received lines alike.
        QVERIFY(!out.contains("1234"));
        QCOMPARE(flagAndReply(db.connection(), "penjualan", "N2").value(0), QVariant(1));

        // SIGTERM during a reply wait: that command is finished, then it stops.
        approve(db.connection(), "penjualan", "N3", "ORDER.third");
        approve(db.connection(), "penjualan", "N4", "ORDER.fourth");
        // The 2 s delay keeps the gateway inside a reply wait when the test stops it.
        sim.control(reply("+6281100000", "late reply", 2.0));
        gateway.start(KALAWA_BINARY_DIR "/src/kalawa-gateway", common);
        // Three SMS: two from the --once run and now N3.
        QVERIFY(sim.waitForLog("sms", 3, 30000));
        // terminate sends SIGTERM. The gateway finishes N3's wait and then exits.
        gateway.terminate();
        QVERIFY(gateway.waitForFinished(120000));
        QCOMPARE(flagAndReply(db.connection(), "penjualan", "N3"), (QVariantList{1, "late reply"}));
        // N4 was never sent.
        QCOMPARE(flagAndReply(db.connection(), "penjualan", "N4").value(0), QVariant(0));
        QCOMPARE(sim.log("sms").size(), 3);
    }

    // Gateways on modems of their own share one queue: each command goes out
    // once, and none pauses between batches while commands wait.
    void twoGatewaysShareASteadyQueueWithoutPausing()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        int approved = 0;
        // Approves count more orders, numbered on from approved.
        const auto approveMore = [&](int count) {
            for (int end = approved + count; approved < end; ++approved)
                approve(c, "penjualan", QString("S%1").arg(approved), QString("ORDER.0812.%1.S5.1234").arg(approved));
        };
        // Orders still waiting to be claimed.
        const auto queued = [&] { return c.select("SELECT COUNT(*) FROM penjualan WHERE flag=0").firstText().toInt(); };
        approveMore(12);
        Rig first(db.settings());
        Rig second(db.settings());
        QVERIFY(first.open && second.open);
        DispatchWorker::Timing timing = quickTiming();
        // A pause between batches would outlast every wait of this test.
        timing.idlePause = std::chrono::hours(1);
        std::vector<std::unique_ptr<DispatchWorker>> workers;
        // Each rig has its own simulator and port, but both workers share the database and
        // workstation id.
        for (Rig *rig : {&first, &second}) {
            rig->sim.control("autoreply {\"sender\": \"+6281100000\", \"text\": \"ok\", \"delay\": 0.2}");
            workers.push_back(std::make_unique<DispatchWorker>(rig->modem, rig->control, db.settings(), kHere));
            workers.back()->setTiming(timing);
            workers.back()->start();
        }
        // More approvals while they send, before the queue runs dry.
        while (approved < 40) {
            QTRY_VERIFY_WITH_TIMEOUT(queued() <= 6, 120000);
            approveMore(6);
        }
        // Every approved order reaches flag 1.
        QTRY_COMPARE_WITH_TIMEOUT(
            c.select("SELECT COUNT(*) FROM penjualan WHERE flag=1").firstText().toInt(), approved, 120000);
        for (Rig *rig : {&first, &second})
            rig->control.requestStop();
        for (const auto &worker : workers)
            QVERIFY(worker->wait(60000));

        const QStringList sent = sentSms(first.sim) + sentSms(second.sim);
        QCOMPARE(sent.size(), approved);
        // No duplicates: each order's text went out once across both modems.
        QCOMPARE(QSet<QString>(sent.begin(), sent.end()).size(), approved);
        // Both took batch after batch.
        QVERIFY(first.sim.log("sms").size() > 5);
        QVERIFY(second.sim.log("sms").size() > 5);
    }

    void theChipsBalanceByUssdOrSms_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("simulator");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("low");
        // Each row gives the balance code, simulator options, the answer, the answer as kept, the
        // amount, the chip number, the note and whether it warns.
        QTest::newRow("USSD below the threshold")
            << "*776#" << QStringList{"--number", "+6281200000001"} << "Sisa saldo Anda Rp 450.000"
            << "Sisa saldo Anda Rp 450.000" << 450000.0 << "081200000001"
            << "Saldo chip 081200000001 tinggal Rp 450.000" << true;
        // An answer that echoes the keyword keeps no PIN.
        QTest::newRow("SMS keyword, a SIM without its number")
            << "SAL" << QStringList{} << "SAL.1234: Saldo MKIOS Anda 1.250.000"
            << "SAL.****: Saldo MKIOS Anda 1.250.000" << 1250000.0 << ""
            << "Saldo chip 3: Rp 1.250.000" << false;
    }
    void theChipsBalanceByUssdOrSms()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, simulator);
        QFETCH(QString, answer);
        QFETCH(QString, kept);
        QFETCH(double, amount);
        QFETCH(QString, chip);
        QFETCH(QString, note);
        QFETCH(bool, low);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Sets the balance code and a threshold of 500000 for the warning.
        c.exec("UPDATE setting SET kodesaldo=" + sql::text(code) + ",batassaldo=500000");
        Rig rig(db.settings(), simulator);
        QVERIFY(rig.open);
        // The same answer is offered as the USSD answer and as the SMS reply, so either path finds
        // it.
        rig.sim.control("ussd " + answer);
        rig.sim.control(reply("+6281100000", answer));
        QList<QVariantList> notes;
        // Connected before start, so the single cycle's balance note is caught.
        QVERIFY(rig.runCycle([&](DispatchWorker &worker) {
            QObject::connect(&worker, &DispatchWorker::chipBalanceRead, [&](const QString &text, bool warn) {
                notes << QVariantList{text, warn};
            });
        }));

        // Exactly one reading in the cycle.
        QCOMPARE(notes, (QList<QVariantList>{{note, low}}));
        QCOMPARE(c.select("SELECT pcmodem, portmodem, nomorchip, isipesan, saldo FROM saldochip").rows(),
            (QList<QVariantList>{{kHere, "3", chip, kept, amount}}));
        if (code.startsWith('*')) {
            QCOMPARE(rig.sim.log("ussd").value(0).value("code").toString(), code);
            QCOMPARE(rig.sim.log("sms").size(), 0);
        } else {
            // The keyword goes with the PIN to the MKIOS number; its answer is logged like any SMS.
            QCOMPARE(sentSms(rig.sim), QStringList{"+62811000111 SAL.1234"});
            // Logged as received, PIN and all, while saldochip keeps it masked.
            QCOMPARE(c.select("SELECT isipesan FROM logtrxsms").firstText(), answer);
        }
    }

    void theBalanceIsAskedAgainAfterFiftySends()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // 52 orders, so the fiftieth send falls inside the run with two more after it.
        c.exec("UPDATE setting SET kodesaldo=\"*776#\",intervalsaldo=0");
        for (int i = 0; i < 52; ++i)
            approve(c, "penjualan", QString("N%1").arg(i), QString("ORDER.0812.%1.S5.1234").arg(i));
        Rig rig(db.settings());
        QVERIFY(rig.open);
        rig.sim.control("autoreply {\"sender\": \"+6281100000\", \"text\": \"ok\", \"delay\": 0}");
        DispatchWorker worker(rig.modem, rig.control, db.settings(), kHere);
        worker.setTiming(quickTiming());
        worker.start();
        // The worker runs on over several cycles until all 52 are done.
        QTRY_COMPARE_WITH_TIMEOUT(
            c.select("SELECT COUNT(*) FROM penjualan WHERE flag=1").firstText(), QString("52"), 180000);
        rig.control.requestStop();
        QVERIFY(worker.wait(60000));

        // At the start, then right after the fiftieth command.
        QStringList order;
        for (const QJsonObject &entry : rig.sim.log())
            if (const QString kind = entry.value("kind").toString(); kind == "ussd" || kind == "sms")
                order << kind;
        // One USSD before the first send, fifty SMS, a second USSD, then the last two SMS.
        QCOMPARE(order, (QStringList{"ussd"} + QStringList(50, "sms") + QStringList{"ussd", "sms", "sms"}));
        // Each reading is stored, two in all.
        QCOMPARE(c.select("SELECT COUNT(*) FROM saldochip").firstText(), QString("2"));
    }

private:
    // Temporary data directory shared by every test and kept for the whole run.
    QTemporaryDir m_data;
};

QTEST_GUILESS_MAIN(TestDispatchWorker)
#include "tst_dispatchworker.moc"
