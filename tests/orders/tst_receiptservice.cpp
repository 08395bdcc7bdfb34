/*
 * Drives ReceiptService with test printers and a database to check how sales and deposit receipts
 * leave the program. With islx set, a receipt goes out as one raw job whose bytes equal the text
 * receipt. With islx unset, a sales receipt prints as PDF jobs, and a deposit receipt opens a
 * preview of the report file instead. Each test makes its printer the default, records the
 * messages the service shows, and compares jobs, output and messages. Without a default printer,
 * or with one that refuses jobs, the message carries the reason.
 */
#include "orders/deposits.h"
#include "orders/receiptdata.h"
#include "orders/receiptservice.h"
#include "output/listexport.h"
#include "output/rawprinter.h"
#include "output/receipts.h"
#include "output/webpreviewwindow.h"
#include "shop/shopsettings.h"
#include "support/previews.h"
#include "support/testdatabase.h"
#include "support/testprinter.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

// Lets PartnerKind be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(kalawa::PartnerKind)

namespace {

void storeSalesOrder(Connection &c)
{
    c.exec("UPDATE setting SET headernota=\"TOKO PULSA\", footernota=\"Terima kasih\", jumbaris=0");
    c.exec("INSERT INTO rs (msisdn,namars,alamat) VALUES (\"081234567890\",\"Toko Ani\",\"\")");
    c.exec("INSERT INTO produk (kodeproduk,namaproduk) VALUES (\"S5\",\"Simpati 5 Ribu\")");
    c.exec("INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,grandtotal) VALUES "
           "(\"2024-03-05\",\"10:15:00\",\"0007\",\"081234567890\",\"S5\",10,5623.25,56232.5,56232.5)");
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing report fails
// the later comparisons.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestReceiptService : public QObject
{
    Q_OBJECT
private slots:
    // rpt.html of its own: the tests that run beside this one write theirs.
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // Points the data directory at the temporary one before any test runs, so the report
        // written for previews lands there.
        qputenv("KALAWA_DATA_DIR", m_data.path().toLocal8Bit());
    }
    void init()
    {
        // Messages are recorded instead of shown, and the record is cleared before each test, so
        // Messages::shown() holds only that test's messages.
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void lxSalesReceiptIsOneRawJob()
    {
        TestDatabase db;
        Connection &c = db.connection();
        storeSalesOrder(c);
        // LX printing on, with two copies asked for.
        c.exec("UPDATE setting SET islx=1, jumlahprint=2");
        TestPrinter printer("tst_receiptservice_lx");
        // Making it the default is the only way these tests direct the service to this printer.
        printer.makeDefault();
        QWidget window;
        ReceiptService service(&window);

        service.printSalesReceipt(salesReceipt(c, "kasir1", "0007"));
        QCOMPARE(Messages::shown(), QStringList{"Cetak ke Printer LX"});
        // One copy, whatever jumlahprint says.
        const QList<TestPrinter::Job> jobs = printer.jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.at(0).title, QString("Nota Vurori Devodu"));
        // The raw job is the text receipt with page length 0 (storeSalesOrder sets jumbaris=0) and
        // width 29, encoded as Latin-1 and followed by "\n\r".
        QCOMPARE(printer.output(jobs.at(0).id),
            salesReceiptText(c, loadShopSettings(c), "kasir1", "0007", 0, 29).toLatin1() + "\n\r");
    }

    // The expected job title differs by partner kind.
    void lxDepositReceiptTitles_data()
    {
        QTest::addColumn<PartnerKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("canvaser") << PartnerKind::Canvaser << "Nota Deposit Canvaser";
        QTest::newRow("agent") << PartnerKind::Agent << "Nota Deposit Agen";
    }
    void lxDepositReceiptTitles()
    {
        QFETCH(PartnerKind, kind);
        QFETCH(QString, title);
        const DepositFlow &flow = depositFlow(kind);
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("UPDATE setting SET islx=1, jumbaris=10");
        // Inserting into flow.table lets one statement serve both kinds; no partner ID is given.
        c.exec("INSERT INTO " + flow.table + " (nota,tanggal,nominal) VALUES (\"0001\",\"2024-02-01\",50000)");
        TestPrinter printer("tst_receiptservice_deposit");
        printer.makeDefault();
        QWidget window;
        ReceiptService service(&window);
        service.printDepositReceipt(depositReceipt(c, flow, "op", "0001"), flow);
        QCOMPARE(Messages::shown(), QStringList{"Cetak ke Printer LX"});
        // An LX deposit receipt goes straight to the printer without opening a preview.
        QCOMPARE(previews().size(), 0);
        const QList<TestPrinter::Job> jobs = printer.jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.at(0).title, title);
        // jumbaris=10 set above is why the expected text is built with a page length of 10.
        QCOMPARE(printer.output(jobs.at(0).id),
            depositReceiptText(c, loadShopSettings(c), flow, "op", "0001", 10, 29).toLatin1() + "\n\r");
    }

