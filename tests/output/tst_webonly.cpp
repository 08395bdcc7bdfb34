/*
 * Drives exportAndPreview and WebPreviewWindow the way a user would. An empty list only shows a
 * message, while an export writes rpt.html into the data folder and opens a preview of it. The
 * preview's save, print, close and list view are checked, along with a failed write, a cancelled
 * export and a deposit receipt page. Open previews are found through previews(), and messages
 * through the Messages recording. initTestCase points KALAWA_DATA_DIR at a temporary folder before
 * any export, init clears the recorded messages, and cleanup destroys every preview, so each test
 * starts with none.
 */
#include "base/workstation.h"
#include "output/receipts.h"
#include "output/webpreviewwindow.h"
#include "support/previews.h"
#include "support/testprinter.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

using namespace kalawa;
using kalawa::test::previews;

namespace {

// Builds count rows of an int index, a price of 15000.0 and a text cell. The preview shows that
// price grouped with a dot, as 15.000.
ResultSet listOf(int count)
{
    QList<QVariantList> rows;
    for (int row = 0; row < count; ++row)
        rows << QVariantList{row, 15000.0, QString("r%1").arg(row)};
    return ResultSet({"idx", "harga", "catatan"}, rows,
        {QMetaType::fromType<int>(), QMetaType::fromType<double>(), QMetaType::fromType<QString>()});
}

// A sales list as the "Penjualan" tab exports it: every column of the table and two names.
ResultSet salesList()
{
    const QMetaType text = QMetaType::fromType<QString>();
    const QMetaType number = QMetaType::fromType<double>();
    // There are 21 columns, and the types list below gives one type per column in the same order.
    const QStringList columns{"idx", "tanggal", "waktu", "nota", "msisdnrs", "kodeproduk", "qty", "harga", "totalharga",
        "idcanvaser", "grandtotal", "userid", "catatan", "flag", "carabayar", "statusbayar", "approval", "formatsms",
        "respond", "namaproduk", "namars"};
    const QList<QMetaType> types{QMetaType::fromType<uint>(), QMetaType::fromType<QDate>(), text, text, text, text,
        number, number, number, text, number, text, text, text, text, text, text, text, text, text, text};
    QList<QVariantList> rows;
    for (int row = 1; row <= 3; ++row) {
        // Row 1 gets 081234500001 and nota 0001; the print test looks for these values as whole
        // words.
        const QString msisdn = QString("08123450000%1").arg(row);
        // The formatsms value already carries the masked PIN. catatan and respond are long, so a
        // printed page has to wrap them.
        rows << QVariantList{row, QDate(2026, 1, 13), "10:11:12", QString("000%1").arg(row), msisdn, "S10", 2.0,
            10500.0, 21000.0, "CV01", 21000.0, "kasir1", "kirim sebelum jam dua siang ke toko", "TERKIRIM", "TUNAI",
            "LUNAS|kasir1", "spv|0A1B2C3D", "ORDER." + msisdn + ".2.S10.****",
            "Transaksi " + msisdn + " berhasil diproses pada 13/01/2026 10:12, sisa saldo Rp 1.250.000. Terima kasih.",
            "Simpati 10.000", "Cell Jaya"};
    }
    return ResultSet(columns, rows, types);
}

// Answers the print preview and then the print dialog it opens, as a user would.
void pressPrintInDialogs()
{
    // The timer has no parent and polls every 50 ms. It deletes itself only once it has accepted a
    // print dialog.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        QWidget *modal = QApplication::activeModalWidget();
        // The preview comes first; its Print action opens the QPrintDialog, which a later tick
        // then accepts.
        if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
            // Queued, so accept runs from the dialog's own event loop after this slot returns.
            QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            timer->deleteLater();
        } else if (auto *preview = qobject_cast<QPrintPreviewDialog *>(modal)) {
            for (QAction *action : preview->findChildren<QAction *>()) {
                // Removing the mnemonic marker lets a text such as &Print match.
                if (action->text().remove('&') == "Print") {
                    // Queued: the dialog it opens must not block this timer.
                    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
                    break;
                }
            }
        }
    });
    timer->start(50);
}

} // namespace

