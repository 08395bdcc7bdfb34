/*
 * Qt Test cases that drive the main window end to end. Each case builds a MainWindow over a
 * temporary folder, and cases that need a live server write init.ini from a TestDatabase's
 * settings before start(). The cases then check the login window, which pages are visible, the
 * status-bar panels and the list of recorded Messages. init() switches message recording on and
 * empties the list before every case, so each expectation on Messages::shown() covers only that
 * case.
 */
#include "accounts/access.h"
#include "app/databasetab.h"
#include "app/login.h"
#include "app/mainwindow.h"
#include "base/connectionfile.h"
#include "base/helpers.h"
#include "db/backgroundconnection.h"
#include "modem/modemcontroller.h"
#include "support/listsearch.h"
#include "support/testdatabase.h"
#include "widgets/listtab.h"
#include "widgets/messages.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function, so a message left over from one case cannot
    // satisfy or break the next.
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    // Checks the fixed shell: the title, the tab captions in order, the panel widths, the clock
    // and login panel texts, and that the status bar keeps its height under multi-line text.
    void shellHasItsPagesAndPanels()
    {
        QTemporaryDir folder;
        MainWindow main(folder.path());
        QCOMPARE(main.windowTitle(), QString("Kalawa 2.1a"));
        auto *pages = main.findChild<QTabWidget *>("PageControl1");
        QVERIFY(pages);
        QStringList captions;
        for (int i = 0; i < pages->count(); ++i)
            captions << pages->tabText(i);
        QCOMPARE(captions,
            (QStringList{"Database", "Penjualan", "Deposit MKIOS", "Deposit Agen", "RS MKIOS", "Canvas.MKIOS",
                "Produk MKIOS", "Agen Pulsa", "Staff", "Setting", "SMS Masuk", "Laporan Harian"}));
        // PageLaporanHarian must index the last tab, and that widget is found by the object name
        // LaporanHarian.
        QCOMPARE(pages->widget(MainWindow::PageLaporanHarian)->objectName(), QString("LaporanHarian"));
        QList<int> widths;
        // Panels are looked up by the object names StatusPanel0 to StatusPanel(PanelCount-1), so
        // the widths list is in panel-index order.
        for (int i = 0; i < MainWindow::PanelCount; ++i)
            widths << main.findChild<QWidget *>(QString("StatusPanel%1").arg(i))->minimumWidth();
        // The clock panel is as wide as its text needs, so "Jam : hh:mm:ss" shows whole.
        auto *clock = main.findChild<QLabel *>("StatusPanel1");
        QVERIFY(clock->minimumWidth() > clock->fontMetrics().horizontalAdvance(clock->text()));
        // The clock's width depends on the font, so it is taken out before the fixed widths are
        // compared. Six values then remain, so PanelCount is seven.
        widths.removeAt(MainWindow::PanelClock);
        QCOMPARE(widths, (QList<int>{100, 250, 250, 400, 100, 250}));
        QVERIFY(main.statusText(MainWindow::PanelClock)
                    .startsWith("Tgl : " + QDate::currentDate().toString("dd/MM/yyyy") + ", Jam : "));
        main.setCurrentUser("kasir1");
        // The login panel may change after setCurrentUser returns, so the comparison is retried
        // for up to 10000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(main.statusText(MainWindow::PanelLogin), QString("Login : kasir1"), 10000);

        // Whatever a panel is given, the status bar stays one line high.
        main.show();
        // Heights are only settled once the window is shown and exposed, so the reference height
        // is read after this.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const int height = main.statusBar()->height();
        main.setStatusText(MainWindow::PanelCommand, "baris satu\nbaris dua\nbaris tiga");
        // The new text asks the layouts for room: once they have answered, the height is settled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(main.statusBar()->height(), height);
        QVERIFY(main.findChild<QPushButton *>("bconect"));
        // In a button caption "&&" is Qt's escape for a literal ampersand, so the user sees "Save
        // & Test".
        QCOMPARE(main.findChild<QPushButton *>("bconect")->text(), QString("Save && Test"));
    }

    // For every entry of controlRights(), the named control must occur exactly once under its
    // page. None would leave a right with no button, and two would make the name ambiguous.
    // QVERIFY2 prints the control's name on failure.
    void everyRightsButtonExistsOnItsPage()
    {
        QTemporaryDir folder;
        MainWindow main(folder.path());
        for (const ControlRight &right : controlRights()) {
            QWidget *page = main.page(MainWindow::Page(right.page));
            QVERIFY2(page->findChildren<QWidget *>(right.control).size() == 1, qPrintable(right.control));
        }
    }

    // Runs the real event loop. The close is queued at 0 ms, so it fires only after exec() has
    // started. The case passes only if exec() returns 0, which means closing the main window quit
    // the application even though the login window is still visible.
    void closingTheMainWindowEndsTheProgram()
    {
        // No login: only the "Database" page is offered, the login window waits behind.
        QTemporaryDir folder;
        MainWindow main(folder.path());
        main.start();
        main.showDatabaseSetup();
        QVERIFY(main.loginWindow()->isVisible());
        QTimer::singleShot(0, &main, &QWidget::close);
        // A program that did not end would be ended by this guard with another code.
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // With init.ini written from a running TestDatabase, start() must already hold an open
    // connection. It must show the login window with JvXPButton1 offered and JvXPButton3 hidden,
    // keep the main window hidden, and load the file's settings into the database tab without
    // showing any message.
    void loginOffersOkWhenTheServerAnswers()
    {
        TestDatabase db;
        QTemporaryDir folder;
        QVERIFY(writeConnectionFile(folder.filePath("init.ini"), db.settings()));
        MainWindow main(folder.path());
        main.start();
        LoginWindow *login = main.loginWindow();
        QVERIFY(login->isVisible());
        QCOMPARE(login->windowTitle(), QString("Login First"));
        QVERIFY(!login->findChild<QPushButton *>("JvXPButton1")->isHidden());
        QVERIFY(login->findChild<QPushButton *>("JvXPButton3")->isHidden());
        QVERIFY(main.connection().isOpen());
        QVERIFY(!main.isVisible());
        QCOMPARE(main.databaseTab()->settings(), db.settings());
        QCOMPARE(login->findChild<QLineEdit *>("epass")->echoMode(), QLineEdit::Password);
        QVERIFY(Messages::shown().isEmpty());
    }

    // Three ways to start with no connection: no file, a file with no ipserver key, and a server
    // address where nothing listens. minimumMs is a lower bound on how long start() may take. Only
    // the stopped-server row demands 1000 ms.
    void loginOffersSetupWithoutAConnection_data()
    {
        QTest::addColumn<QString>("fileText");
        QTest::addColumn<int>("minimumMs");
        QTest::newRow("no init.ini") << QString() << 0;
        QTest::newRow("no server address") << "port=3306\r\nuser=a\r\n" << 0;
        QTest::newRow("server stopped") << "ipserver=127.0.0.1\r\nport=1\r\nuser=a\r\ndb=x\r\n" << 1000;
    }
    void loginOffersSetupWithoutAConnection()
    {
        QFETCH(QString, fileText);
        QFETCH(int, minimumMs);
        QTemporaryDir folder;
        // An empty fileText row writes no init.ini at all, rather than an empty one.
        if (!fileText.isEmpty())
            QVERIFY(writeTextFile(folder.filePath("init.ini"), fileText));
        MainWindow main(folder.path());
        QElapsedTimer timer;
        timer.start();
        main.start();
        QVERIFY(timer.elapsed() >= minimumMs);
        LoginWindow *login = main.loginWindow();
        QVERIFY(login->findChild<QPushButton *>("JvXPButton1")->isHidden());
        QVERIFY(!login->findChild<QPushButton *>("JvXPButton3")->isHidden());
        QVERIFY(!main.connection().isOpen());
        QVERIFY(Messages::shown().isEmpty());

        // Clicking JvXPButton3 must open the main window as logged in, on the Database page, while
        // the login window stays visible.
        QTest::mouseClick(login->findChild<QPushButton *>("JvXPButton3"), Qt::LeftButton);
        QVERIFY(main.isVisible());
        QVERIFY(main.loginDone());
        QVERIFY(login->isVisible());
        auto *pages = main.findChild<QTabWidget *>("PageControl1");
        QCOMPARE(pages->currentIndex(), int(MainWindow::PageDatabase));
        QVERIFY(main.isPageVisible(MainWindow::PageDatabase));
        // Every page index from PagePenjualan up to PageCount must stay hidden. The failing index
        // is printed.
        for (int page = MainWindow::PagePenjualan; page < MainWindow::PageCount; ++page)
            QVERIFY2(!main.isPageVisible(MainWindow::Page(page)), qPrintable(QString::number(page)));
    }

    // Exercises the bconect button with a bad port, a missing database name, good settings, and a
    // file that cannot be written.
    void saveAndTest()
    {
        TestDatabase db;
        QTemporaryDir folder;
        const QString ini = folder.filePath("init.ini");
        MainWindow main(folder.path());
        main.start();
        auto *button = main.findChild<QPushButton *>("bconect");

        // Wrong data: the message, and init.ini keeps its content.
        QVERIFY(writeTextFile(ini, "old"));
        ConnectionSettings wrong = db.settings();
        // A port with a letter in it cannot be used to connect.
        wrong.port = "33o6";
        main.databaseTab()->setSettings(wrong);
        QTest::mouseClick(button, Qt::LeftButton);
        // The message text, including its trailing space, is compared exactly.
        QCOMPARE(Messages::shown(), QStringList{"Gagal Konek Database "});
        QCOMPARE(readTextFile(ini), QString("old\r\n"));

        // The server answers but the database is missing: nothing stays connected.
        Messages::clearShown();
        wrong = db.settings();
        // With an empty database name the server answers, but the test must still fail and leave
        // no connection open.
        wrong.database.clear();
        main.databaseTab()->setSettings(wrong);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(Messages::shown(), QStringList{"Gagal Konek Database "});
        QVERIFY(!main.connection().isOpen());
        QCOMPARE(readTextFile(ini), QString("old\r\n"));

        Messages::clearShown();
        main.databaseTab()->setSettings(db.settings());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(Messages::shown(), QStringList{"Koneksi Sukses"});
        // A successful test still leaves the connection closed. The button only tests the settings
        // and saves them to init.ini, which reads back equal to them, password included.
        QVERIFY(!main.connection().isOpen());
        ConnectionSettings read;
        QVERIFY(readConnectionFile(readTextFile(ini), read));
        QCOMPARE(read, db.settings());

        // A folder that cannot take the file: the failure is said, not hidden.
        Messages::clearShown();
        QVERIFY(QFile::remove(ini));
        // A directory named init.ini makes the write fail. The shown message carries the path
        // followed by the system's reason.
        QVERIFY(QDir(folder.path()).mkdir("init.ini"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(Messages::shown(), QStringList{"Tidak dapat menulis " + ini + ": Is a directory"});
    }

    // On activation with an open connection, activatedWithConnection fires once and the Database
    // page is hidden. After the connection is closed, activating again brings the Database page
    // back and does not fire the signal a second time.
    void activationShowsTheDatabasePageOnlyWithoutAConnection()
    {
        TestDatabase db;
        QTemporaryDir folder;
        QVERIFY(writeConnectionFile(folder.filePath("init.ini"), db.settings()));
        MainWindow main(folder.path());
        main.start();
        QSignalSpy refilled(&main, &MainWindow::activatedWithConnection);
        main.showWorking();
        main.activateWindow();
        QTRY_VERIFY(main.isActiveWindow());
        QTRY_COMPARE(refilled.count(), 1);
        QVERIFY(!main.isPageVisible(MainWindow::PageDatabase));
        QCOMPARE(main.statusText(MainWindow::PanelModem), main.statusText(MainWindow::PanelVendor));

        // Activated again after the connection was lost: the set-up page comes back.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!main.isActiveWindow());
        main.connection().close();
        main.activateWindow();
        QTRY_VERIFY(main.isActiveWindow());
        QVERIFY(main.isPageVisible(MainWindow::PageDatabase));
        QCOMPARE(refilled.count(), 1);
    }

    // The totals panel shows the totals of the tab on show, never another tab's.
    void totalsPanelFollowsTheShownTab()
    {
        // The three list pages are made visible before searching. A tab's totals are read only
        // after searched() confirms its search.
        TestDatabase db(true, true);
        QTemporaryDir folder;
        QVERIFY(writeConnectionFile(folder.filePath("init.ini"), db.settings()));
        MainWindow main(folder.path());
        main.start();
        QVERIFY(main.connection().isOpen());
        auto *pages = main.findChild<QTabWidget *>("PageControl1");
        for (auto page : {MainWindow::PagePenjualan, MainWindow::PageDepositMkios, MainWindow::PageRsMkios})
            main.setPageVisible(page, true);
        auto *sales = qobject_cast<ListTab *>(main.page(MainWindow::PagePenjualan));
        auto *deposits = qobject_cast<ListTab *>(main.page(MainWindow::PageDepositMkios));
        pages->setCurrentWidget(sales);
        sales->search();
        QVERIFY(searched(*sales));
        const QString salesTotals = main.statusText(MainWindow::PanelTotals);
        QVERIFY2(salesTotals.startsWith(" Qty = "), qPrintable(salesTotals));
        // A search on a tab not shown leaves the panel alone.
        deposits->search();
        QVERIFY(searched(*deposits));
        QVERIFY2(deposits->totals().startsWith(" Total = "), qPrintable(deposits->totals()));
        // The deposits tab is not current, so its search must leave the panel at the sales totals.
        QCOMPARE(main.statusText(MainWindow::PanelTotals), salesTotals);
        pages->setCurrentWidget(deposits);
        QCOMPARE(main.statusText(MainWindow::PanelTotals), deposits->totals());
        pages->setCurrentWidget(main.page(MainWindow::PageRsMkios));
        // The RS page was made visible but never searched, so switching to it empties the panel.
        QCOMPARE(main.statusText(MainWindow::PanelTotals), QString());
        pages->setCurrentWidget(sales);
        QCOMPARE(main.statusText(MainWindow::PanelTotals), salesTotals);
        // The modem's command has a place of its own: the totals stay.
        emit main.findChild<ModemController *>()->commandText("ORDER.081234500001.2.S5.****");
        QCOMPARE(main.statusText(MainWindow::PanelCommand), QString("ORDER.081234500001.2.S5.****"));
        QCOMPARE(main.statusText(MainWindow::PanelTotals), salesTotals);
    }

    // However many of its tabs search, a main window holds two connections to
    // the server: its own and its one background connection.
    void theWindowsTabsShareOneBackgroundConnection()
    {
        // BackgroundConnection::openConnections() is sampled before the window exists. While it
        // lives, at least eight ListTabs searching must add exactly one connection. Leaving the
        // block destroys the window, and the count must return to its old value.
        TestDatabase db(true, true);
        QTemporaryDir folder;
        QVERIFY(writeConnectionFile(folder.filePath("init.ini"), db.settings()));
        const int before = BackgroundConnection::openConnections();
        {
            MainWindow main(folder.path());
            main.start();
            QVERIFY(main.connection().isOpen());
            const QList<ListTab *> tabs = main.findChildren<ListTab *>();
            QVERIFY(tabs.size() >= 8);
            for (ListTab *tab : tabs)
                tab->search();
            for (ListTab *tab : tabs)
                QVERIFY(searched(*tab));
            QCOMPARE(BackgroundConnection::openConnections(), before + 1);
        }
        QCOMPARE(BackgroundConnection::openConnections(), before);
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The .moc include is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
