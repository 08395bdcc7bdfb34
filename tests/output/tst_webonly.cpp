#include "base/workstation.h"
#include "output/webonly.h"
#include "support/previews.h"
#include "support/testprinter.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

using namespace kalawa;
using kalawa::test::previews;

namespace {

ResultSet listOf(int count)
{
    QList<QVariantList> rows;
    for (int row = 0; row < count; ++row)
        rows << QVariantList{row, 15000.0, QString("r%1").arg(row)};
    return ResultSet({"idx", "harga", "catatan"}, rows,
        {QMetaType::fromType<int>(), QMetaType::fromType<double>(), QMetaType::fromType<QString>()});
}

// Answers the print preview and then the print dialog it opens, as a user would.
void pressPrintInDialogs()
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
            QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            timer->deleteLater();
        } else if (auto *preview = qobject_cast<QPrintPreviewDialog *>(modal)) {
            for (QAction *action : preview->findChildren<QAction *>()) {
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
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }
    void cleanup()
    {
        for (TFRwebonly *preview : previews())
            preview->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void emptyListShowsNoDataAndOpensNoWindow()
    {
        exportcetak(nullptr, ResultSet({"idx"}, {}), "Data RS ", QDate(2026, 3, 1), QDate(2026, 3, 2), ", x");
        QCOMPARE(Messages::shown(), QStringList{"Tidak ada data"});
        QTest::qWait(50);
        QVERIFY(previews().isEmpty());
    }

    void exportOpensPreviewOfTheWrittenPage()
    {
        QWidget main;
        main.setWindowTitle("Kalawa 2.1a Toko <Uji>");
        exportcetak(&main, listOf(3), "Data Penjualan ", QDate(2026, 3, 1), QDate(2026, 3, 31), ", Total");
        QTRY_COMPARE(previews().size(), 1);
        TFRwebonly *preview = previews().at(0);
        QCOMPARE(preview->windowTitle(), QString("Web Preview"));
        QVERIFY(preview->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(preview->path(), QDir(dataFolder()).filePath("rpt.html"));
        QFile file(preview->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        QVERIFY(
            written.contains("<b>Data Penjualan Kalawa 2.1a Toko &lt;Uji&gt;<br> Periode 01/03/2026 s/d 31/03/2026"));
        QVERIFY(written.endsWith("Jumlah Data = 3, Total</center><font>\r\n"));

        QCOMPARE(preview->findChild<QLabel *>("pageTitle")->text(),
            QString("Data Penjualan Kalawa 2.1a Toko <Uji>\nPeriode 01/03/2026 s/d 31/03/2026"));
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
        QVERIFY(labels.contains("Lakukan setting Page di Internet Explorer"));

        // Every export opens a window of its own; "Tutup" destroys it.
        exportcetak(&main, listOf(1), "Data RS ", QDate(2026, 3, 1), QDate(2026, 3, 31), "");
        QTRY_COMPARE(previews().size(), 2);
        QPointer<TFRwebonly> first(preview);
        QTest::mouseClick(preview->findChild<QPushButton *>("JvXPButton3"), Qt::LeftButton);
        QTRY_VERIFY(first.isNull());
        QCOMPARE(previews().size(), 1);
    }

    void failedWriteOpensNoPreview()
    {
        // A folder in the way of rpt.html makes the write fail.
        const QString path = QDir(dataFolder()).filePath("rpt.html");
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));
        exportcetak(nullptr, listOf(2), "Data RS ", QDate(2026, 3, 1), QDate(2026, 3, 2), "");
        QTRY_COMPARE(Messages::shown(), QStringList{"Gagal menulis file " + path});
        QTest::qWait(50);
        QVERIFY(previews().isEmpty());
        QVERIFY(QDir(path).removeRecursively());
    }

    void longListShowsWholeWithThePageLook()
    {
        ListExport list{"Data Penjualan ", QDate(2026, 3, 1), QDate(2026, 3, 31), "", listOf(10000)};
        auto *preview = new TFRwebonly(list, "rpt.html");
        preview->show();
        auto *view = preview->findChild<QTableView *>("WebBrowser2");
        const QAbstractItemModel *model = view->model();
        QCOMPARE(model->rowCount(), 10000);
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("catatan"));
        QCOMPARE(model->index(9999, 2).data().toString(), QString("r9999"));
        QCOMPARE(model->index(9999, 1).data().toString(), QString("15.000"));
        QCOMPARE(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#eeffff"));
        QCOMPARE(model->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor("#dddddd"));
        QCOMPARE(model->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor("#eeffff"));
        QVERIFY(model->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        QVERIFY(model->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
        view->scrollToBottom();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QCOMPARE(preview->findChild<QLabel *>("pageSubtitle")->text(), QString("Jumlah Data = 10000"));
        QVERIFY(preview->findChild<QPushButton *>("JvXPButton2")->isEnabled());
    }

    void printDeliversTheTitleToTheDefaultQueue()
    {
        test::TestPrinter printer("tst_webonly");
        printer.makeDefault();
        QWidget main;
        main.setWindowTitle("Kalawa 2.1a Toko Uji");
        exportcetak(&main, listOf(3), "Data Penjualan ", QDate(2026, 3, 1), QDate(2026, 3, 31), ", Total");
        QTRY_COMPARE(previews().size(), 1);
        pressPrintInDialogs();
        QTest::mouseClick(previews().at(0)->findChild<QPushButton *>("JvXPButton2"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            printer.jobs().size() == 1 && !printer.output(printer.jobs().at(0).id).isEmpty(), 60000);
        const QString text = test::pdfText(printer.output(printer.jobs().at(0).id)).simplified();
        QVERIFY2(text.contains("Data Penjualan Kalawa 2.1a Toko Uji") && text.contains("Periode 01/03/2026")
                && text.contains("15.000") && text.contains("r2") && text.contains("Jumlah Data = 3, Total"),
            qPrintable(text));
    }
};

QTEST_MAIN(TestWebonly)
#include "tst_webonly.moc"
