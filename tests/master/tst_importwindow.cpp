/*
 * Drives ImportWindow through its widgets for all three import kinds, while Messages records every
 * message shown and answers each question from a preset reply. Each test builds a fresh
 * TestDatabase and fills the window's text box, either through the Browse dialog or directly. It
 * then presses the load button and checks the recorded messages, which buttons are enabled, the
 * progress bar and the rows stored. The load ends after the click returns and can still be
 * cancelled, so the tests wait with QTRY macros for the second message, the report that follows
 * the question. init runs before each slot, so messages from one test never show up in the next.
 */
#include "db/connection.h"
#include "master/importwindow.h"
#include "support/controls.h"
#include "support/testdatabase.h"
#include "widgets/messages.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Session handed to every window; its user name is what a load writes into the op column, as
// browseEditAndLoad checks with "kasir".
const Session kSession{QStringLiteral("kasir"), QStringLiteral("0A1B2C3D")};

// Picks the file in the open dialog that "Browse" shows.
void browse(QWidget *window, const QString &path)
{
    // The timer is armed before the click, so the lambda runs once the event loop turns while the
    // dialog is open; if it were queued after click returned, a modal dialog would already be
    // blocking.
    QTimer::singleShot(0, window, [window, path] {
        auto *dialog = window->findChild<QFileDialog *>("JvOpenDialog1");
        QVERIFY(dialog);
        // Checks that the dialog offers only .txt files before picking one.
        QCOMPARE(dialog->nameFilters(), QStringList{"Text File (*.txt)"});
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // the dialog's own accept checks the file
    });
    click(window, "JvXPButton1");
}

} // namespace

class TestImportWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test slot, so Messages::shown() starts empty in each test.
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    // Opens one window per ImportKind and checks its object name, caption, default option (stop on
    // duplicates), button texts, empty fields and the column hint; canvasers and agents share the
    // three-column hint.
    void windowsOfTheThreeLists()
    {
        TestDatabase db;
        const QString threeFields = "- Buat di Excel dengan Kolom (tanpa title) : IDCanvaser, Nama, NomorHP";
        const QList<std::tuple<ImportKind, QString, QString, QString>> kinds{
            {ImportKind::Outlets, "Tfrtambahrsfile", "Tambah Retail dari File",
                "- Buat di Excel dengan Kolom (tanpa title) : MSISDN RS, Nama RS, NamaSD, BO, Keterangan, Alamat, "
                "Kecamatan, Kabupaten, NoTelp Lain"},
            {ImportKind::Canvasers, "Tfrtambahcanvasfile", "Tambah Canvaser dari File", threeFields},
            {ImportKind::Agents, "Tfrtambahagenfile", "Tambah AgenPulsa dari File", threeFields}};
        for (const auto &[kind, name, caption, hintText] : kinds) {
            // Created on the heap because the window deletes itself on close; the w->close() at
            // the end of the loop frees it.
            auto *w = new ImportWindow(kind, db.connection(), kSession, nullptr);
            QCOMPARE(w->objectName(), name);
            QCOMPARE(w->windowTitle(), caption);
            QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
            QVERIFY(child<QRadioButton>(w, "rstop")->isChecked());
            QCOMPARE(child<QRadioButton>(w, "rupdate")->text(), QString("Update Data"));
            QCOMPARE(child<QRadioButton>(w, "rskip")->text(), QString("Skip bila sudah ada"));
            QCOMPARE(child<QRadioButton>(w, "rstop")->text(), QString("Stop bila sudah ada"));
            QCOMPARE(child<QPushButton>(w, "JvXPButton1")->text(), QString("Browse"));
            QCOMPARE(child<QPushButton>(w, "bload")->text(), QString("Load to Database"));
            QCOMPARE(child<QPushButton>(w, "JvXPButton3")->text(), QString("Tutup"));
            QCOMPARE(child<QPushButton>(w, "bbatal")->text(), QString("Batal"));
            // Cancel is enabled only while a load runs.
            QVERIFY(!child<QPushButton>(w, "bbatal")->isEnabled());
            QVERIFY(child<QLineEdit>(w, "enmfile")->text().isEmpty());
            QVERIFY(child<QPlainTextEdit>(w, "Memo1")->toPlainText().isEmpty());
            // The hint label has no fixed object name, so the check passes if any label's text
            // equals the expected hint.
            bool hint = false;
            for (QLabel *label : w->findChildren<QLabel *>())
                hint = hint || label->text() == hintText;
            QVERIFY(hint);
            w->close();
        }
    }

    // Browse, an edited box, the question, the load and its counts.
    void browseEditAndLoad()
    {
        TestDatabase db;
        Connection &c = db.connection();
        QTemporaryDir dir;
        const QString path = dir.filePath("agen.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three CRLF lines: the first has a quoted name, and the second has only two fields, so
        // with three required columns it is the line skipped and reported as "Baris 2: 2 kolom,
        // wajib 3".
        file.write("A1\t\"Agen Satu\"\t0811\r\nA2\tAgen Dua\r\nA3\tAgen Tiga\t0813\r\n");
        file.close();

        ImportWindow w(ImportKind::Agents, c, kSession, nullptr);
        // w lives on the stack, so deleting itself on close would free it twice.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        browse(&w, path);
        QCOMPARE(child<QLineEdit>(&w, "enmfile")->text(), path);
        auto *memo = child<QPlainTextEdit>(&w, "Memo1");
        // The box shows the file with the quotes around a field removed and CRLF turned into LF.
        QCOMPARE(memo->toPlainText(), QString("A1\tAgen Satu\t0811\nA2\tAgen Dua\nA3\tAgen Tiga\t0813\n"));
        QVERIFY(Messages::shown().isEmpty());

        // The load reads the box as edited, not the file.
        memo->setPlainText(memo->toPlainText().replace("Tiga", "Tiga Baru"));
        // Answering No to the confirmation stores nothing; the question shows the first line as a
        // sample under the agent's field names.
        Messages::setNextAnswer(false);
        click(&w, "bload");
        QCOMPARE(Messages::shown(),
            QStringList{"Sample Data :\r\nID Agen = A1\r\nNAMA = Agen Satu\r\nNOMOR HP = 0811\r\nYakin menyimpan semua "
                        "data ?"});
        QCOMPARE(c.select("SELECT COUNT(*) FROM agenpulsa").firstText(), QString("0"));

        Messages::clearShown();
        Messages::setNextAnswer(true);
        click(&w, "bload");
        // Two messages: the question and the final report; the 60-second bound leaves room for a
        // slow load.
        QTRY_COMPARE_WITH_TIMEOUT(Messages::shown().size(), 2, 60000);
        QCOMPARE(Messages::shown().at(1),
            QString("Loading Sukses, Data Telah Tersimpan\nTersimpan 2 baris, dilewati 1 baris, diganti 0 baris\n"
                    "Baris 2: 2 kolom, wajib 3"));
        QVERIFY(child<QPushButton>(&w, "bload")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "bbatal")->isEnabled());
        // The progress bar counts every line read, the skipped one included: 3 lines read, 2
        // stored.
        QCOMPARE(child<QProgressBar>(&w, "pbload")->value(), 3);
        // A3 holds the text edited in the box, and op holds the session's user name.
        QCOMPARE(c.select("SELECT idagen, nama, hp, op FROM agenpulsa ORDER BY idagen").rows(),
            (QList<QVariantList>{{"A1", "Agen Satu", "0811", "kasir"}, {"A3", "Agen Tiga Baru", "0813", "kasir"}}));

        // Again with "Stop bila sudah ada": the stop message and what was stored before it.
        Messages::clearShown();
        Messages::setNextAnswer(true);
        click(&w, "bload");
        QTRY_COMPARE_WITH_TIMEOUT(Messages::shown().size(), 2, 60000);
        QCOMPARE(Messages::shown().at(1),
            QString("IDAgen A1 sudah ada sebelumnya \nTersimpan 0 baris sebelum berhenti di baris 1"));
        QVERIFY(child<QPushButton>(&w, "bload")->isEnabled());
    }

    // Four refusals in order: an empty box, a line with three of the nine outlet fields, an empty
    // file picked through Browse, and an MSISDN with letters; none of them reaches the question,
    // and rs stays empty.
    void refusedBeforeTheLoad()
    {
        TestDatabase db;
        ImportWindow w(ImportKind::Outlets, db.connection(), kSession, nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        click(&w, "bload");
        child<QPlainTextEdit>(&w, "Memo1")->setPlainText("0811\tNama\tSD\n");
        click(&w, "bload");
        QTemporaryDir dir;
        // The temporary QFile opens and closes at once, leaving an empty file behind.
        QFile(dir.filePath("kosong.txt")).open(QIODevice::WriteOnly);
        browse(&w, dir.filePath("kosong.txt"));
        child<QPlainTextEdit>(&w, "Memo1")->setPlainText("08abc12\t2\t3\t4\t5\t6\t7\t8\t9\n");
        click(&w, "bload");
        QCOMPARE(Messages::shown(),
            (QStringList{"Tidak ada data", "Data Tidak Valid", "Gagal Membuka File",
                "Baris 1: MSISDN RS hanya boleh angka: \"08abc12\""}));
        QCOMPARE(db.connection().select("SELECT COUNT(*) FROM rs").firstText(), QString("0"));
    }

    // 50000 lines keep the load running long enough for Batal, clicked right after bload, to stop
    // it part way.
    void cancelInTheMiddle()
    {
        TestDatabase db;
        Connection &c = db.connection();
        QStringList lines;
        for (int i = 0; i < 50000; ++i)
            lines << QString("C%1\tNama\t08%1").arg(i, 6, 10, QChar('0'));
        ImportWindow w(ImportKind::Canvasers, c, kSession, nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        child<QPlainTextEdit>(&w, "Memo1")->setPlainText(lines.join('\n'));
        Messages::setNextAnswer(true);
        click(&w, "bload");
        // While a load runs, load is disabled and cancel is enabled.
        QVERIFY(!child<QPushButton>(&w, "bload")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "bbatal")->isEnabled());
        click(&w, "bbatal");
        QTRY_COMPARE_WITH_TIMEOUT(Messages::shown().size(), 2, 60000);
        const QString message = Messages::shown().at(1);
        static const QRegularExpression cancelled(
            "^Loading dibatalkan setelah baris (\\d+)\nTersimpan (\\d+) baris, dilewati 0 baris, diganti 0 baris$");
        const QRegularExpressionMatch m = cancelled.match(message);
        QVERIFY2(m.hasMatch(), qPrintable(message));
        // The line it stopped after equals the count stored, since no line was skipped or
        // replaced.
        QCOMPARE(m.captured(1), m.captured(2));
        QVERIFY(m.captured(1).toInt() < lines.size());
        // Every line up to the one in hand is stored, and none after it.
        QCOMPARE(c.select("SELECT COUNT(*), MAX(idcanvaser) FROM canvaser").rows().first(),
            (QVariantList{
                m.captured(1).toLongLong(), QString("C%1").arg(m.captured(1).toInt() - 1, 6, 10, QChar('0'))}));
        QVERIFY(child<QPushButton>(&w, "bload")->isEnabled());
    }

    // Closing mid-load must end the load and delete the window (WA_DeleteOnClose stays on here);
    // the QPointer turns null once the window is gone, fewer rows than lines are stored, and no
    // report follows the question.
    void closingDuringALoadStopsIt()
    {
        TestDatabase db;
        QStringList lines;
        for (int i = 0; i < 50000; ++i)
            lines << QString("A%1\tNama\t08").arg(i);
        QPointer<ImportWindow> w = new ImportWindow(ImportKind::Agents, db.connection(), kSession, nullptr);
        w->show();
        child<QPlainTextEdit>(w, "Memo1")->setPlainText(lines.join('\n'));
        Messages::setNextAnswer(true);
        click(w, "bload");
        w->close();
        QTRY_VERIFY(w.isNull());
        QVERIFY(db.connection().select("SELECT COUNT(*) FROM agenpulsa").firstText().toInt() < lines.size());
        QCOMPARE(Messages::shown().size(), 1); // the question alone
    }

    // With rs dropped, the first insert fails; the report quotes the database error and says that
    // earlier lines stay stored.
    void databaseErrorKeepsTheLoadEnded()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("DROP TABLE rs");
        ImportWindow w(ImportKind::Outlets, c, kSession, nullptr);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        child<QPlainTextEdit>(&w, "Memo1")->setPlainText("1\t2\t3\t4\t5\t6\t7\t8\t9");
        Messages::setNextAnswer(true);
        click(&w, "bload");
        QTRY_COMPARE_WITH_TIMEOUT(Messages::shown().size(), 2, 60000);
        QVERIFY2(Messages::shown().at(1).startsWith("Perintah database gagal: "), qPrintable(Messages::shown().at(1)));
        QVERIFY(Messages::shown().at(1).contains("rs' doesn't exist"));
        QVERIFY(Messages::shown().at(1).endsWith("\nLoading berhenti di baris 1; baris sebelumnya sudah tersimpan."));
        // After a database error the load button stays disabled, unlike after a finished or
        // cancelled load.
        QVERIFY(!child<QPushButton>(&w, "bload")->isEnabled());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot, calling
// init before every one.
QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
