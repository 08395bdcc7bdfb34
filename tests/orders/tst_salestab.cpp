/*
 * Exercises the sales tab and its order window against a TestDatabase or a PrivateServer. The
 * slots cover entering, pricing and saving orders, settling and approving them, and changing and
 * deleting them. They also cover a customer terminal, and the window while another connection
 * holds locks or the server is gone. Each slot builds its own database, Session and main window,
 * clicks buttons by object name, and waits through searched or lookedUp because the work finishes
 * after the click. StallMeter bounds how long the window stops answering, and Messages records
 * every shown message so that texts and their order can be compared.
 */
#include "accounts/staff.h"
#include "base/session.h"
#include "master/filterlists.h"
#include "master/partners.h"
#include "orders/salestab.h"
#include "orders/saleswindow.h"
#include "support/controls.h"
#include "support/listsearch.h"
#include "support/privateserver.h"
#include "support/stallmeter.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Text of the QLabel with the given object name inside the given widget; used for totals and for
// the outlet and canvaser names.
QString text(QWidget *in, const char *label)
{
    return child<QLabel>(in, label)->text();
}

// Every column of every stored sales line in idx order, so that two reads can be compared whole to
// show that nothing was written.
QList<QVariantList> stored(Connection &c)
{
    return c.select("SELECT * FROM penjualan ORDER BY idx").rows();
}

// Today's order 0001 of kasir1, not approved: one line of S10.
void storeNota0001(Connection &c)
{
    // The approval column is left out of the insert, so the tab's approval path has an order to
    // approve.
    c.exec("INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,grandtotal,"
           "idcanvaser,carabayar,userid) VALUES (CURDATE(),'10:00:00','0001','081234500002','S10',1,10500,10500,"
           "10500,'CV01','TUNAI','kasir1')");
}

} // namespace