    void nothingPrintedIsToldWithTheReason()
    {
        TestDatabase db;
        Connection &c = db.connection();
        storeSalesOrder(c);
        QWidget window;
        ReceiptService service(&window);
        TestPrinter printer("tst_receiptservice_none");
        printer.makeDefault();
        // Removing the printer after making it the default leaves no default printer;
        // defaultPrinterName then returns an empty name and fills in the reason.
        printer.remove();
        QString reason;
        QVERIFY(defaultPrinterName(&reason).isEmpty());
        QCOMPARE(reason, QString("Printer tidak ditemukan, atau belum ada printer default"));

        // No default printer: neither form claims to have printed.
        c.exec("UPDATE setting SET islx=1");
        service.printSalesReceipt(salesReceipt(c, "kasir1", "0007"));
        c.exec("UPDATE setting SET islx=0");
        service.printSalesReceipt(salesReceipt(c, "kasir1", "0007"));
        // The LX path and the HTML path each show the same message, carrying the reason, once.
        QCOMPARE(Messages::shown(), QStringList(2, "Nota tidak tercetak: " + reason));

        // A printer that refuses the job.
        TestPrinter refusing("tst_receiptservice_refusing");
        refusing.makeDefault();
        // This printer exists and is the default but refuses jobs, so the reason now comes from
        // the refused job.
        refusing.refuseJobs();
        Messages::clearShown();
        c.exec("UPDATE setting SET islx=1");
        service.printSalesReceipt(salesReceipt(c, "kasir1", "0007"));
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY(Messages::shown().at(0).startsWith("Nota tidak tercetak: "));
        QCOMPARE(Messages::shown().at(0), QString("Nota tidak tercetak: Printer tidak menerima pekerjaan cetak"));
    }

    // jumlahprint is the copy setting and jobs the expected number of print jobs; 3 gives a single
    // job, like 1.
    void htmlSalesReceiptCopies_data()
    {
        QTest::addColumn<int>("jumlahprint");
        QTest::addColumn<int>("jobs");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("3") << 3 << 1;
    }
    void htmlSalesReceiptCopies()
    {
        QFETCH(int, jumlahprint);
        QFETCH(int, jobs);
        TestDatabase db;
        Connection &c = db.connection();
        storeSalesOrder(c);
        c.exec("UPDATE setting SET islx=0, jumlahprint=" + QString::number(jumlahprint));
        TestPrinter printer("tst_receiptservice_html");
        printer.makeDefault();
        QWidget window;
        ReceiptService service(&window);

        service.printSalesReceipt(salesReceipt(c, "kasir1", "0007"));
        QCOMPARE(Messages::shown(), QStringList());
        const QList<TestPrinter::Job> printed = printer.jobs();
        QCOMPARE(printed.size(), jobs);
        for (const TestPrinter::Job &job : printed) {
            // Each HTML job comes out as PDF; its text must hold the nota and the grand total
            // 56232.5, written as 56.232,5.
            const QString text = pdfText(printer.output(job.id));
            QVERIFY2(text.contains("0007") && text.contains("56.232,5"), qPrintable(text));
        }
    }

    void htmlDepositReceiptGoesToThePreview()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // islx is not set here, so the deposit takes the HTML path and is shown in a preview of
        // the report file rather than printed.
        c.exec("INSERT INTO depositagen (nota,tanggal,idagen,nominal) VALUES (\"0002\",\"2024-02-01\",\"A1\",75000)");
        TestPrinter printer("tst_receiptservice_preview");
        printer.makeDefault();
        QWidget window;
        ReceiptService service(&window);
        const DepositFlow &flow = depositFlow(PartnerKind::Agent);
        service.printDepositReceipt(depositReceipt(c, flow, "op", "0002"), flow);
        QCOMPARE(previews().size(), 1);
        QCOMPARE(previews().at(0)->path(), reportPath());
        const QString html = QString::fromUtf8(readFile(reportPath()));
        // The report begins with receiptHead() and then the receipt table.
        QVERIFY(html.startsWith(receiptHead() + "<table width=\"80%\""));
        QVERIFY(html.contains("    <td style=\"white-space:nowrap\">IDAgen</td>    <td>:</td>    <td>&nbsp;A1 </td>"));
        QVERIFY(html.contains("75.000"));
        // Closes the preview so that it does not outlive the test.
        previews().at(0)->close();
        // Nothing prints by itself, and nothing is claimed.
        QCOMPARE(printer.jobs().size(), 0);
        QCOMPARE(Messages::shown(), QStringList());
    }

private:
    // Temporary data directory, removed when the test object is destroyed; it holds the report
    // file.
    QTemporaryDir m_data;
};

// QTEST_MAIN creates a full application, which the window and preview made here need.
QTEST_MAIN(TestReceiptService)
#include "tst_receiptservice.moc"
