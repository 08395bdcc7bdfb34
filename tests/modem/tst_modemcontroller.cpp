#include "app/mainwindow.h"
#include "db/sql.h"
#include "modem/modemcontroller.h"
#include "modemsimulator.h"
#include "support/privateserver.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

DispatchWorker::Timing quickTiming()
{
    DispatchWorker::Timing timing;
    timing.replyWait = std::chrono::milliseconds(3000);
    timing.idlePause = std::chrono::milliseconds(100);
    return timing;
}

// One order of today, approved on this workstation.
void queueOrder(Connection &c)
{
    c.exec("INSERT INTO penjualan (nota, tanggal, approval, flag, formatsms) VALUES (\"N1\", "
        + sql::date(QDate::currentDate()) + ", \"spv|0A1B2C3D\", 0, \"ORDER.0812.10.S5.1234\")");
}

// "RUN MODEM" on the simulator; true once the order has gone out.
bool runUntilSent(MainWindow &main, const ModemSimulator &sim, std::chrono::milliseconds replyWait)
{
    DispatchWorker::Timing timing = quickTiming();
    timing.replyWait = replyWait;
    main.modemController()->setWorkerTiming(timing);
    main.findChild<QComboBox *>("cport2")->setEditText(sim.device());
    main.findChild<QPushButton *>("JvXPButton6")->click();
    return sim.waitForLog("sms", 1, 20000);
}

// True once the modem was asked for its messages after the order went out:
// only the reply wait lists then, so the worker is in it.
bool listedAfterTheOrder(const ModemSimulator &sim)
{
    const QStringList commands = sim.commands();
    qsizetype i = commands.size();
    while (i > 0 && !commands[i - 1].endsWith(u'\x1a'))
        --i;
    return i > 0 && commands.indexOf("AT+CMGL=4", i) >= 0;
}

// Until the worker is in the reply wait of the order it sent, and the window
// has taken in what the worker told it on the way there.
bool waitForReplyWait(const ModemSimulator &sim)
{
    if (!QTest::qWaitFor([&] { return listedAfterTheOrder(sim); }, 60000))
        return false;
    // Its signals were posted before its listing reached the modem.
    QCoreApplication::processEvents();
    return true;
}

// The event loop until the program quits (0), or 1 when it has not ended within a minute.
int runUntilTheProgramEnds()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    return QCoreApplication::exec();
}

// The database (with the order queued, or none), the simulator, and the main
// window connected to the database.
struct Desk
{
    explicit Desk(bool orderQueued)
    {
        if (orderQueued)
            queueOrder(db.connection());
        main.connection().setSettings(db.settings());
        opened = main.connection().open();
    }
    QString flagAndReply()
    {
        return db.connection().select("SELECT CONCAT(flag,'|',respond) FROM penjualan").firstText();
    }

    TestDatabase db{true, true};
    ModemSimulator sim; // accepts the orders; replies only when the test says so
    QTemporaryDir folder;
    MainWindow main{folder.path()};
    bool opened = false;
};

} // namespace