class TestSalesTab : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each slot: messages are recorded, and the previous slot's record is cleared so
    // each slot compares only its own.
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    // A save and an approval that the server makes wait (another
    // workstation's transaction holds what they need): the window goes on
    // painting and answering, and each is answered when the server is free.
    void theWindowAnswersWhileTheServerMakesItWait()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        storeNota0001(c);
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new SalesTab(c, session, &main);
        tab->search();
        QVERIFY(searched(*tab));
        // A second connection with the same settings plays the other workstation; its transactions
        // hold what the tab's connection needs.
        Connection other("other-workstation");
        other.setSettings(db.settings());
        QVERIFY(other.open());

        // The approval waits for the order's rows.
        other.exec("START TRANSACTION");
        // FOR UPDATE takes row locks on nota 0001 that last until COMMIT, so the approval of that
        // order blocks on the server.
        other.select("SELECT * FROM penjualan WHERE nota='0001' FOR UPDATE");
        Messages::setNextAnswer(true);
        // Measures the longest stall from here on, which must stay under 200 ms although the
        // server holds the approval for the whole second of qWait.
        StallMeter approving;
        QTest::mouseClick(child<QPushButton>(tab, "bapprov"), Qt::LeftButton);
        QTest::qWait(1000);
        // Releasing the locks lets the blocked approval finish; searched then waits for its list
        // refresh.
        other.exec("COMMIT");
        QVERIFY(searched(*tab));
        QVERIFY2(approving.longest() < 200, qPrintable(QString::number(approving.longest())));
        QCOMPARE(Messages::shown().last(), QString("Approval Nota 0001 BERHASIL"));

        // The save waits for the numbering of sales.
        click(tab, "BitBtn10");
        QWidget *order = visibleWindow(main, "Tfrtambahjual");
        QVERIFY(order);
        QVERIFY(lookedUp(order));
        child<QTableWidget>(order, "NextGrid1")->item(0, 3)->setText("2");
        child<QLineEdit>(order, "e4digitrs")->setText("0002");
        child<QComboBox>(order, "ccanvas")->setEditText("CV01");
        child<QComboBox>(order, "ccarabayar")->setEditText("TUNAI");
        // The upsert locks the notaguard row for 'penjualan' until COMMIT, and the save needs that
        // row to number its nota, so the save blocks.
        other.exec("START TRANSACTION");
        other.exec("INSERT INTO notaguard (tabel) VALUES ('penjualan') ON DUPLICATE KEY UPDATE dipakai=dipakai+1");
        Messages::setNextAnswer(false); // no receipt
        StallMeter saving;
        QTest::mouseClick(child<QPushButton>(order, "JvXPButton4"), Qt::LeftButton);
        QTest::qWait(1000);
        // A second into the block, the window still reports the save as in progress.
        QVERIFY(qobject_cast<EntryWindow *>(order)->isWorking());
        // A close during the save leaves the window open until the save answers.
        order->close(); // waits for the answer
        QVERIFY(order->isVisible());
        other.exec("COMMIT");
        // Up to 30 s for the save to finish once the lock is gone; with 0001 already stored it
        // gets nota 0002.
        QVERIFY(QTest::qWaitFor([&] { return !working(order); }, 30000));
        QVERIFY2(saving.longest() < 200, qPrintable(QString::number(saving.longest())));
        QCOMPARE(Messages::shown().last(), QString("Data Nota 0002 telah tersimpan, Cetak Nota ?"));
        QCOMPARE(c.select("SELECT COUNT(*) FROM penjualan WHERE nota='0002'").firstText(), QString("1"));
    }

    // Another workstation holds the product table (a LOCK TABLES of its
    // own): the order window opens and answers while its catalogue waits, a
    // save pressed meanwhile waits for the form, and once the server answers
    // the form is filled and takes the order.
    void theOrderWindowOpensWhileTheCatalogueIsLocked()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        const std::unique_ptr<Connection> other = db.otherWorkstation();
        // A WRITE lock from another session blocks every read of produk through c, including the
        // catalogue the window loads when it opens.
        other->exec("LOCK TABLES produk WRITE");

        StallMeter opening;
        const QPointer<SalesOrderWindow> order = new SalesOrderWindow(c, session, &main);
        order->show();
        // A full second with the catalogue blocked: the window must keep answering, with an empty
        // grid and isLookingUp true.
        QTest::qWait(1000);
        QVERIFY2(opening.longest() < 200, qPrintable(QString::number(opening.longest())));
        auto *grid = child<QTableWidget>(order, "NextGrid1");
        QVERIFY(order->isLookingUp());
        QCOMPARE(grid->rowCount(), 0);
        // On an empty grid a save does nothing: pressed now, it waits and checks the filled form.
        QTest::mouseClick(child<QPushButton>(order, "JvXPButton4"), Qt::LeftButton);
        // The save pressed on the empty grid is held, not refused: isWorking is true and nothing
        // is shown until the catalogue arrives.
        QVERIFY(order->isWorking());
        QVERIFY(Messages::shown().isEmpty());
        other->exec("UNLOCK TABLES");
        QVERIFY(lookedUp(order));
        QVERIFY2(opening.longest() < 200, qPrintable(QString::number(opening.longest())));
        // Once the lock is released, five catalogue rows and the form's defaults arrive; the held
        // save then checks the filled form and stops at the missing outlet, its only message.
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(child<QComboBox>(order, "ccarabayar")->currentText(), QString("TUNAI"));
        QVERIFY(!child<QLineEdit>(order, "ewaktujual")->text().isEmpty());
        QCOMPARE(Messages::shown(), QStringList{"RS belum diisi "});

        // The save, and the catalogue read again for the next order, wait for the table as well.
        grid->item(1, 3)->setText("2");
        child<QLineEdit>(order, "e4digitrs")->setText("0002");
        child<QComboBox>(order, "ccanvas")->setEditText("CV01");
        QVERIFY(lookedUp(order));
        // The table is locked again before the save, so both the save and the catalogue read again
        // after it wait on produk.
        other->exec("LOCK TABLES produk WRITE");
        Messages::setNextAnswer(false); // no receipt
        StallMeter saving;
        QTest::mouseClick(child<QPushButton>(order, "JvXPButton4"), Qt::LeftButton);
        QTest::qWait(1000);
        QVERIFY2(saving.longest() < 200, qPrintable(QString::number(saving.longest())));
        QVERIFY(working(order));
        other->exec("UNLOCK TABLES");
        QVERIFY(lookedUp(order));
        QVERIFY2(saving.longest() < 200, qPrintable(QString::number(saving.longest())));
        QCOMPARE(Messages::shown().last(), QString("Data Nota 0001 telah tersimpan, Cetak Nota ?"));
        QCOMPARE(c.select("SELECT nota,msisdnrs,kodeproduk,qty,idcanvaser FROM penjualan").rows(),
            (QList<QVariantList>{{"0001", "081234500002", "S10", 2.0, "CV01"}}));
        QCOMPARE(grid->rowCount(), 5);
        // After the save the catalogue is loaded afresh for the next order, so row 1's quantity
        // reads "0" again.
        QCOMPARE(grid->item(1, 3)->text(), QString("0"));
        order->close();
    }

    // The server goes away (a failover, a restart) under an open order window
    // and list: a save and an approval keep the window answering while they
    // try to reconnect, say that no server answers, and once it is back each
    // is stored once.
    void aSaveAndAnApprovalWhileTheServerIsGone()
    {
        // A server this slot can stop and start, so the connection sees it vanish and come back
        // under a live window.
        PrivateServer server;
        Connection c("window");
        QVERIFY(server.open(c));
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new SalesTab(c, session, &main);
        // Stored after the tab is built on the same connection, so only the explicit search shows
        // it.
        storeNota0001(c);
        tab->search();
        QVERIFY(searched(*tab));
        click(tab, "BitBtn10");
        QPointer<QWidget> order = visibleWindow(main, "Tfrtambahjual");
        QVERIFY(order);
        QVERIFY(lookedUp(order));
        child<QTableWidget>(order, "NextGrid1")->item(0, 3)->setText("2");
        child<QLineEdit>(order, "e4digitrs")->setText("0002");
        child<QComboBox>(order, "ccanvas")->setEditText("CV01");
        child<QComboBox>(order, "ccarabayar")->setEditText("TUNAI");
        QVERIFY(lookedUp(order));
        QCOMPARE(text(order, "lnama"), QString("Pulsa Murah"));
        // The order window is made active first, so the later activation step is a real switch
        // back to it.
        QVERIFY(QTest::qWaitForWindowActive(order));
        QVERIFY(lookedUp(order));
        // The longest stall of the window while the step runs.
        const auto stallOf = [](const std::function<void()> &step) {
            StallMeter meter;
            step();
            return meter.longest();
        };
        const auto pressed = [&](QWidget *in, const char *button) { return stallOf([=] { click(in, button); }); };

        // Gone: the user comes back to the order window (it reads the clock
        // again), saves, approves; each says that no server answers.
        QVERIFY(server.stop());
        QWidget elsewhere;
        elsewhere.show();
        // Name and step pairs, where the name labels a failure; the activation step switches away
        // and back so that the order window's activation work meets the stopped server.
        const QList<std::pair<const char *, std::function<void()>>> steps{
            {"activation",
                [&] {
                    elsewhere.activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
                    order->activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(order));
                    QVERIFY(lookedUp(order));
                }},
            {"save", [&] { click(order, "JvXPButton4"); }},
            {"approval", [&] { click(tab, "bapprov"); }},
        };
        for (const auto &[name, step] : steps) {
            Messages::clearShown();
            const qint64 longest = stallOf(step);
            QVERIFY2(longest < 200, qPrintable(name + QString(": ") + QString::number(longest)));
            // One message per step, however many reconnect attempts the step makes.
            QCOMPARE(Messages::shown().size(), 1);
            QVERIFY2(Messages::shown().at(0).contains("Tidak ada server database yang menjawab"),
                qPrintable(Messages::shown().at(0)));
        }

        // After the restart, the approval and the save that failed are pressed again; each is
        // stored once, shown by one approved nota 0001 and by rows 0001 with qty 1 and 0002 with
        // qty 2.
        QVERIFY(server.start());
        Messages::clearShown();
        Messages::setNextAnswer(true);
        qint64 longest = pressed(tab, "bapprov");
        QVERIFY2(longest < 200, qPrintable(QString::number(longest)));
        QCOMPARE(Messages::shown().last(), QString("Approval Nota 0001 BERHASIL"));
        Messages::setNextAnswer(false); // no receipt
        longest = pressed(order, "JvXPButton4");
        QVERIFY2(longest < 200, qPrintable(QString::number(longest)));
        QCOMPARE(Messages::shown().last(), QString("Data Nota 0002 telah tersimpan, Cetak Nota ?"));
        QCOMPARE(c.select("SELECT nota,qty FROM penjualan ORDER BY idx").rows(),
            (QList<QVariantList>{{"0001", 1.0}, {"0002", 2.0}}));
        QCOMPARE(
            c.select("SELECT COUNT(*) FROM penjualan WHERE nota='0001' AND approval<>''").firstText(), QString("1"));
        order->close();
    }

    // A save pressed right after typing saves what the typing looks up: the
    // outlet found by its last digits.
    void aSaveRightAfterTypingWaitsForTheLookup()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *order = new SalesOrderWindow(c, session, &main);
        order->show();
        QVERIFY(lookedUp(order));
        // The digits are typed last and the save is pressed at once; the saved line must still
        // carry 081234500002, the outlet that 0002 looks up.
        child<QTableWidget>(order, "NextGrid1")->item(0, 3)->setText("1");
        child<QComboBox>(order, "ccanvas")->setEditText("CV01");
        child<QComboBox>(order, "ccarabayar")->setEditText("TUNAI");
        Messages::setNextAnswer(false); // no receipt
        child<QLineEdit>(order, "e4digitrs")->setText("0002");
        click(order, "JvXPButton4");
        // The single message shows that the save had the outlet rather than stopping on "RS belum
        // diisi ".
        QCOMPARE(Messages::shown(), QStringList{"Data Nota 0001 telah tersimpan, Cetak Nota ?"});
        QCOMPARE(c.select("SELECT msisdnrs FROM penjualan").rows(), (QList<QVariantList>{{"081234500002"}}));
        order->close();
    }

    void enterSettleApprove()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new SalesTab(c, session, &main);
        // Collects each totalsChanged emission; the last one is read after the save.
        QSignalSpy totals(tab, &SalesTab::totalsChanged);
        tab->setPaymentMethods(paymentMethodFilterItems(c));
        tab->setCanvasers(partnerIds(c, PartnerKind::Canvaser));
        // With the filter items set, the payment filter starts on SEMUA and the canvaser filter on
        // nothing.
        QCOMPARE(child<QComboBox>(tab, "ccarajual")->currentText(), QString("SEMUA"));
        QCOMPARE(child<QComboBox>(tab, "ccanvasjual")->currentText(), QString());

        // The order: quantities on the catalogue, the outlet by its last digits, the canvaser.
        click(tab, "BitBtn10");
        // BitBtn10 opens Tfrtambahjual as "Tambah Penjualan", with nota AUTO and the five-line
        // catalogue.
        QVERIFY(searched(*tab));
        QWidget *order = visibleWindow(main, "Tfrtambahjual");
        QVERIFY(order);
        QVERIFY(lookedUp(order));
        QCOMPARE(order->windowTitle(), QString("Tambah Penjualan"));
        QCOMPARE(child<QLineEdit>(order, "enota")->text(), QString("AUTO"));
        auto *grid = child<QTableWidget>(order, "NextGrid1");
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->item(1, 2)->text(), QString("Simpati 10.000"));
        // Totals are exact: 999999999999 x 10500 is 10499999999989500, not a rounded double.
        grid->item(1, 3)->setText("999999999999");
        QCOMPARE(grid->item(1, 5)->text(), QString("10.499.999.999.989.500"));
        QCOMPARE(text(order, "stotalj"), QString("10.499.999.999.989.500"));
        grid->item(0, 4)->setText("1234,5");
        // Row 0 at 1.234,5 x 3 is 3.703,5, with the comma as the decimal mark, and the grand total
        // adds it: 10.499.999.999.989.500 + 3.703,5 = 10.499.999.999.993.203,5.
        grid->item(0, 3)->setText("3");
        QCOMPARE(grid->item(0, 4)->text(), QString("1.234,5"));
        QCOMPARE(grid->item(0, 5)->text(), QString("3.703,5"));
        QCOMPARE(text(order, "stotalj"), QString("10.499.999.999.993.203,5"));
        grid->item(0, 4)->setText("5500");
        // Row 0 becomes 3 x 5.500 = 16.500, row 1 becomes 2 x 10.500 = 21.000, and row 4 takes one
        // unit.
        grid->item(1, 3)->setText("2");
        grid->item(4, 3)->setText("1");
        QCOMPARE(grid->item(1, 5)->text(), QString("21.000"));
        // The grid reads a number as it shows it: "10.500" is ten thousand five hundred.
        grid->item(1, 3)->setText("3");
        grid->item(1, 4)->setText("10.500");
        QCOMPARE(grid->item(1, 5)->text(), QString("31.500"));
        // 16.500 + 31.500 + row 4's one unit gives 97.500, so that unit comes to 49.500.
        QCOMPARE(text(order, "stotalj"), QString("97.500"));
        grid->item(1, 4)->setText("10500");
        QCOMPARE(grid->item(1, 4)->text(), QString("10.500"));
        grid->item(1, 3)->setText("2");
        // Quantities 3 + 2 + 1 = 6, and the total is 16.500 + 21.000 + 49.500 = 87.000.
        QCOMPARE(text(order, "sjumj"), QString("6"));
        QCOMPARE(text(order, "stotalj"), QString("87.000"));
        // "Hapus Baris ini" takes the row out of the order and the totals.
        grid->setCurrentCell(4, 3);
        order->findChild<QAction *>("Hapus1")->trigger();
        QCOMPARE(grid->rowCount(), 4);
        // Without row 4 the total is 16.500 + 21.000 = 37.500.
        QCOMPARE(text(order, "stotalj2"), QString("37.500"));

        // With no outlet yet, this press gives the first message, "RS belum diisi ".
        click(order, "JvXPButton4");
        QVERIFY(searched(*tab));
        // The outlet box offers the numbers that start or end with what is typed.
        auto *outlet = child<QComboBox>(order, "crs");
        QTest::keyClicks(outlet->lineEdit(), "0003");
        QVERIFY(lookedUp(order));
        const QAbstractItemModel *offered = outlet->completer()->completionModel();
        // Of the outlets, only 081234500003 matches 0003; the box itself holds no items, so the
        // numbers are offered only through its completer.
        QCOMPARE(offered->rowCount(), 1);
        QCOMPARE(offered->index(0, 0).data().toString(), QString("081234500003"));
        QVERIFY(outlet->completer()->popup()->isVisible());
        outlet->completer()->popup()->hide();
        QCOMPARE(outlet->count(), 0);
        child<QLineEdit>(order, "e4digitrs")->setText("0002");
        QVERIFY(lookedUp(order));
        QCOMPARE(child<QComboBox>(order, "crs")->currentText(), QString("081234500002"));
        QCOMPARE(text(order, "lnama"), QString("Pulsa Murah"));
        // With the outlet set, this press stops at the missing canvaser; the next stops at "lima"
        // in row 0, and the last stores the order.
        click(order, "JvXPButton4");
        QVERIFY(searched(*tab));
        child<QComboBox>(order, "ccanvas")->setEditText("CV01");
        QVERIFY(lookedUp(order));
        QCOMPARE(text(order, "lcanv"), QString("Asep Sunandar"));
        child<QComboBox>(order, "ccarabayar")->setEditText("KREDIT");
        grid->item(0, 4)->setText("lima");
        click(order, "JvXPButton4");
        QVERIFY(searched(*tab));
        grid->item(0, 4)->setText("5500");
        child<QPlainTextEdit>(order, "mcatatanj")->setPlainText("titip");
        click(order, "JvXPButton4");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown(),
            (QStringList{"RS belum diisi ", "Canvaser belum diisi ", "Harga Satuan baris 1 (S5) bukan angka: \"lima\"",
                "Data Nota 0001 telah tersimpan, Cetak Nota ?"}));
        // Two lines, S5 and S10, under nota 0001.
        QCOMPARE(stored(c).size(), 2);
        // Ready for the next order on the full catalogue.
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(text(order, "stotalj"), QString("0"));
        QCOMPARE(child<QPlainTextEdit>(order, "mcatatanj")->toPlainText(), QString());
        QCOMPARE(c.select("SELECT DISTINCT catatan FROM penjualan").rows(), (QList<QVariantList>{{"titip"}}));
        order->close();

        // The save searched the list; the totals went out with it.
        auto *list = child<ListGrid>(tab, "DBGrid2");
        QCOMPARE(list->result().rowCount(), 2);
        QCOMPARE(text(tab, "ltotj"), QString("2"));
        // Qty 3 + 2 = 5 and SubTotal 16.500 + 21.000 = 37.500; no order has an outcome yet, so
        // both counts are 0.
        QCOMPARE(totals.last().at(0).toString(), QString(" Qty = 5, SubTotal = 37.500, Sukses 0, Gagal 0"));
        // The export carries the tab's own totals after the row count.
        QSignalSpy exported(tab, &ListTab::exportRequested);
        click(tab, "JvXPButton2");
        QVERIFY(searched(*tab));
        QCOMPARE(exported.count(), 1);
        // Argument 4 of exportRequested is the totals text behind ", ".
        QCOMPARE(exported.at(0).at(4).toString(), QString(",  Qty = 5, SubTotal = 37.500, Sukses 0, Gagal 0"));

        // Approval waits for settlement with KREDIT; "set LUNAS" asks first.
        Messages::clearShown();
        // A KREDIT order is refused approval until it is settled; BitBtn25 with a yes then sets it
        // LUNAS, and a second press reports that it was already settled.
        click(tab, "bapprov");
        QVERIFY(searched(*tab));
        Messages::setNextAnswer(true);
        click(tab, "BitBtn25");
        QVERIFY(searched(*tab));
        click(tab, "BitBtn25");
        QVERIFY(searched(*tab));
        Messages::setNextAnswer(true);
        // Approval with a yes succeeds; the second press only asks about approving again, and the
        // change and delete buttons are refused for an approved order.
        click(tab, "bapprov");
        QVERIFY(searched(*tab));
        click(tab, "bapprov");
        QVERIFY(searched(*tab));
        click(tab, "bubahjual");
        QVERIFY(searched(*tab));
        click(tab, "bhapusjual");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown(),
            (QStringList{"Mohon lakukan pelunasan dahulu untuk nota : 0001",
                "Yakin set LUNAS Nota 0001, RS = 081234500002 ?", "NOTA 0001 BERHASIL DI LUNASKAN",
                "Sudah Lunas sebelumnya !", "Yakin Approval Nota 0001, RS = 081234500002 ?",
                "Approval Nota 0001 BERHASIL", "Yakin Approval Ulang (akan sms ulang), Nota 0001, RS = 081234500002 ?",
                "Tidak dapat diubah, sudah diapproval !", "Tidak dapat diubah, sudah diapproval !"}));
        // The stored marks join the session's two values with "|", and the stored SMS format shows
        // its last field as "****".
        QCOMPARE(list->currentValue("statusbayar"), QVariant("LUNAS|kasir1"));
        QCOMPARE(list->currentValue("approval"), QVariant("kasir1|0A0B0C0D"));
        QCOMPARE(list->currentValue("flag"), QVariant("BELUM SMS"));
        QCOMPARE(list->currentValue("formatsms"), QVariant("ORDER.081234500002.3.S5,2.S10.****"));

        // "Print Nota" loads the order read-only and writes nothing.
        const QList<QVariantList> before = stored(c);
        Messages::clearShown();
        click(tab, "BitBtn28");
        QVERIFY(searched(*tab));
        QWidget *print = visibleWindow(main, "Tfrtambahjual");
        QVERIFY(print);
        QVERIFY(lookedUp(print));
        // In print mode the save button reads CETAK, the outlet and grid are disabled, and the
        // grid holds only the order's two lines.
        QCOMPARE(child<QPushButton>(print, "JvXPButton4")->text(), QString("CETAK"));
        QVERIFY(!child<QWidget>(print, "crs")->isEnabled());
        QVERIFY(!child<QWidget>(print, "NextGrid1")->isEnabled());
        QCOMPARE(child<QTableWidget>(print, "NextGrid1")->rowCount(), 2);
        click(print, "JvXPButton4");
        QVERIFY(searched(*tab));
        // No receipt question appears, so the print press does not run a save.
        QVERIFY(!Messages::shown().join("|").contains("Cetak Nota ?"));
        QCOMPARE(stored(c), before);
        print->close();
    }

    void changeAndDelete()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Two lines under nota 0007 with no grandtotal; the list counts each line, hence 2.
        c.exec(
            "INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,"
            "carabayar) VALUES (CURDATE(),\"08:00:00\",\"0007\",\"081234500001\",\"S5\",4,5500,22000,\"CV02\","
            "\"TUNAI\"),(CURDATE(),\"08:00:00\",\"0007\",\"081234500001\",\"S10\",1,10500,10500,\"CV02\",\"TUNAI\")");
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new SalesTab(c, session, &main);
        click(tab, "BitBtn9");
        QVERIFY(searched(*tab));
        QCOMPARE(text(tab, "ltotj"), QString("2"));

        // "Ubah" loads the order; its save replaces the lines under the same nota.
        click(tab, "bubahjual");
        QVERIFY(searched(*tab));
        QWidget *order = visibleWindow(main, "Tfrtambahjual");
        QVERIFY(order);
        QVERIFY(lookedUp(order));
        auto *grid = child<QTableWidget>(order, "NextGrid1");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(text(order, "lnama"), QString("Cell Jaya"));
        QCOMPARE(text(order, "lcanv"), QString("Dedi Mulyadi"));
        QCOMPARE(text(order, "sjumj"), QString("5"));
        // Deletes row 1, the S10 line, from the grid with the Delete key.
        grid->setCurrentCell(1, 1);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->rowCount(), 1);
        grid->item(0, 3)->setText("6");
        const QPointer<QWidget> changed = order;
        click(order, "JvXPButton4");
        QVERIFY(searched(*tab));
        // The save replaces both old lines with the one left: 6 x 5500 = 33000 as grandtotal.
        QCOMPARE(c.select("SELECT nota,kodeproduk,qty,grandtotal FROM penjualan").rows(),
            (QList<QVariantList>{{"0007", "S5", 6.0, 33000.0}}));
        // The changed order is done: the window closes and the list shows the change.
        QTRY_VERIFY(!changed);
        QVERIFY(searched(*tab));
        QCOMPARE(text(tab, "ltotj"), QString("1"));

        // Deleted from the list while an "Ubah" window of it is open: saving that
        // window does not bring the order back.
        click(tab, "bubahjual");
        QVERIFY(searched(*tab));
        QWidget *again = visibleWindow(main, "Tfrtambahjual");
        QVERIFY(again);
        Messages::clearShown();
        // The first delete press gets no yes, so it only asks; the second, answered yes, deletes.
        click(tab, "bhapusjual");
        QVERIFY(searched(*tab));
        Messages::setNextAnswer(true);
        click(tab, "bhapusjual");
        QVERIFY(searched(*tab));
        QCOMPARE(text(tab, "ltotj"), QString("0"));
        // Saving the stale "Ubah" window finds no nota 0007 and writes nothing, so the table stays
        // empty.
        click(again, "JvXPButton4");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown(),
            (QStringList{"Yakin Menghapus nota 0007 ?", "Yakin Menghapus nota 0007 ?", "Data Terhapus",
                "Nota 0007 tidak ditemukan, tidak ada yang diubah"}));
        QCOMPARE(stored(c), QList<QVariantList>{});
        again->close();
    }

    // "Ubah" shows the order's own day and time, however often the window is
    // activated, and a save that does not change them keeps them.
    void changeKeepsTheStoredDateAndTime()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Dated yesterday at 08:15:00, so a date or time taken from the clock would differ from
        // the stored one.
        c.exec("INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,grandtotal,"
               "idcanvaser,carabayar) VALUES (CURDATE() - INTERVAL 1 DAY,\"08:15:00\",\"0003\",\"081234500001\","
               "\"S5\",4,5500,22000,22000,\"CV02\",\"TUNAI\")");
        // Yesterday as the server counts it, read from the server so that the comparison does not
        // depend on the local clock.
        const QDate day = c.select("SELECT CURDATE() - INTERVAL 1 DAY").value(0, 0).toDate();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new SalesTab(c, session, &main);
        // The list's start date moves back a day so that the search finds yesterday's order.
        tab->findChild<QDateEdit *>("dtpickjual1")->setDate(day);
        click(tab, "BitBtn9");
        QVERIFY(searched(*tab));
        click(tab, "bubahjual");
        QVERIFY(searched(*tab));
        QWidget *order = visibleWindow(main, "Tfrtambahjual");
        QVERIFY(order);
        QCOMPARE(order->windowTitle(), QString("Ubah Penjualan"));
        // Two activations, since activation makes the window read the clock; each must leave the
        // loaded date and time in place.
        for (int activation = 0; activation < 2; ++activation) {
            QApplication::setActiveWindow(order);
            QTRY_VERIFY(order->isActiveWindow());
            QCoreApplication::processEvents();
            QVERIFY(lookedUp(order));
            QCOMPARE(child<QDateEdit>(order, "dtpickjual")->date(), day);
            QCOMPARE(child<QLineEdit>(order, "ewaktujual")->text(), QString("08:15:00"));
            QApplication::setActiveWindow(&main);
            QCoreApplication::processEvents();
        }
        click(order, "JvXPButton4");
        QVERIFY(searched(*tab));
        QCOMPARE(c.select("SELECT tanggal,waktu,nota,qty FROM penjualan").rows(),
            (QList<QVariantList>{{day, "08:15:00", "0003", 4.0}}));
    }

    // A customer's terminal shows nothing of an outlet until its whole number
    // is typed, and forgets the customer after each save.
    void selfServiceShowsOnlyTheCustomersOwnOutlet()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // A staff account whose rights include cselfcus, under which the window reports
        // isSelfService for its session.
        QCOMPARE(
            saveStaff(c, {"kios", "kios", rightsWith({"cselfcus", "penjualan"})}, StaffMode::Add), StaffSave::Saved);
        Session session{"kios", "0A0B0C0D"};
        QWidget main;
        auto *order = new SalesOrderWindow(c, session, &main);
        order->show();
        QVERIFY(lookedUp(order));
        QVERIFY(order->isSelfService());
        auto *outlet = child<QComboBox>(order, "crs");
        auto *digits = child<QLineEdit>(order, "e4digitrs");
        // The digits field is hidden, and text typed into it anyway finds no outlet.
        QVERIFY(digits->isHidden());
        digits->setText("0002");
        QVERIFY(lookedUp(order));
        QCOMPARE(outlet->currentText(), QString());
        QVERIFY(text(order, "lnama") != "Pulsa Murah");
        // A prefix, an 11-digit start and a 13-digit number beginning with the outlet's number
        // each show no name; only the exact 081234500002 does.
        for (const char *typed : {"0812345", "08123450000", "0812345000021"}) {
            outlet->setEditText(typed);
            QVERIFY(lookedUp(order));
            QCOMPARE(text(order, "lnama"), QString());
        }
        outlet->setEditText("081234500002");
        QVERIFY(lookedUp(order));
        QCOMPARE(text(order, "lnama"), QString("Pulsa Murah"));

        child<QTableWidget>(order, "NextGrid1")->item(0, 3)->setText("2");
        child<QComboBox>(order, "ccanvas")->setEditText("CV01");
        child<QPlainTextEdit>(order, "mcatatanj")->setPlainText("titip");
        click(order, "JvXPButton4");
        // A self-service save shows this message in place of the receipt question.
        QCOMPARE(Messages::shown().value(0),
            QString("Order Tersimpan dengan Nota 0001, Silahkan menuju Kasir untuk melakukan Pembayaran. Terimakasih"));
        QCOMPARE(c.select("SELECT nota,msisdnrs,qty FROM penjualan").rows(),
            (QList<QVariantList>{{"0001", "081234500002", 2.0}}));
        // The next customer finds nothing of this one.
        QCOMPARE(outlet->currentText(), QString());
        QCOMPARE(text(order, "lnama"), QString());
        QCOMPARE(digits->text(), QString());
        QCOMPARE(child<QComboBox>(order, "ccanvas")->currentText(), QString());
        QCOMPARE(text(order, "lcanv"), QString());
        QCOMPARE(child<QPlainTextEdit>(order, "mcatatanj")->toPlainText(), QString());
        QCOMPARE(text(order, "stotalj"), QString("0"));
    }

    // With every server gone, typing into the order window says so once; a save still reports.
    void withNoServerTheLookupsSayItOnce()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new SalesTab(c, session, &main);
        click(tab, "BitBtn10");
        QWidget *order = visibleWindow(main, "Tfrtambahjual");
        QVERIFY(order);
        QVERIFY(lookedUp(order));
        auto *outlet = child<QComboBox>(order, "crs");
        // The outlet and a quantity are set while the server still answers.
        outlet->setEditText("081234500002");
        child<QTableWidget>(order, "NextGrid1")->item(0, 3)->setText("1");
        // The window's activation reads the clock while the server is there.
        QTest::qWait(100);
        QVERIFY(lookedUp(order));
        QCOMPARE(text(order, "lnama"), QString("Pulsa Murah"));

        ConnectionSettings gone = db.settings();
        // Port 1 makes every reconnect fail.
        gone.port = "1"; // nothing listens there
        // The settings change before close, so the next reconnect goes to the dead port rather
        // than the working one.
        const auto serverGoes = [&] {
            c.setSettings(gone);
            c.close();
        };
        serverGoes();
        // A short pause between reconnect attempts keeps the six lookups below quick.
        c.setReconnectPause(std::chrono::milliseconds(50));
        // Six edits, each starting a lookup, must together show one message that names the host
        // and port 1.
        for (const char *digits : {"0002", "00021", "000212"})
            child<QLineEdit>(order, "e4digitrs")->setText(digits);
        for (const char *canvaser : {"C", "CV", "CV0"})
            child<QComboBox>(order, "ccanvas")->setEditText(canvaser);
        QVERIFY(lookedUp(order));
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY2(
            Messages::shown().at(0).contains("Tidak ada server database yang menjawab (" + db.settings().host + ":1)"),
            qPrintable(Messages::shown().at(0)));
        click(order, "JvXPButton4");
        // That message does not cover the save: the save reports the loss again, as a second
        // message.
        QCOMPARE(Messages::shown().size(), 2);
        QVERIFY2(Messages::shown().at(1).contains("Tidak ada server database yang menjawab"),
            qPrintable(Messages::shown().at(1)));

        // A server answers again: the lookups work, and the next loss is told again.
        c.setSettings(db.settings());
        outlet->setEditText("0812345000");
        outlet->setEditText("081234500002");
        QVERIFY(lookedUp(order));
        QCOMPARE(text(order, "lnama"), QString("Pulsa Murah"));
        serverGoes();
        outlet->setEditText("0812");
        outlet->setEditText("08123");
        QVERIFY(lookedUp(order));
        QCOMPARE(Messages::shown().size(), 3);
        order->close();
    }

    void largeTotalLeavesTheFieldsTheirRoom()
    {
        TestDatabase db(true, true);
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new SalesTab(db.connection(), session, &main);
        click(tab, "BitBtn10");
        QVERIFY(searched(*tab));
        QWidget *order = visibleWindow(main, "Tfrtambahjual");
        QVERIFY(order);
        QVERIFY(QTest::qWaitForWindowExposed(order));
        QVERIFY(lookedUp(order));
        const int width = order->width();
        // A 25-digit quantity: every total shows whole, in the window's own width.
        auto *grid = child<QTableWidget>(order, "NextGrid1");
        // A 25-digit quantity gives sjumj 25 digits plus 8 dot separators, 33 characters.
        grid->item(1, 3)->setText("9999999999999999999999999");
        QVERIFY(text(order, "sjumj").size() > 30);
        // Pending layout requests run now, so the widths below are read after any relayout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(order->width(), width);
        for (const char *name : {"ewaktujual", "enota", "e4digitrs"}) {
            auto *field = child<QLineEdit>(order, name);
            // Each field gets at least its size hint.
            QVERIFY2(field->width() >= field->sizeHint().width(), name);
        }
        for (const char *name : {"sjumj", "stotalj", "stotalj2"}) {
            auto *total = child<QLabel>(order, name);
            // Each total label is wide enough for its whole text.
            QVERIFY2(total->width() >= total->fontMetrics().horizontalAdvance(total->text()), name);
        }
        for (int column : {3, 5}) {
            // The quantity and line-total columns are wider than their text.
            QVERIFY(grid->columnWidth(column) > grid->fontMetrics().horizontalAdvance(grid->item(1, column)->text()));
        }

        // The outlet box offers numbers whole, however narrow it is.
        auto *outlet = child<QComboBox>(order, "crs");
        // A 60-pixel box must still get a popup wide enough for the first offered number; at least
        // three numbers start with 0812345000.
        outlet->setFixedWidth(60);
        QTest::keyClicks(outlet->lineEdit(), "0812345000");
        QAbstractItemView *offered = outlet->completer()->popup();
        QTRY_VERIFY(offered->isVisible());
        QVERIFY(offered->model()->rowCount() >= 3);
        QVERIFY(offered->viewport()->width()
            > offered->fontMetrics().horizontalAdvance(offered->model()->index(0, 0).data().toString()));
        offered->hide();
        order->close();
    }
};

QTEST_MAIN(TestSalesTab)
#include "tst_salestab.moc"
