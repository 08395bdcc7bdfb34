/*
 * Tests the incoming SMS log, both searchSmsLog on its own and the SMS tab of the main window end
 * to end. logSms inserts rows straight into logtrxsms, and texts reads back the isipesan column so
 * a case compares just message texts in result order. The tab case writes a connection file into a
 * temporary folder for MainWindow to open the test database. It then checks export before any
 * search, the search button and total label, clearing the key when the window is activated, and
 * the export preview's title, subtitle and table.
 */
#include "app/mainwindow.h"
#include "base/connectionfile.h"
#include "db/sql.h"
#include "modem/smslog.h"
#include "output/webpreviewwindow.h"
#include "support/listsearch.h"
#include "support/previews.h"
#include "support/testdatabase.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Sender and text go through sql::text, so quotes and percent signs in them are stored as plain
// text; the empty first value and the fixed "1" and 1 fill the remaining columns.
void logSms(Connection &c, const QString &day, const QString &time, const QString &sender, const QString &text)
{
    c.exec("INSERT INTO logtrxsms VALUES (\"\",\"" + day + "\",\"" + time + "\",\"1\"," + sql::text(sender) + ","
        + sql::text(text) + ",1)");
}

// Row order is kept, so callers can assert that results come newest first.
QStringList texts(const ResultSet &rows)
{
    QStringList found;
    for (int row = 0; row < rows.rowCount(); ++row)
        found << rows.value(row, "isipesan").toString();
    return found;
}

} // namespace

class TestSmsLog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void search()
    {
        TestDatabase db;
        Connection &c = db.connection();
        logSms(c, "2026-12-01", "09:00:00", "62811", "TRX SUKSES 081234 saldo 100%");
        logSms(c, "2026-12-01", "10:00:00", "081234", "promo");
        logSms(c, "2026-12-02", "08:00:00", "62811", "saldo 50_000");
        const auto find = [&](const QString &key, const QDate &from, const QDate &to) {
            // The second field of the search request stays default-constructed; only the key and
            // the date range vary.
            return texts(searchSmsLog(c, {key, {}, from, to}));
        };
        const QDate d1(2026, 12, 1), d2(2026, 12, 2);
        // Newest first; an empty key finds the whole range.
        QCOMPARE(find("", d1, d2), (QStringList{"saldo 50_000", "promo", "TRX SUKSES 081234 saldo 100%"}));
        QCOMPARE(find("", d1, d1), (QStringList{"promo", "TRX SUKSES 081234 saldo 100%"}));
        // A start after the end finds nothing.
        QCOMPARE(find("", d2, d1), QStringList());
        // Only the text is searched: a sender's number finds the texts that hold it.
        QCOMPARE(find("081234", d1, d2), QStringList{"TRX SUKSES 081234 saldo 100%"});
        // % and _ are wildcards of the pattern; quotes are just text.
        QCOMPARE(find("saldo%0", d1, d2), (QStringList{"saldo 50_000", "TRX SUKSES 081234 saldo 100%"}));
        // No stored text holds a double quote, so the expected result is empty rather than an
        // error.
        QCOMPARE(find("\"", d1, d2), QStringList());
    }

    void tabSearchesAndExports()
    {
        TestDatabase db;
        QTemporaryDir folder;
        // MainWindow is given this folder, so the init.ini written here points it at the test
        // database.
        QVERIFY(writeConnectionFile(folder.filePath("init.ini"), db.settings()));
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        logSms(db.connection(), today, "09:00:00", "62811", "TRX <b>SUKSES</b>");
        MainWindow main(folder.path());
        QWidget *tab = main.page(MainWindow::PageSmsMasuk);
        auto *key = tab->findChild<QLineEdit *>("ekeylapstok");
        auto *exportButton = tab->findChild<QPushButton *>("JvXPButton10");
        QCOMPARE(exportButton->text(), QString("Excel / Print"));

        // Nothing searched yet: nothing to export, no window.
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QCOMPARE(Messages::shown(), QStringList{"Tidak ada data"});
        QCOMPARE(previews().size(), 0);

        // start and showWorking run before the search; key "sukses" then finds the row holding
        // "SUKSES", so the match ignores case.
        main.start();
        main.showWorking();
        key->setText("sukses");
        QTest::mouseClick(tab->findChild<QPushButton *>("BitBtn33"), Qt::LeftButton);
        QVERIFY(searched(*qobject_cast<ListTab *>(tab)));
        QCOMPARE(tab->findChild<QLabel *>("ltotalsms")->text(), QString("1"));

        // Activating the main window empties the key and keeps the rows.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!main.isActiveWindow());
        main.activateWindow();
        QTRY_VERIFY(main.isActiveWindow());
        QCOMPARE(key->text(), QString());
        QCOMPARE(tab->findChild<QLabel *>("ltotalsms")->text(), QString("1"));

        // The export: a preview whose title names the list and the pickers' dates.
        tab->findChild<QDateEdit *>("dtlapstok1")->setDate(QDate(2026, 1, 2));
        Messages::clearShown();
        QTest::mouseClick(exportButton, Qt::LeftButton);
        QTRY_COMPARE(previews().size(), 1);
        WebPreviewWindow *preview = previews().at(0);
        const QString title = preview->findChild<QLabel *>("pageTitle")->text();
        QVERIFY2(title.startsWith("SMS Masuk Kalawa 2.1a") && title.contains("Periode 02/01/2026"), qPrintable(title));
        QCOMPARE(preview->findChild<QLabel *>("pageSubtitle")->text(), QString("Jumlah Data = 1 "));
        // The preview table must hold the message text unchanged, markup tags included, not
        // rendered.
        const QAbstractItemModel *shown = preview->findChild<QTableView *>("WebBrowser2")->model();
        QStringList cells;
        for (int column = 0; column < shown->columnCount(); ++column)
            cells << shown->index(0, column).data().toString();
        QVERIFY2(cells.contains("TRX <b>SUKSES</b>"), qPrintable(cells.join('|')));
        preview->close();
        // The export must finish without showing any message.
        QVERIFY(Messages::shown().isEmpty());
    }
};

QTEST_MAIN(TestSmsLog)
#include "tst_smslog.moc"