// "RUN MODEM", "DISABLE MODEM" and the two requests, from the main window.
class TestModemController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        qputenv("KALAWA_DATA_DIR", m_data.path().toLocal8Bit());
        qputenv("KALAWA_WORKSTATION_ID", "0A1B2C3D");
        Messages::setRecording(true);
    }

    void runAndDisableWithoutBlockingTheWindow()
    {
        Desk desk(true);
        QVERIFY(desk.opened);
        MainWindow &main = desk.main;
        ModemSimulator &sim = desk.sim;
        auto *run = main.findChild<QPushButton *>("JvXPButton6");
        auto *disable = main.findChild<QPushButton *>("JvXPButton9");
        QVERIFY(run && disable && run->isEnabled() && disable->isEnabled());

        Messages::clearShown();
        main.findChild<QComboBox *>("cport2")->setEditText(m_data.filePath("no-such-device"));
        run->click();
        QCOMPARE(Messages::shown(), QStringList{"Error Access com " + m_data.filePath("no-such-device")});
        QVERIFY(run->isEnabled() && disable->isEnabled());

        // The order goes out and its reply wait would last a minute: a stop waits for its end.
        QVERIFY(runUntilSent(main, sim, std::chrono::minutes(1)));
        QVERIFY(!run->isEnabled() && disable->isEnabled());
        QVERIFY(waitForReplyWait(sim));

        disable->click();
        QVERIFY2(main.modemController()->workerRunning(), "the click does not wait for the worker");
        QVERIFY(!run->isEnabled() && !disable->isEnabled());
        sim.control("store {\"sender\": \"+6281100000\", \"text\": \"Trx sukses\"}");
        QTRY_VERIFY_WITH_TIMEOUT(run->isEnabled(), 60000);
        QVERIFY(!disable->isEnabled());
        QVERIFY(!main.modemController()->workerRunning());
        QCOMPARE(desk.flagAndReply(), QString("1|Trx sukses"));
    }

    void disableDuringAReplyWaitSaysHowLongItTakes()
    {
        Desk desk(true);
        QVERIFY(desk.opened);
        MainWindow &main = desk.main;
        ModemSimulator &sim = desk.sim;
        QVERIFY(runUntilSent(main, sim, std::chrono::seconds(20)));
        QVERIFY(waitForReplyWait(sim));

        main.findChild<QPushButton *>("JvXPButton9")->click();
        const QRegularExpression note("^Modem berhenti setelah balasan \\(sisa (\\d+) detik\\)$");
        const auto secondsLeft = [&] { return note.match(main.statusText(MainWindow::PanelModem)).captured(1); };
        QVERIFY2(!secondsLeft().isEmpty(), qPrintable(main.statusText(MainWindow::PanelModem)));
        const int first = secondsLeft().toInt();
        QVERIFY(first > 0 && first <= 20);
        // The listing of the wait goes on underneath; the note keeps its place and counts down.
        QTRY_VERIFY_WITH_TIMEOUT(!secondsLeft().isEmpty() && secondsLeft().toInt() < first, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(main.findChild<QPushButton *>("JvXPButton6")->isEnabled(), 60000);
        QCOMPARE(main.statusText(MainWindow::PanelModem), QString("Modem berhenti"));
    }

    void theStatusBarShowsTheWorkersDatabaseFailure()
    {
        PrivateServer server;
        QVERIFY(server.isValid());
        QTemporaryDir folder;
        MainWindow main(folder.path());
        main.connection().setSettings(server.settings());
        QVERIFY(main.connection().open());
        queueOrder(main.connection());
        ModemSimulator sim;
        QVERIFY(runUntilSent(main, sim, std::chrono::seconds(60)));

        QVERIFY(server.stop());
        sim.control("store {\"sender\": \"+6281100000\", \"text\": \"Trx sukses\"}");
        QTRY_VERIFY_WITH_TIMEOUT(
            main.statusText(MainWindow::PanelModem).startsWith("Database tidak terhubung: "), 20000);
        QVERIFY(!main.statusText(MainWindow::PanelModem).contains('\n'));
        QVERIFY(server.start());
        Connection check("check-orders");
        check.setSettings(server.settings());
        QVERIFY(check.open());
        QTRY_COMPARE_WITH_TIMEOUT(check.select("SELECT flag, respond FROM penjualan").rows().value(0),
            (QVariantList{1, "Trx sukses"}), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !main.statusText(MainWindow::PanelModem).startsWith("Database tidak terhubung"), 10000);
        main.findChild<QPushButton *>("JvXPButton9")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!main.modemController()->workerRunning(), 30000);
    }

    // The two requests, and the chip's balance that the worker asks first.
    void requestsReachTheWorkerAndTheBalanceTheWindow()
    {
        TestDatabase db(true, true);
        db.connection().exec("UPDATE setting SET kodesaldo=\"*776#\",batassaldo=500000");
        ModemSimulator sim({"--number", "+6281200000001"});
        sim.control("ussd Sisa pulsa Rp 5.000");
        QTemporaryDir folder;
        MainWindow main(folder.path());
        main.connection().setSettings(db.settings());
        QVERIFY(main.connection().open());
        main.modemController()->setWorkerTiming(quickTiming());
        main.findChild<QComboBox *>("cport2")->setEditText(sim.device());
        main.findChild<QLineEdit *>("edial")->setText("*123#");
        main.findChild<QPushButton *>("bdial")->click();
        main.findChild<QLineEdit *>("esms")->setText("INFO");
        main.findChild<QPushButton *>("bsmsproses")->click();
        main.findChild<QPushButton *>("JvXPButton6")->click();

        QVERIFY(sim.waitForLog("ussd", 2, 20000));
        QCOMPARE(sim.log("ussd").at(0).value("code").toString(), QString("*776#"));
        QCOMPARE(sim.log("ussd").at(1).value("code").toString(), QString("*123#"));
        QVERIFY(sim.waitForLog("sms", 1, 20000));
        QCOMPARE(sim.log("sms").first().value("text").toString(), QString("INFO"));
        QTRY_COMPARE_WITH_TIMEOUT(
            db.connection().select("SELECT pengirim FROM logtrxsms").firstText(), QString("*123#"), 10000);
        const QString warning = "Saldo chip 081200000001 tinggal Rp 5.000";
        QTRY_COMPARE_WITH_TIMEOUT(main.statusText(MainWindow::PanelBalance), warning, 10000);
        // The Setting tab shows it among every modem's latest.
        QTRY_COMPARE_WITH_TIMEOUT(
            main.findChild<ListGrid *>("gridsaldochip")->result().value(0, "Keterangan"), QVariant(warning), 10000);
        main.findChild<QPushButton *>("JvXPButton9")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!main.modemController()->workerRunning(), 30000);
    }

    void closingWhileRunningAsksAndEndsAfterTheCommandInHand()
    {
        Desk desk(true);
        QVERIFY(desk.opened);
        MainWindow &main = desk.main;
        ModemSimulator &sim = desk.sim;
        main.show();
        QVERIFY(runUntilSent(main, sim, std::chrono::minutes(1)));
        QVERIFY(waitForReplyWait(sim));

        // The question says a reply is awaited. No: the program and the worker run on.
        QTRY_VERIFY(main.modemController()->replySecondsLeft() >= 0);
        Messages::clearShown();
        Messages::setNextAnswer(false);
        QVERIFY(!main.close());
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY2(QRegularExpression("^Modem masih menunggu balasan perintah yang sudah terkirim \\(paling lama \\d+ "
                                    "detik lagi\\)\\. Tutup Kalawa setelah balasan itu\\?$")
                     .match(Messages::shown().at(0))
                     .hasMatch(),
            qPrintable(Messages::shown().at(0)));
        QVERIFY(main.isVisible());
        QVERIFY(main.modemController()->workerRunning());
        QVERIFY(!main.findChild<QPushButton *>("JvXPButton6")->isEnabled());

        // Yes: the window does not wait for the worker; a second close asks nothing more.
        Messages::setNextAnswer(true);
        QVERIFY(!main.close());
        QVERIFY2(main.modemController()->workerRunning(), "the close does not wait for the worker");
        QVERIFY(!main.close());
        QCOMPARE(Messages::shown().size(), 2);

        // The reply of the command in hand is stored, then the program ends.
        sim.control("store {\"sender\": \"+6281100000\", \"text\": \"Trx sukses\"}");
        QCOMPARE(runUntilTheProgramEnds(), 0);
        QVERIFY(!main.isVisible());
        QVERIFY(!main.modemController()->workerRunning());
        QCOMPARE(desk.flagAndReply(), QString("1|Trx sukses"));
    }

    void closingCutsTheReplyWaitShort()
    {
        TestDatabase db(true, true);
        queueOrder(db.connection());
        ModemSimulator sim; // accepts the order, never replies
        QTemporaryDir folder;
        auto main = std::make_unique<MainWindow>(folder.path());
        main->connection().setSettings(db.settings());
        QVERIFY(main->connection().open());
        QVERIFY(runUntilSent(*main, sim, std::chrono::minutes(1)));
        QVERIFY(waitForReplyWait(sim));

        // Read once the worker has ended with the window: no other thread touches it then.
        QSignalSpy waitEnds(main->modemController()->worker(), &DispatchWorker::replyWaitOver);
        main.reset();
        QCOMPARE(waitEnds.size(), 1);
        QVERIFY2(waitEnds.first().first().value<DispatchWorker::ReplyWaitEnd>() == DispatchWorker::ReplyWaitEnd::Abort,
            "the program does not wait out a reply at its end");
        QCOMPARE(db.connection().select("SELECT flag, respond FROM penjualan").rows().value(0), (QVariantList{1, ""}));
    }

    // A modem that stopped answering during a reply wait: the window closes
    // within seconds, not after the wait and every timeout of the modem.
    void closingWithASilentModemEndsWithinSeconds()
    {
        Desk desk(true);
        QVERIFY(desk.opened);
        MainWindow &main = desk.main;
        ModemSimulator &sim = desk.sim;
        main.show();
        QVERIFY(runUntilSent(main, sim, std::chrono::minutes(1)));
        QVERIFY(waitForReplyWait(sim));
        sim.control("silent on");

        Messages::setNextAnswer(true);
        QElapsedTimer closing;
        closing.start();
        QVERIFY(!main.close());
        QCOMPARE(runUntilTheProgramEnds(), 0);
        QVERIFY2(closing.elapsed() < 10000, qPrintable(QString::number(closing.elapsed())));
        QVERIFY(!main.modemController()->workerRunning());
        QCOMPARE(desk.flagAndReply(), QString("1|"));
    }

    // "DISABLE MODEM" while a command goes out to a modem that stopped
    // answering: the worker ends on its own, and the command, which may or may
    // not have left, stays in flight rather than failed or sent again.
    void disablingWithASilentModemLeavesTheCommandInFlight()
    {
        Desk desk(false);
        QVERIFY(desk.opened);
        MainWindow &main = desk.main;
        ModemSimulator &sim = desk.sim;
        main.modemController()->setWorkerTiming(quickTiming());
        main.findChild<QComboBox *>("cport2")->setEditText(sim.device());
        main.findChild<QPushButton *>("JvXPButton6")->click();
        QVERIFY(sim.waitForLog("list", 1, 30000)); // started, its first round done
        sim.control("silent on");
        queueOrder(desk.db.connection());
        QTRY_COMPARE_WITH_TIMEOUT(desk.flagAndReply(), QString("2|"), 60000);

        QElapsedTimer stopping;
        stopping.start();
        main.findChild<QPushButton *>("JvXPButton9")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!main.modemController()->workerRunning(), 30000);
        QVERIFY2(stopping.elapsed() < 10000, qPrintable(QString::number(stopping.elapsed())));
        QCOMPARE(desk.flagAndReply(), QString("2|"));
    }

private:
    QTemporaryDir m_data;
};

QTEST_MAIN(TestModemController)
#include "tst_modemcontroller.moc"
