#include "db/sql.h"
#include "support/controls.h"
#include "support/listsearch.h"
#include "support/testdatabase.h"
#include "widgets/entrywindow.h"
#include "widgets/listgrid.h"
#include "widgets/listtab.h"
#include "widgets/messages.h"
#include "widgets/qttexts.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// A list of the SMS log with every part of the shape: dates, key, limit, export.
ListTabDescription smsList(QString *table)
{
    ListTabDescription list;
    list.fromDate = "dari";
    list.toDate = "sampai";
    list.searchCaption = "Cari";
    list.searchField = "kunci";
    list.searchButton = "cari";
    list.limitField = "batas";
    list.totalLabel = "jumlah";
    list.grid = "grid";
    list.exportButton = "ekspor";
    list.exportCaption = "Export / Cetak";
    list.exportTitle = "Data SMS ";
    list.search = [table](Connection &c, const ListQuery &q) {
        return c.select("SELECT tanggal,isipesan FROM " + *table + " WHERE isipesan like " + sql::contains(q.key)
            + " AND tanggal BETWEEN " + sql::date(q.from) + " AND " + sql::date(q.to) + " ORDER BY tanggal DESC LIMIT "
            + sql::limit(q.limit));
    };
    return list;
}

void logSms(Connection &c, const QDate &day, const QString &text)
{
    c.exec("INSERT INTO logtrxsms VALUES (\"\"," + sql::date(day) + ",\"10:00:00\",\"1\",\"62811\"," + sql::text(text)
        + ",1)");
}

} // namespace

