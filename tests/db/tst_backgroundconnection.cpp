#include "db/backgroundconnection.h"
#include "db/connection.h"
#include "support/testdatabase.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>
#include <optional>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// What one run ended with: its value, or the error it failed with.
struct Outcome
{
    std::optional<QString> value;
    bool failed = false;
};

void runText(BackgroundConnection &background, const QString &statement, Outcome &outcome)
{
    background.run<QString>([statement](Connection &c) { return c.select(statement).firstText(); },
        [&outcome](const QString &value) { outcome.value = value; },
        [&outcome](std::exception_ptr) { outcome.failed = true; });
}

} // namespace

class TestBackgroundConnection : public QObject
{
    Q_OBJECT
private slots:
    // The parts of a window share its one background connection, each
    // getting its own results; another window has its own.
    void aWindowsPartsShareOneConnection()
    {
        TestDatabase db;
        const int before = BackgroundConnection::openConnections();
        Outcome first, second, other;
        {
            BackgroundConnection list(db.connection());
            BackgroundConnection report(db.connection());
            runText(list, "SELECT CONCAT('a', CONNECTION_ID())", first);
            runText(report, "SELECT CONCAT('b', CONNECTION_ID())", second);
            QTRY_VERIFY(first.value && second.value);
            QCOMPARE(first.value->mid(1), second.value->mid(1));
            QVERIFY(first.value->startsWith('a') && second.value->startsWith('b'));
            QCOMPARE(BackgroundConnection::openConnections(), before + 1);

            Connection otherWindow("other-window");
            otherWindow.setSettings(db.settings());
            QVERIFY(otherWindow.open());
            BackgroundConnection its(otherWindow);
            runText(its, "SELECT CONNECTION_ID()", other);
            QTRY_VERIFY(other.value);
            QVERIFY(*other.value != first.value->mid(1));
            QCOMPARE(BackgroundConnection::openConnections(), before + 2);
        }
        // Closed with the last part of each window.
        QCOMPARE(BackgroundConnection::openConnections(), before);
    }

    // A cancel ends its own object's work alone: the statement of another
    // part of the window runs on, and work queued behind the cancelled one
    // starts at once.
    void aCancelEndsOnlyItsOwnWork()
    {
        TestDatabase db;
        BackgroundConnection slow(db.connection());
        BackgroundConnection quick(db.connection());
        Outcome slowOutcome, quickOutcome;
        runText(slow, "SELECT SLEEP(1)", slowOutcome);
        runText(quick, "SELECT 'quick'", quickOutcome);
        quick.cancel();
        QTRY_VERIFY(slowOutcome.value);
        QCOMPARE(*slowOutcome.value, QString("0")); // slept to the end
        QTest::qWait(200);
        QVERIFY(!quickOutcome.value && !quickOutcome.failed);

        Outcome killed, behind;
        runText(slow, "SELECT SLEEP(30)", killed);
        runText(quick, "SELECT 'behind'", behind);
        QTest::qWait(300); // the sleep is running
        QElapsedTimer timer;
        timer.start();
        slow.cancel();
        QTRY_VERIFY(behind.value);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(*behind.value, QString("behind"));
        QVERIFY(!killed.value && !killed.failed);
    }

    // The window's last part going while its statement runs: the statement is
    // killed, so the window closes at once instead of after it; a part that
    // outlives its window connection goes without touching it.
    void goingEndsTheRunningStatement()
    {
        TestDatabase db;
        QElapsedTimer timer;
        {
            BackgroundConnection part(db.connection());
            Outcome never;
            runText(part, "SELECT SLEEP(30)", never);
            QTest::qWait(300); // the sleep is running
            timer.start();
        }
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));

        auto window = std::make_unique<Connection>("short-lived-window");
        window->setSettings(db.settings());
        QVERIFY(window->open());
        auto outlives = std::make_unique<BackgroundConnection>(*window);
        Outcome dropped;
        runText(*outlives, "SELECT SLEEP(0.5)", dropped);
        QTest::qWait(100);
        window.reset();
        outlives->cancel();
        outlives.reset();
        QVERIFY(!dropped.value && !dropped.failed);
    }

    // A part of the window that goes while its work waits gets nothing delivered.
    void workOfAPartGoneIsDropped()
    {
        TestDatabase db;
        BackgroundConnection stays(db.connection());
        Outcome blocker, gone, after;
        runText(stays, "SELECT SLEEP(0.5)", blocker);
        {
            BackgroundConnection leaves(db.connection());
            runText(leaves, "SELECT 'never'", gone);
        }
        QTRY_VERIFY(blocker.value);
        runText(stays, "SELECT 'after'", after);
        QTRY_VERIFY(after.value);
        QVERIFY(!gone.value && !gone.failed);
    }
};

QTEST_MAIN(TestBackgroundConnection)
#include "tst_backgroundconnection.moc"