class TestWebonly : public QObject
{
    Q_OBJECT
private slots:
    // rpt.html of its own: the tests that run beside this one write theirs.
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // Set before the first export. m_data lives as long as the test object, so the folder
        // outlasts every test.
        qputenv("KALAWA_DATA_DIR", m_data.path().toLocal8Bit());
    }
    void init()
    {
        Messages::setRecording(true);
        // Each test compares Messages::shown() against a list that starts out empty.
        Messages::clearShown();
    }
    void cleanup()
    {
        // Closing alone does not free the windows; sending the DeferredDelete events destroys
        // those marked WA_DeleteOnClose now, so previews() is empty before the next test.
        for (WebPreviewWindow *preview : previews())
            preview->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void emptyListShowsNoDataAndOpensNoWindow()
    {
        QWidget main;
        // One column and no rows.
        exportAndPreview(&main, ResultSet({"idx"}, {}), "Data RS ", QDate(2026, 3, 1), QDate(2026, 3, 2), ", x");
        QCOMPARE(Messages::shown(), QStringList{"Tidak ada data"});
        // A preview comes only from a page being built, which its progress dialog marks from the start.
        QVERIFY(main.findChildren<QProgressDialog *>().isEmpty());
        QVERIFY(previews().isEmpty());
    }

    void exportOpensPreviewOfTheWrittenPage()
    {
        QWidget main;
        main.setWindowTitle("Kalawa 2.1a Toko <Uji>");
        exportAndPreview(&main, listOf(3), "Data Penjualan ", QDate(2026, 3, 1), QDate(2026, 3, 31), ", Total");
        // QTRY, because the preview opens only after the page has been built, not within
        // exportAndPreview.
        QTRY_COMPARE(previews().size(), 1);
        WebPreviewWindow *preview = previews().at(0);
        QCOMPARE(preview->windowTitle(), QString("Web Preview"));
        QVERIFY(preview->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(preview->path(), QDir(dataFolder()).filePath("rpt.html"));
        QFile file(preview->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QVERIFY(
            written.contains("<b>Data Penjualan Kalawa 2.1a Toko &lt;Uji&gt;<br> Periode 01/03/2026 s/d 31/03/2026"));
        // The count of 3 rows is followed by the suffix ", Total", and the page ends with CRLF.
        QVERIFY(written.endsWith("Jumlah Data = 3, Total</center><font>\r\n"));

        QCOMPARE(preview->findChild<QLabel *>("pageTitle")->text(),
            QString("Data Penjualan Kalawa 2.1a Toko <Uji>\nPeriode 01/03/2026 s/d 31/03/2026"));
        // With plain text the label shows <Uji> literally instead of parsing it as markup.
        QCOMPARE(preview->findChild<QLabel *>("pageTitle")->textFormat(), Qt::PlainText);
        QCOMPARE(preview->findChild<QLabel *>("pageSubtitle")->text(), QString("Jumlah Data = 3, Total"));
        const QAbstractItemModel *shown = preview->findChild<QTableView *>("WebBrowser2")->model();
        QCOMPARE(shown->index(0, 1).data().toString(), QString("15.000"));
        QCOMPARE(preview->findChild<QPushButton *>("JvXPButton1")->text(), QString("Simpan"));
        QCOMPARE(preview->findChild<QPushButton *>("JvXPButton2")->text(), QString("Cetak"));
        QStringList labels;
        for (QLabel *label : preview->findChildren<QLabel *>())
            labels << label->text();
        QVERIFY(labels.contains("Untuk Cetak Tanpa PageHeader, PageFooter"));
        QVERIFY(labels.contains("Lakukan setting Page di jendela Cetak"));

        // Every export opens a window of its own; "Tutup" destroys it.
        exportAndPreview(&main, listOf(1), "Data RS ", QDate(2026, 3, 1), QDate(2026, 3, 31), "");
        QTRY_COMPARE(previews().size(), 2);
        QPointer<WebPreviewWindow> first(preview);
        // JvXPButton3 is the "Tutup" button; the QPointer turns null once the window has actually
        // been deleted.
        QTest::mouseClick(preview->findChild<QPushButton *>("JvXPButton3"), Qt::LeftButton);
        QTRY_VERIFY(first.isNull());
        QCOMPARE(previews().size(), 1);
        // Esc closes it too.
        QPointer<WebPreviewWindow> second(previews().at(0));
        QTest::keyClick(second, Qt::Key_Escape);
        QTRY_VERIFY(second.isNull());
    }

    // "Simpan" offers the workbook first, then .xls and .csv, and opens where the last save went.
    void saveDialogOffersTheFormatsAndRemembersItsFolder()
    {
        QWidget main;
        exportAndPreview(&main, listOf(2), "Data Penjualan ", QDate(2026, 3, 1), QDate(2026, 3, 31), "");
        QTRY_COMPARE(previews().size(), 1);
        WebPreviewWindow *preview = previews().at(0);
        QTemporaryDir folder;
        QStringList offered;
        QString openedIn;
        // The single shot is queued before the click, so it runs inside the modal event loop that
        // the click starts and finds the dialog open.
        const auto saveAs = [&](const QString &name) {
            QTimer::singleShot(0, preview, [&, name] {
                auto *dialog = preview->findChild<QFileDialog *>("JvSaveDialog1");
                QVERIFY(dialog);
                offered = dialog->nameFilters();
                openedIn = dialog->directory().absolutePath();
                dialog->selectFile(name);
                static_cast<QDialog *>(dialog)->accept(); // the dialog's own accept would ask about the file
            });
            Messages::clearShown();
            QTest::mouseClick(preview->findChild<QPushButton *>("JvXPButton1"), Qt::LeftButton);
            // Waits for the save to finish before the caller checks the file.
            QTRY_COMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        };
        // A name without an extension is saved with the first offered filter's .xlsx.
        saveAs(folder.filePath("daftar"));
        QCOMPARE(offered, (QStringList{"Excel Workbook (*.xlsx)", "Excel (*.xls)", "CSV (*.csv)"}));
        QVERIFY(QFile::exists(folder.filePath("daftar.xlsx")));
        // A bare file name lands in the earlier folder because the dialog reopens where the last
        // save went.
        saveAs("lagi.csv");
        QCOMPARE(openedIn, QDir(folder.path()).absolutePath());
        QVERIFY(QFile::exists(folder.filePath("lagi.csv")));
    }

    void failedWriteOpensNoPreview()
    {
        // A folder in the way of rpt.html makes the write fail.
        const QString path = QDir(dataFolder()).filePath("rpt.html");
        // Any earlier rpt.html is removed first so that a directory can be created under the same
        // name.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        // No parent widget, so the failure is reported only through the message.
        exportAndPreview(nullptr, listOf(2), "Data RS ", QDate(2026, 3, 1), QDate(2026, 3, 2), "");
        // The message takes the place of the preview, at the same moment.
        QTRY_COMPARE(Messages::shown(), QStringList{"Gagal menulis file " + path});
        QVERIFY(previews().isEmpty());
        // Removes the directory so that later tests can write rpt.html again.
        QVERIFY(QDir(path).removeRecursively());
    }

    void cancelledExportKeepsTheOldPage()
    {
        const QString path = QDir(dataFolder()).filePath("rpt.html");
        // savePage appends CRLF, which is why the untouched file later reads back as old followed
        // by CRLF.
        QVERIFY(savePage(path, "old"));
        QWidget main;
        // 300000 rows keep the write running long enough for the click below. The progress dialog
        // is already a child of main when exportAndPreview returns.
        exportAndPreview(&main, listOf(300000), "Data RS ", QDate(2026, 3, 1), QDate(2026, 3, 2), "");
        auto *progress = main.findChild<QProgressDialog *>("exportProgress");
        QVERIFY(progress);
        // "Batal", pressed while the rows are still being written.
        auto *cancel = progress->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QString("Batal"));
        cancel->click();
        QTRY_COMPARE(Messages::shown(), QStringList{"Export dibatalkan"});
        QVERIFY(previews().isEmpty());
        QVERIFY(main.findChildren<QProgressDialog *>().isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old\r\n"));
        // Only rpt.html matches, hidden files included, so a cancelled export leaves no partial
        // file beside it.
        QCOMPARE(QDir(dataFolder()).entryList({"rpt.html*"}, QDir::Files | QDir::Hidden), QStringList{"rpt.html"});
    }

    void longListShowsWholeWithThePageLook()
    {
        ListExport list{"Data Penjualan ", QDate(2026, 3, 1), QDate(2026, 3, 31), "", listOf(10000), {}};
        // Built directly, without an export; cleanup closes and destroys it like any other
        // preview.
        auto *preview = new WebPreviewWindow(list, "rpt.html");
        preview->show();
        auto *view = preview->findChild<QTableView *>("WebBrowser2");
        const QAbstractItemModel *model = view->model();
        QCOMPARE(model->rowCount(), 10000);
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("catatan"));
        QCOMPARE(model->index(9999, 2).data().toString(), QString("r9999"));
        QCOMPARE(model->index(9999, 1).data().toString(), QString("15.000"));
        // The row stripes alternate by row whatever the column: even rows #eeffff, odd rows
        // #dddddd.
        QCOMPARE(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#eeffff"));
        QCOMPARE(model->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor("#dddddd"));
        QCOMPARE(model->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor("#eeffff"));
        // The number column is aligned right and the text column left.
        QVERIFY(model->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        QVERIFY(model->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
        // Scrolls to the last row before the window is exposed, so the whole list has to be laid
        // out.
        view->scrollToBottom();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QCOMPARE(preview->findChild<QLabel *>("pageSubtitle")->text(), QString("Jumlah Data = 10000"));
        QVERIFY(preview->findChild<QPushButton *>("JvXPButton2")->isEnabled());
    }

    void printDeliversEveryColumnWholeToTheDefaultQueue()
    {
        test::TestPrinter printer("tst_webonly");
        // As the default queue, the test printer is what the print dialog accepts without any
        // choice being made.
        printer.makeDefault();
        QWidget main;
        main.setWindowTitle("Kalawa 2.1a Toko Uji");
        exportAndPreview(&main, salesList(), "Data Penjualan ", QDate(2026, 1, 1), QDate(2026, 1, 31), ", Total");
        QTRY_COMPARE(previews().size(), 1);
        pressPrintInDialogs();
        QTest::mouseClick(previews().at(0)->findChild<QPushButton *>("JvXPButton2"), Qt::LeftButton);
        // Waits up to 60 seconds for exactly one job with non-empty output.
        QTRY_VERIFY_WITH_TIMEOUT(
            printer.jobs().size() == 1 && !printer.output(printer.jobs().at(0).id).isEmpty(), 60000);
        const QString text = test::pdfText(printer.output(printer.jobs().at(0).id));
        // Splitting on whitespace lets whole values be checked as words; a value cut or broken
        // inside would not appear as a word.
        const QStringList words = text.split(QRegularExpression("\\s+"));
        QVERIFY2(text.simplified().contains("Data Penjualan Kalawa 2.1a Toko Uji")
                && text.contains("Periode 01/01/2026") && text.simplified().contains("Jumlah Data = 3, Total"),
            qPrintable(text));
        // The key columns show their values whole; the long texts wrap and keep their beginning.
        QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
        for (const QString &whole :
            QStringList{"13/01/2026", "0001", "0003", "081234500001", "10:11:12", "21.000", "CV01"})
            QVERIFY2(words.contains(whole), qPrintable(whole + " in\n" + text));
        QVERIFY2(text.contains("ORDER."), qPrintable(text));
        QVERIFY2(words.contains("Transaksi"), qPrintable(text));
    }

    void depositReceiptKeepsItsHeaderAndLabelsWhole()
    {
        HtmlDepositReceipt r;
        // The header mixes &nbsp; entities with a CRLF line break.
        r.header = "TOKO&nbsp;PULSA\r\nJl. Merdeka&nbsp;&nbsp;1";
        r.date = QDate(2026, 1, 13);
        r.id = "CV01";
        r.name = "Asep Sunandar";
        r.nota = "0012";
        r.cashier = "kasir1";
        r.time = "10:11:12";
        r.nominal = 1500000;
        // This constructor takes the HTML bytes directly, rather than a list.
        auto *preview = new WebPreviewWindow((receiptHead() + layoutNotaDeposit(r)).toUtf8(), "rpt.html");
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        const QTextDocument *shown = preview->findChild<QTextBrowser *>("WebBrowser2")->document();
        const QString plain = shown->toRawText();
        // Each entity becomes U+00A0 in the document's raw text.
        QVERIFY2(plain.contains(u"TOKO\u00a0PULSA") && plain.contains(u"Merdeka\u00a0\u00a01"), qPrintable(plain));
        QVERIFY(!plain.contains("nbsp"));
        // On a narrow page (receipt paper) no label breaks inside, as on screen.
        std::unique_ptr<QTextDocument> paper(shown->clone());
        // 220 is a narrow receipt width; the second pass uses the width the preview itself uses.
        for (const qreal width : {220.0, qreal(shown->textWidth())}) {
            paper->setTextWidth(width);
            // Calling size() forces the layout, so lineCount() below counts the lines at this
            // width.
            paper->size();
            QStringList labels;
            for (QTextBlock block = paper->begin(); block.isValid(); block = block.next()) {
                // A label that may not wrap holds its blanks as no-break spaces.
                const QString label = block.text().replace(QChar::Nbsp, ' ').trimmed();
                if (QStringList{"Tanggal", "IDCanvaser", "Nama", "No.Nota", "Op"}.contains(label)) {
                    QVERIFY2(block.layout()->lineCount() == 1, qPrintable(label));
                    labels << label;
                }
            }
            // All five labels must be found at each width.
            QVERIFY2(labels.size() == 5, qPrintable(labels.join('|')));
        }
    }

private:
    QTemporaryDir m_data;
};

QTEST_MAIN(TestWebonly)
#include "tst_webonly.moc"