class TestListTab : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void searchFollowsTheFieldsAndEnterSearches()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        logSms(c, today, "saldo 10");
        logSms(c, today.addDays(-1), "saldo 20");
        logSms(c, today.addDays(-2), "promo");
        QString table = "logtrxsms";
        ListTab tab(c, smsList(&table));
        tab.show();
        QCOMPARE(child<QDateEdit>(&tab, "dari")->date(), today);
        QCOMPARE(child<QDateEdit>(&tab, "sampai")->date(), today);
        QCOMPARE(child<QLineEdit>(&tab, "batas")->text(), QString("500"));
        QCOMPARE(child<QLabel>(&tab, "jumlah")->text(), QString("0"));
        QVERIFY(child<QPushButton>(&tab, "cari")->isDefault());

        // Enter in the key field searches: today only.
        QTest::keyClick(child<QLineEdit>(&tab, "kunci"), Qt::Key_Return);
        QVERIFY(searched(tab));
        QCOMPARE(child<QLabel>(&tab, "jumlah")->text(), QString("1"));

        // Enter in a date picker searches too; the key and the limit apply.
        child<QDateEdit>(&tab, "dari")->setDate(today.addDays(-2));
        QTest::keyClick(child<QDateEdit>(&tab, "dari"), Qt::Key_Enter);
        QVERIFY(searched(tab));
        QCOMPARE(child<QLabel>(&tab, "jumlah")->text(), QString("3"));
        child<QLineEdit>(&tab, "kunci")->setText("saldo");
        child<QLineEdit>(&tab, "batas")->setText("1");
        QTest::mouseClick(child<QPushButton>(&tab, "cari"), Qt::LeftButton);
        QVERIFY(searched(tab));
        QCOMPARE(tab.result().rows(), (QList<QVariantList>{{today, "saldo 10"}}));

        // A start after the end finds nothing.
        child<QDateEdit>(&tab, "dari")->setDate(today.addDays(1));
        QTest::mouseClick(child<QPushButton>(&tab, "cari"), Qt::LeftButton);
        QVERIFY(searched(tab));
        QCOMPARE(child<QLabel>(&tab, "jumlah")->text(), QString("0"));
        QVERIFY(Messages::shown().isEmpty());
    }

    void failedSearchEmptiesTheList()
    {
        TestDatabase db;
        Connection &c = db.connection();
        logSms(c, QDate::currentDate(), "saldo");
        QString table = "logtrxsms";
        ListTab tab(c, smsList(&table));
        tab.search();
        QVERIFY(searched(tab));
        QCOMPARE(tab.grid()->model()->rowCount(), 1);

        // A server error: its text behind the Indonesian sentence, and no old rows left standing.
        table = "hilang";
        tab.search();
        QVERIFY(searched(tab));
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY2(Messages::shown().at(0).startsWith("Perintah database gagal: ")
                && Messages::shown().at(0).contains("hilang"),
            qPrintable(Messages::shown().at(0)));
        QCOMPARE(tab.grid()->model()->rowCount(), 0);
        QCOMPARE(child<QLabel>(&tab, "jumlah")->text(), QString("0"));

        // A limit that is not a number names the field, without the database sentence.
        Messages::clearShown();
        table = "logtrxsms";
        child<QLineEdit>(&tab, "batas")->setText("lima");
        tab.search();
        QVERIFY(searched(tab));
        QCOMPARE(Messages::shown(), QStringList{"Limit View harus bilangan bulat 0 atau lebih: \"lima\""});
    }

    void longSearchKeepsTheWindowAliveAndCancels()
    {
        TestDatabase db;
        Connection &c = db.connection();
        logSms(c, QDate::currentDate(), "satu");
        QString table = "logtrxsms";
        ListTabDescription list = smsList(&table);
        std::atomic<bool> slow = false;
        const QString sleep = "SELECT SLEEP(61)";
        list.search = [plain = list.search, &slow, sleep](Connection &background, const ListQuery &q) {
            if (slow)
                background.select(sleep);
            return plain(background, q);
        };
        const auto sleeping = [&] {
            return c.select("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO=" + sql::text(sleep))
                .value(0, 0)
                .toInt();
        };
        ListTab tab(c, list);
        tab.show();
        QSignalSpy finished(&tab, &ListTab::searchFinished);
        tab.search();
        QVERIFY(searched(tab));
        QCOMPARE(tab.result().rowCount(), 1);

        // While the statement sleeps on the server, the window's timers fire.
        slow = true;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        auto *button = child<QPushButton>(&tab, "cari");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), QString("Batal"));
        QCOMPARE(tab.grid()->cursor().shape(), Qt::WaitCursor);
        QTRY_COMPARE(sleeping(), 1);
        const int before = ticks;
        QTRY_VERIFY(ticks >= before + 5);
        QVERIFY(tab.isSearching());

        // "Batal" kills the statement on the server; the list, emptied, says the search was cancelled.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), QString("Cari"));
        QVERIFY(!tab.isSearching());
        QCOMPARE(tab.grid()->cursor().shape(), Qt::ArrowCursor);
        QTRY_COMPARE_WITH_TIMEOUT(sleeping(), 0, 30000);
        QCOMPARE(tab.result().rowCount(), 0);
        QCOMPARE(tab.grid()->note(), QString("Pencarian dibatalkan"));

        // The next search runs whole on the same connection; the cancelled one never shows.
        slow = false;
        logSms(c, QDate::currentDate(), "dua");
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(searched(tab));
        QCOMPARE(tab.result().rowCount(), 2);
        QCOMPARE(tab.grid()->note(), QString());
        QCOMPARE(finished.count(), 2);
        QVERIFY(Messages::shown().isEmpty());

        // A search started while another runs replaces it.
        slow = true;
        tab.search();
        QTRY_COMPARE(sleeping(), 1);
        slow = false;
        logSms(c, QDate::currentDate(), "tiga");
        tab.search();
        QVERIFY(searched(tab));
        QCOMPARE(finished.count(), 3);
        QCOMPARE(tab.result().rowCount(), 3);
        QVERIFY(Messages::shown().isEmpty());
    }

    void rowActionsAndExport()
    {
        TestDatabase db;
        Connection &c = db.connection();
        QString table = "logtrxsms";
        ListTab tab(c, smsList(&table));
        QStringList done;
        tab.addRowAction("hapus", "Hapus", [&] {
            const QString text = tab.currentValue("isipesan").toString();
            c.exec("DELETE FROM logtrxsms WHERE isipesan=" + sql::text(text));
            done << text;
            return true;
        });
        tab.addRowAction("gagal", "Gagal", [&] {
            c.exec("SELECT * FROM hilang");
            return true;
        });
        QSignalSpy exported(&tab, &ListTab::exportRequested);

        // An empty list: row actions do nothing, the export says so.
        QTest::mouseClick(child<QPushButton>(&tab, "hapus"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&tab, "ekspor"), Qt::LeftButton);
        QCOMPARE(done, QStringList());
        QCOMPARE(Messages::shown(), QStringList{"Tidak ada data"});
        QCOMPARE(exported.count(), 0);

        // The action works on the current row and the list is searched again.
        logSms(c, QDate::currentDate(), "satu");
        logSms(c, QDate::currentDate(), "dua");
        tab.search();
        QVERIFY(searched(tab));
        tab.grid()->setCurrentIndex(tab.grid()->model()->index(1, 0));
        const QString second = tab.currentValue("isipesan").toString();
        QTest::mouseClick(child<QPushButton>(&tab, "hapus"), Qt::LeftButton);
        QVERIFY(searched(tab));
        QCOMPARE(done, QStringList{second});
        QCOMPARE(child<QLabel>(&tab, "jumlah")->text(), QString("1"));

        // A failing action shows the error and keeps the list.
        Messages::clearShown();
        QTest::mouseClick(child<QPushButton>(&tab, "gagal"), Qt::LeftButton);
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY(Messages::shown().at(0).startsWith("Perintah database gagal: "));
        QCOMPARE(tab.result().rowCount(), 1);

        // The export takes the dates of the pickers at that moment.
        child<QDateEdit>(&tab, "dari")->setDate(QDate(2026, 1, 2));
        QTest::mouseClick(child<QPushButton>(&tab, "ekspor"), Qt::LeftButton);
        QCOMPARE(exported.count(), 1);
        QCOMPARE(exported.at(0).at(0).value<ResultSet>().rowCount(), 1);
        QCOMPARE(exported.at(0).at(1).toString(), QString("Data SMS "));
        QCOMPARE(exported.at(0).at(2).toDate(), QDate(2026, 1, 2));
        QCOMPARE(exported.at(0).at(3).toDate(), QDate::currentDate());
    }

    void entryWindowManners()
    {
        QWidget owner;
        owner.setGeometry(100, 100, 800, 600);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto *window = new EntryWindow(&owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *field = new QLineEdit(window);
        auto *save = new QPushButton("Simpan", window);
        save->setDefault(true);
        QSignalSpy saved(save, &QPushButton::clicked);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Centred over the window that opened it.
        QVERIFY((window->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <= 2);

        // A window larger than its owner opens on the screen, not above it.
        auto *large = new EntryWindow(&owner);
        large->setAttribute(Qt::WA_DeleteOnClose);
        large->resize(600, owner.screen()->availableGeometry().height() - 100);
        owner.setGeometry(100, 0, 200, 100);
        large->show();
        QVERIFY(QTest::qWaitForWindowExposed(large));
        QVERIFY(large->frameGeometry().top() >= owner.screen()->availableGeometry().top());
        large->close();

        // Enter in a field presses the default button; Esc closes.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(saved.count(), 1);
        QPointer<EntryWindow> alive(window);
        // Typing that Esc would drop is asked about first: No keeps it, Yes closes.
        QTest::keyClicks(field, "titip");
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(Messages::shown(), QStringList{"Data yang diketik belum disimpan. Tutup tanpa menyimpan ?"});
        QVERIFY(window->isVisible());
        QCOMPARE(field->text(), QString("titip"));
        Messages::setNextAnswer(true);
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!alive);

        // Text the window put there itself is nothing to lose: Esc closes at once.
        auto *filled = new EntryWindow(&owner);
        filled->setAttribute(Qt::WA_DeleteOnClose);
        auto *loaded = new QLineEdit(filled);
        filled->show();
        loaded->setText("dimuat");
        QPointer<EntryWindow> open(filled);
        QTest::keyClick(loaded, Qt::Key_Escape);
        QTRY_VERIFY(!open);
        QCOMPARE(Messages::shown().size(), 2);
    }

    // Last: the texts stay installed for the rest of the program.
    void qtsOwnTextsAreIndonesian()
    {
        useIndonesianTexts();
        QMessageBox question(QMessageBox::Question, "Kalawa", "Yakin ?", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.button(QMessageBox::Yes)->text(), QString("&Ya"));
        QCOMPARE(question.button(QMessageBox::No)->text(), QString("&Tidak"));
        QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("Batal"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Lihat di:"));
        QCOMPARE(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QString("Pratinjau Cetak"));
        // The program's own words are left as they are.
        QCOMPARE(QCoreApplication::translate("kalawa", "Cancel"), QString("Cancel"));
        QCOMPARE(QLocale().monthName(1), QString("Januari"));
    }
};

QTEST_MAIN(TestListTab)
#include "tst_listtab.moc"
