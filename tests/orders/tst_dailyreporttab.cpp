/*
 * Drives the daily report tab through its widgets, found by object name: it sets the date range,
 * presses the show button and reads the day, product, canvaser and chip-balance grids. It also
 * checks the chart, saving the chart as PNG, and the export preview. Rows are inserted relative to
 * CURDATE(), so every expectation is built from QDate::currentDate(). init turns message recording
 * on and clears earlier messages before each test, so Messages::shown() holds only that test's
 * messages.
 */
#include "base/helpers.h"
#include "orders/dailyreporttab.h"
#include "support/controls.h"
#include "support/listsearch.h"
#include "support/previews.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

class TestDailyReportTab : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void showsChartsBalancesAndExportsEveryGrid()
    {
        QTemporaryDir data;
        qputenv("KALAWA_DATA_DIR", data.path().toLocal8Bit());
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        // Today has one 11000 sale by CV01; two days ago has one 10500 sale by CV02 and a 70000
        // agent deposit; yesterday has nothing.
        c.exec("INSERT INTO penjualan (tanggal,nota,kodeproduk,qty,totalharga,idcanvaser) VALUES (CURDATE(),\"1\","
               "\"S5\",2,11000,\"CV01\"),(CURDATE() - INTERVAL 2 DAY,\"2\",\"S10\",1,10500,\"CV02\")");
        c.exec("INSERT INTO depositagen (tanggal,idagen,nominal) VALUES (CURDATE() - INTERVAL 2 DAY,\"AG01\",70000)");
        // Two modems' balances: each day shows its last one per modem; days out of range none.
        c.exec("INSERT INTO saldochip (tanggal,waktu,pcmodem,portmodem,nomorchip,isipesan,saldo) VALUES "
               "(CURDATE(),\"08:00:00\",\"W1\",\"/dev/ttyUSB0\",\"0812001\",\"Saldo Rp 900.000\",900000),"
               "(CURDATE(),\"17:00:00\",\"W1\",\"/dev/ttyUSB0\",\"0812001\",\"Saldo Rp 450.000\",450000),"
               "(CURDATE(),\"09:00:00\",\"W1\",\"/dev/ttyUSB1\",\"\",\"Layanan sibuk\",NULL),"
               "(CURDATE() - INTERVAL 2 DAY,\"10:00:00\",\"W1\",\"/dev/ttyUSB0\",\"0812001\",\"x\",1000000),"
               "(CURDATE() - INTERVAL 10 DAY,\"10:00:00\",\"W1\",\"/dev/ttyUSB0\",\"0812001\",\"x\",5)");
        QWidget main;
        // The pageTitle check below expects the shop name from this window title.
        main.setWindowTitle("Kalawa 2.1a Toko Pulsa Demo");
        auto *tab = new DailyReportTab(c, &main);

        // Before any report, and for a range without activity: nothing to export, nothing to chart.
        click(tab, "blapexport");
        // Exporting before any report has been shown gives only the "Tidak ada data" message.
        QCOMPARE(Messages::shown(), QStringList{"Tidak ada data"});
        QCOMPARE(child<QChartView>(tab, "chartharian")->chart()->title(), QString("Tidak ada data"));
        QVERIFY(child<QChartView>(tab, "chartharian")->chart()->series().isEmpty());
        // Both date fields start at today.
        QCOMPARE(child<QDateEdit>(tab, "dtlapharian1")->date(), today);
        QCOMPARE(child<QDateEdit>(tab, "dtlapharian2")->date(), today);

        child<QDateEdit>(tab, "dtlapharian1")->setDate(today.addDays(-6));
        click(tab, "btampil");
        QVERIFY(searched(*tab));
        const ResultSet &days = child<ListGrid>(tab, "gridharian")->result();
        // The two days with activity plus TOTAL; row 2 is TOTAL, with sales 11000 + 10500 = 21500.
        QCOMPARE(days.rowCount(), 3);
        QCOMPARE(days.value(0, "Tanggal"), QVariant(today.toString("dd/MM/yyyy")));
        QCOMPARE(days.value(2, "Nilai Penjualan"), QVariant(21500.0));
        QCOMPARE(days.value(2, "Nilai Deposit Agen"), QVariant(70000.0));
        QCOMPARE(child<ListGrid>(tab, "gridproduk")->result().value(0, "Kode Produk"), QVariant("S5"));
        QCOMPARE(child<ListGrid>(tab, "gridcanvaser")->result().rowCount(), 2);
        // Sums read grouped; every heading shows whole.
        auto *dayGrid = child<ListGrid>(tab, "gridharian");
        // The grid shows that TOTAL with a dot as the thousands separator.
        QCOMPARE(dayGrid->model()->index(2, 3).data().toString(), QString("21.500"));
        for (int column = 0; column < days.columnCount(); ++column)
            QVERIFY(dayGrid->columnWidth(column) >= dayGrid->horizontalHeader()->sectionSizeHint(column));
        const ResultSet &balances = child<ListGrid>(tab, "gridsaldoharian")->result();
        QCOMPARE(balances.columns(), (QStringList{"Tanggal", "Modem", "Waktu", "Saldo", "Pesan"}));
        // Today's two modems plus two days ago; the 08:00 reading gives way to the later 17:00 one
        // on the same modem, and the reading ten days back lies outside the range.
        QCOMPARE(balances.rowCount(), 3);
        // With no chip number, the Modem column shows the port, and the missing saldo stays null.
        QCOMPARE(balances.rows().at(0).mid(1, 3), (QVariantList{"/dev/ttyUSB1", "09:00:00", QVariant()}));
        QCOMPARE(balances.rows().at(1),
            (QVariantList{today.toString("dd/MM/yyyy"), "0812001", "17:00:00", 450000.0, "Saldo Rp 450.000"}));
        QCOMPARE(balances.rows().at(2).mid(0, 4),
            (QVariantList{today.addDays(-2).toString("dd/MM/yyyy"), "0812001", "10:00:00", 1000000.0}));

        // The chart: oldest day first, sales as bars, deposits as a line.
        QChart *chart = child<QChartView>(tab, "chartharian")->chart();
        auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
        auto *line = qobject_cast<QLineSeries *>(chart->series().value(1));
        QVERIFY(bars && line);
        // Bar 0 is the older day (10500) and bar 1 is today (11000); the deposit line has one
        // point per charted day, 70000 then 0, and yesterday gets no point.
        QCOMPARE(bars->barSets().at(0)->at(0), 10500.0);
        QCOMPARE(bars->barSets().at(0)->at(1), 11000.0);
        QCOMPARE(line->points(), (QList<QPointF>{{0, 70000}, {1, 0}}));

        QTemporaryDir folder;
        const QString png = folder.filePath("grafik.png");
        // The saved file must read back as an image.
        QVERIFY(tab->saveChart(png));
        QVERIFY(!QImage(png).isNull());

        Messages::clearShown();
        click(tab, "blapexport");
        // QTRY_COMPARE waits until the preview window appears.
        QTRY_COMPARE(previews().size(), 1);
        WebPreviewWindow *preview = previews().at(0);
        QCOMPARE(preview->findChild<QLabel *>("pageTitle")->text(),
            "Laporan Harian Toko Pulsa Demo\nPeriode " + today.addDays(-6).toString("dd/MM/yyyy") + " s/d "
                + today.toString("dd/MM/yyyy"));
        QStringList titles;
        for (QLabel *label : preview->findChildren<QLabel *>("pageTableTitle"))
            titles << label->text();
        QCOMPARE(titles, (QStringList{"Produk", "Canvaser", "Saldo Chip"}));
        // Four tables: the days plus the three titled ones.
        QCOMPARE(preview->findChildren<QTableView *>().size(), 4);
        // Two days: the TOTAL row is not counted.
        QCOMPARE(preview->findChild<QLabel *>("pageSubtitle")->text(), QString("Jumlah Data = 2"));
        QFile page(preview->path());
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray written = page.readAll();
        // The written page file itself must hold the headings and a canvaser name taken from the
        // database.
        QVERIFY(written.contains("<b>Produk</b>") && written.contains("<b>Canvaser</b>"));
        QVERIFY(written.contains("Asep Sunandar"));
        preview->close();
    }

    // Over many days the chart labels as many days as fit, each label whole.
    void manyDaysAreLabelledAsRoomAllows()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // seq_0_to_72 yields 0 through 72, giving one 5500 sale on each of 73 days ending today.
        c.exec("INSERT INTO penjualan (tanggal,nota,kodeproduk,qty,totalharga,idcanvaser) SELECT CURDATE() - "
               "INTERVAL seq DAY,seq,\"S5\",1,5500,\"CV01\" FROM seq_0_to_72");
        DailyReportTab tab(c);
        tab.resize(800, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        child<QDateEdit>(&tab, "dtlapharian1")->setDate(QDate::currentDate().addDays(-72));
        click(&tab, "btampil");
        QVERIFY(searched(tab));
        QChartView *view = child<QChartView>(&tab, "chartharian");
        auto *days = qobject_cast<QCategoryAxis *>(view->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(days);
        const QStringList labels = days->categoriesLabels();
        // Fewer labels than days, but more than three.
        QVERIFY2(labels.size() > 3 && labels.size() < 73, qPrintable(QString::number(labels.size())));
        QCOMPARE(labels.first(), QDate::currentDate().addDays(-72).toString("dd/MM"));
        // Each label's share of the view width must exceed the pixel width of its text, so no
        // label is cut.
        const int room = view->width() / int(labels.size());
        QVERIFY(room > view->fontMetrics().horizontalAdvance(labels.first()));
        // A wider chart has room for more of them.
        tab.resize(1600, 700);
        // QTRY_VERIFY waits for the axis to be rebuilt after the resize with more labels than
        // before.
        QTRY_VERIFY(
            qobject_cast<QCategoryAxis *>(view->chart()->axes(Qt::Horizontal).value(0))->count() > labels.size());
    }

    void failedReadEmptiesTheGrids()
    {
        TestDatabase db;
        DailyReportTab tab(db.connection());
        // The table is dropped after the tab is built, so the failure comes on reading, not on
        // construction.
        db.connection().exec("DROP TABLE depositagen");
        click(&tab, "btampil");
        QVERIFY(searched(tab));
        QCOMPARE(Messages::shown().size(), 1);
        // The single message names the missing table, and the day grid is left empty.
        QVERIFY(Messages::shown().at(0).contains("depositagen"));
        QVERIFY(child<ListGrid>(&tab, "gridharian")->result().isEmpty());
    }
};

QTEST_MAIN(TestDailyReportTab)
#include "tst_dailyreporttab.moc"
