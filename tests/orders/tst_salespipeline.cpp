/*
 * Drives one sale through the sales tab, its order window, a modem dispatch and the daily report,
 * once for a reply recorded as "SUKSES" and once for one recorded as "GAGAL". The order is
 * entered, set LUNAS and approved through the tab's buttons. A ModemSimulator run then sends it
 * and answers with the row's reply, and the list and report are read back. Every step waits
 * through searched or lookedUp, because the tab and window answer after the click returns.
 */
#include "base/session.h"
#include "master/filterlists.h"
#include "modem/modemsimulator.h"
#include "orders/dailyreporttab.h"
#include "orders/salestab.h"
#include "support/controls.h"
#include "support/listsearch.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// The one workstation value, given both to the Session and to runDispatchCycle so that the two use
// the same value.
const QString kHere = QStringLiteral("0A1B2C3D");

} // namespace

// An order from the window to the modem and back into the list.
class TestSalesPipeline : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs the modem's reply with the "hasil" text and the success and failure counts it
    // must produce; only one order is sent, so the counts are 1 and 0 or 0 and 1.
    void orderGoesOutAndItsReplyShows_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("succeeded");
        QTest::addColumn<int>("failed");
        QTest::newRow("carried out") << "Trx sukses"
                                     << "SUKSES" << 1 << 0;
        QTest::newRow("refused") << "Transaksi gagal, saldo tidak cukup"
                                 << "GAGAL" << 0 << 1;
    }
    void orderGoesOutAndItsReplyShows()
    {
        QFETCH(QString, reply);
        QFETCH(QString, outcome);
        QFETCH(int, succeeded);
        QFETCH(int, failed);
        QTemporaryDir data;
        qputenv("KALAWA_DATA_DIR", data.path().toLocal8Bit());
        Messages::setRecording(true);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", kHere};
        QWidget main;
        auto *tab = new SalesTab(c, session, &main);
        tab->setPaymentMethods(paymentMethodFilterItems(c));

        click(tab, "BitBtn10");
        QVERIFY(searched(*tab));
        QWidget *order = main.findChild<QWidget *>("Tfrtambahjual");
        QVERIFY(lookedUp(order));
        auto *grid = child<QTableWidget>(order, "NextGrid1");
        // Row 0 holds S5 and row 1 holds S10, so the order is 3 of S5 and 2 of S10 for the outlet
        // found by the digits 0003, in the order the sent text lists them.
        grid->item(0, 3)->setText("3");
        grid->item(1, 3)->setText("2");
        child<QLineEdit>(order, "e4digitrs")->setText("0003");
        child<QComboBox>(order, "ccanvas")->setEditText("CV02");
        child<QComboBox>(order, "ccarabayar")->setEditText("TRANSFER");
        click(order, "JvXPButton4");
        QVERIFY(searched(*tab));
        order->close();
        // BitBtn25 asks before it sets the order LUNAS, and bapprov asks before it approves, so
        // each question is answered yes in advance.
        Messages::setNextAnswer(true);
        click(tab, "BitBtn25");
        QVERIFY(searched(*tab));
        Messages::setNextAnswer(true);
        click(tab, "bapprov");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown().last(), QString("Approval Nota 0001 BERHASIL"));

        ModemSimulator sim;
        QVERIFY(runDispatchCycle(sim, db.settings(), kHere, reply));
        QCOMPARE(sim.log("sms").value(0).value("text").toString(), QString("ORDER.081234500003.3.S5,2.S10.1234"));

        click(tab, "BitBtn9");
        QVERIFY(searched(*tab));
        auto *list = child<ListGrid>(tab, "DBGrid2");
        // The order's two lines are two list rows, and each carries the flag, the reply and the
        // outcome.
        QCOMPARE(list->result().rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(list->result().value(row, "flag"), QVariant("TERKIRIM"));
            QCOMPARE(list->result().value(row, "respond"), QVariant(reply));
            QCOMPARE(list->result().value(row, "hasil"), QVariant(outcome));
        }
        // The totals text ends with both counts, e.g. ", Sukses 0, Gagal 1" for the refused row;
        // on failure the whole text is printed.
        QVERIFY2(tab->totals().endsWith(QString(", Sukses %1, Gagal %2").arg(succeeded).arg(failed)),
            qPrintable(tab->totals()));

        // The day's report counts the order by its outcome.
        DailyReportTab report(c);
        click(&report, "btampil");
        QVERIFY(searched(report));
        const ResultSet &days = child<ListGrid>(&report, "gridharian")->result();
        // One day row and the TOTAL row; the day row counts the single nota under this row's
        // outcome.
        QCOMPARE(days.rowCount(), 2);
        QCOMPARE(days.value(0, "Nota Penjualan"), QVariant(1));
        QCOMPARE(days.value(0, "Sukses"), QVariant(succeeded));
        QCOMPARE(days.value(0, "Gagal"), QVariant(failed));
        QCOMPARE(days.value(1, "Tanggal"), QVariant("TOTAL"));
    }
};

QTEST_MAIN(TestSalesPipeline)
#include "tst_salespipeline.moc"
