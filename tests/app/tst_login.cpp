/*
 * Drives the login window and main window through their widgets, the way a user would, on a test
 * database. Program creates the database, writes init.ini into a temporary folder, builds a
 * MainWindow from that folder, gives it a button for each control right and starts it. A test then
 * saves staff through saveStaff and types a login with logIn. Messages are recorded rather than
 * shown, and init clears them before each test, so Messages::shown() lists exactly the messages
 * the test caused. The checks cover visible tabs, hidden controls, the current user and rows
 * written to the database.
 */
#include "accounts/access.h"
#include "accounts/security.h"
#include "accounts/staff.h"
#include "app/login.h"
#include "app/mainwindow.h"
#include "base/connectionfile.h"
#include "orders/settingtab.h"
#include "support/controls.h"
#include "support/listsearch.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Stand-ins for the buttons of tabs that come later, so that every right of
// the table has its button.
void addMissingButtons(MainWindow &main)
{
    // For each control right with no widget of that name yet, a QPushButton with that object name
    // is placed on the page of the right. Later lookups by control name then always find a widget.
    for (const ControlRight &right : controlRights()) {
        if (!main.findChild<QWidget *>(right.control))
            (new QPushButton(right.control, main.page(MainWindow::Page(right.page))))->setObjectName(right.control);
    }
}

QStringList visibleTabs(MainWindow &main)
{
    // One caption per page, in Page order. PageCount must not be larger than these twelve entries.
    static const QStringList captions{"Database", "Penjualan", "Deposit MKIOS", "Deposit Agen", "RS MKIOS",
        "Canvas.MKIOS", "Produk MKIOS", "Agen Pulsa", "Staff", "Setting", "SMS Masuk", "Laporan Harian"};
    QStringList visible;
    for (int page = 0; page < MainWindow::PageCount; ++page) {
        if (main.isPageVisible(MainWindow::Page(page)))
            visible << captions.at(page);
    }
    return visible;
}

// A main window with its login window open on a test database.
// Every right but cselfcus: a self-service terminal is no administrator.
QList<bool> administratorRights()
{
    QList<bool> rights(36, true);
    // The flag is cleared at the position of cselfcus in rightKeys, so this list lines up with the
    // 36 keys.
    rights[rightKeys().indexOf("cselfcus")] = false;
    return rights;
}

// Members are built in the order they are declared: the database, then the folder, then the
// window. They are destroyed in reverse, so the window goes away before its folder and database.
struct Program
{
    // ownAccounts: a converted office, whose connection file holds no user:
    // each member of staff logs in with a database account of their own.
    explicit Program(bool demo = true, bool ownAccounts = false)
        : db(true, demo)
    {
        ConnectionSettings file = db.settings();
        if (ownAccounts) {
            // secureDatabase runs before the file is written, and the user and password are
            // cleared, so only the credentials typed at login can open the connection.
            secureDatabase(db.connection());
            file.user.clear();
            file.password.clear();
        }
        // The connection file must exist before MainWindow is built from the folder.
        writeConnectionFile(folder.filePath("init.ini"), file);
        main = std::make_unique<MainWindow>(folder.path());
        // The buttons are added before start, so every control already exists when a login applies
        // the rights.
        addMissingButtons(*main);
        main->start();
    }

    void logIn(const QString &user, const QString &password)
    {
        LoginWindow *login = main->loginWindow();
        login->findChild<QLineEdit *>("ename")->setText(user);
        login->findChild<QLineEdit *>("epass")->setText(password);
        // The click is handled at once, so a test can check messages and visibility right after
        // this call returns.
        QTest::mouseClick(login->findChild<QPushButton *>("JvXPButton1"), Qt::LeftButton);
    }

    template <typename T> T *find(const QString &name) const
    {
        T *widget = main->findChild<T *>(name);
        // qFatal stops the whole run, so a misnamed control fails loudly instead of being
        // dereferenced as null.
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

    TestDatabase db;
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> main;
};

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test: message boxes are recorded, and the recorded list starts empty.
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void userWithoutRightsSeesOnlySmsMasuk()
    {
        Program p;
        QCOMPARE(saveStaff(p.db.connection(), {"tamu", "tamu", rightsWith({})}, StaffMode::Add), StaffSave::Saved);
        p.logIn("tamu", "tamu");
        QCOMPARE(Messages::shown(), QStringList());
        QVERIFY(p.main->isVisible());
        QVERIFY(!p.main->loginWindow()->isVisible());
        QCOMPARE(visibleTabs(*p.main), QStringList{"SMS Masuk"});
        for (const ControlRight &right : controlRights())
            QVERIFY2(p.find<QWidget>(right.control)->isHidden(), qPrintable(right.control));
        QCOMPARE(p.main->currentUser(), QString("tamu"));
        // The title includes "Demo" because Program builds a demo database by default.
        QCOMPARE(p.main->windowTitle(), QString("Kalawa 2.1a Toko Pulsa Demo"));
    }

    // The server checks the typed name and password; the member then changes their own.
    void ownAccountLogsInAndChangesItsPassword()
    {
        Program p(true, true);
        // The id is saved as "Kasir" and typed as "kasir". currentUser is expected to give the
        // stored spelling.
        QCOMPARE(saveStaff(p.db.connection(), {"Kasir", "sandi-1", rightsWith({"penjualan"})}, StaffMode::Add),
            StaffSave::Saved);
        p.logIn("kasir", "salah");
        QCOMPARE(Messages::shown(), QStringList{"Anda tidak diperkenankan Masuk..."});
        QVERIFY(!p.main->isVisible());

        Messages::clearShown();
        p.logIn("kasir", "sandi-1");
        QCOMPARE(Messages::shown(), QStringList());
        QVERIFY(p.main->isVisible());
        QCOMPARE(p.main->currentUser(), QString("Kasir"));
        QCOMPARE(visibleTabs(*p.main), (QStringList{"Penjualan", "SMS Masuk"}));

        auto *change = p.find<QPushButton>("bgantipassword");
        QVERIFY(change->isVisible());
        // Opens the change-password window. A repeat that does not match is refused with a message
        // before anything is saved.
        QTest::mouseClick(change, Qt::LeftButton);
        auto *window = p.find<QWidget>("Tfrgantipassword");
        window->findChild<QLineEdit *>("epassbaru")->setText("sandi-2");
        window->findChild<QLineEdit *>("epassulang")->setText("sandi-3");
        QTest::mouseClick(window->findChild<QPushButton *>("bsimpanpass"), Qt::LeftButton);
        QCOMPARE(Messages::shown(), QStringList{"Password yang diulang tidak sama"});
        window->findChild<QLineEdit *>("epassulang")->setText("sandi-2");
        QTest::mouseClick(window->findChild<QPushButton *>("bsimpanpass"), Qt::LeftButton);
        // QTRY_COMPARE keeps polling, so the confirmation may come some time after the click
        // returns.
        QTRY_COMPARE(Messages::shown().last(), QString("Password telah diganti"));

        ConnectionSettings settings = p.db.settings();
        // A separate connection, made under the server account that staffAccountName gives for
        // this database and id, proves the new password works at the server.
        settings.user = staffAccountName(p.db.name(), "kasir");
        settings.password = "sandi-2";
        Connection again("again");
        again.setSettings(settings);
        QVERIFY2(again.open(), qPrintable(again.lastError()));
        // The program's own connection goes on with the new password after a reconnect.
        p.main->connection().reconnect();
        // The demo database holds five products, so reading that count proves the reconnected
        // connection works.
        QCOMPARE(p.main->connection().select("SELECT COUNT(*) FROM produk").firstText(), QString("5"));
    }

    void dailyReportRightShowsItsTab()
    {
        Program p;
        QCOMPARE(
            saveStaff(p.db.connection(), {"bos", "bos", rightsWith({"lapharian"})}, StaffMode::Add), StaffSave::Saved);
        p.logIn("bos", "bos");
        QCOMPARE(visibleTabs(*p.main), (QStringList{"SMS Masuk", "Laporan Harian"}));
    }

    void selfServiceUserGetsTheOrderWindowAlone()
    {
        Program p;
        QCOMPARE(saveStaff(p.db.connection(), {"kios", "kios", rightsWith({"cselfcus", "penjualan"})}, StaffMode::Add),
            StaffSave::Saved);
        p.logIn("kios", "kios");
        QCOMPARE(Messages::shown(), QStringList());
        // A self-service login keeps the main window hidden and opens only the order window,
        // maximized, frameless and on top.
        QVERIFY(!p.main->isVisible());
        QVERIFY(!p.main->loginWindow()->isVisible());
        QCOMPARE(p.main->currentUser(), QString("kios"));
        auto *order = p.find<QWidget>("Tfrtambahjual");
        QVERIFY(order->isVisible());
        QVERIFY(lookedUp(order));
        QVERIFY(order->windowState() & Qt::WindowMaximized);
        QVERIFY(order->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(order->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(order->findChild<QWidget *>("JvXPButton7")->isHidden());

        // At activation: date, time and nota locked, the unit price too.
        QApplication::setActiveWindow(order);
        QVERIFY(QTest::qWaitFor([&] { return !p.find<QWidget>("enota")->isEnabled(); }));
        QVERIFY(!p.find<QWidget>("dtpickjual")->isEnabled());
        QVERIFY(!p.find<QWidget>("ewaktujual")->isEnabled());
        auto *grid = p.find<QTableWidget>("NextGrid1");
        QVERIFY(grid->rowCount() > 0);
        // Column 4, the unit price, is locked; column 3, the quantity, stays editable. The save
        // below records the 2 written into it.
        QVERIFY(!(grid->item(0, 4)->flags() & Qt::ItemIsEditable));
        QVERIFY(grid->item(0, 3)->flags() & Qt::ItemIsEditable);

        // No list of the other outlets' numbers: the customer types the number or its end.
        auto *outlet = p.find<QComboBox>("crs");
        // The outlet box holds no entries. Typing a full number still looks up the outlet's name,
        // and the box is cleared afterwards.
        QCOMPARE(outlet->count(), 0);
        outlet->setEditText("081234500002");
        QVERIFY(lookedUp(p.find<QLabel>("lnama")->window()));
        QCOMPARE(p.find<QLabel>("lnama")->text(), QString("Pulsa Murah"));
        outlet->setEditText(QString());

        // The customer's save is told where to pay; no question is asked.
        grid->item(0, 3)->setText("2");
        // Names are unique within the order window, not within the whole program.
        QVERIFY(order->findChild<QLineEdit *>("e4digitrs")->isHidden());
        outlet->setEditText("081234500001");
        order->findChild<QComboBox *>("ccanvas")->setEditText("CV01");
        // Saving as the customer gives the first nota number and a row with the typed outlet, a
        // quantity of 2 and the user kios.
        click(order, "JvXPButton4");
        QCOMPARE(Messages::shown().value(0),
            QString("Order Tersimpan dengan Nota 0001, Silahkan menuju Kasir untuk melakukan Pembayaran. Terimakasih"));
        QCOMPARE(p.db.connection().select("SELECT msisdnrs,qty,userid FROM penjualan").rows(),
            (QList<QVariantList>{{"081234500001", 2.0, "kios"}}));
    }

    void administratorSeesEveryTabAndButton()
    {
        Program p;
        // A module that loads with the Setting tab.
        int modemLoads = 0;
        // The counter shows that the modem group loads exactly once after the admin login below.
        p.main->settingTab()->setModemGroup(new QLabel("modem"), [&] { ++modemLoads; });
        QCOMPARE(saveStaff(p.db.connection(), {"admin", "rahasia", administratorRights()}, StaffMode::Add),
            StaffSave::Saved);

        // A wrong password: the message, and another try is possible. The
        // typed password never stays in its field.
        QLineEdit *typedPassword = p.main->loginWindow()->findChild<QLineEdit *>("epass");
        p.logIn("admin", "salah");
        QCOMPARE(Messages::shown(), QStringList{"Anda tidak diperkenankan Masuk..."});
        QVERIFY(p.main->loginWindow()->isVisible());
        QVERIFY(!p.main->isVisible());
        // After a failed try the password field is empty while the typed id stays in place.
        QCOMPARE(typedPassword->text(), QString());
        QCOMPARE(p.main->loginWindow()->findChild<QLineEdit *>("ename")->text(), QString("admin"));

        Messages::clearShown();
        p.logIn("ADMIN", "rahasia");
        QCOMPARE(Messages::shown(), QStringList());
        QCOMPARE(typedPassword->text(), QString());
        QCOMPARE(p.main->currentUser(), QString("admin"));
        // Every tab but Database, since administratorRights grants every right except cselfcus.
        QCOMPARE(visibleTabs(*p.main),
            (QStringList{"Penjualan", "Deposit MKIOS", "Deposit Agen", "RS MKIOS", "Canvas.MKIOS", "Produk MKIOS",
                "Agen Pulsa", "Staff", "Setting", "SMS Masuk", "Laporan Harian"}));
        for (const ControlRight &right : controlRights())
            QVERIFY2(!p.find<QWidget>(right.control)->isHidden(), qPrintable(right.control));

        // The Setting tab is filled from the database.
        QTRY_VERIFY_WITH_TIMEOUT(!p.main->settingTab()->isWorking(), 30000);
        QCOMPARE(p.find<QLineEdit>("esethargajual")->text(), QString("ORDER"));
        QCOMPARE(p.find<QLineEdit>("edepagen")->text(), QString("DEPAGEN"));
        QCOMPARE(p.find<QLineEdit>("emodal")->text(), QString("SD KALAWA"));
        QCOMPARE(p.find<QPlainTextEdit>("mheader")->toPlainText(), QString("TOKO PULSA DEMO\nJl. Merdeka 1, Bandung"));
        QVERIFY(!p.find<QCheckBox>("ceklx")->isChecked());
        QCOMPARE(modemLoads, 1);
    }

    // An old sales table is rewritten only for a user with the setting right, after Yes.
    void onlyASettingUserIsAskedToConvertAnOldTable()
    {
        Program p;
        Connection &c = p.db.connection();
        // Turns penjualan into an old-style table: MyISAM, without the tanggal index, and 12000
        // extra rows taken from the seq_1_to_12000 sequence table.
        c.exec("ALTER TABLE penjualan ENGINE=MyISAM, DROP INDEX `tanggal`");
        c.exec("INSERT INTO penjualan (nota,tanggal) SELECT CONCAT(\"L\",seq),\"2026-03-14\" FROM seq_1_to_12000");
        const QString lines = c.select("SELECT COUNT(*) FROM penjualan").firstText();
        const auto engine = [&] {
            return c
                .select("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                        "TABLE_NAME=\"penjualan\"")
                .firstText();
        };
        QCOMPARE(saveStaff(c, {"tamu", "tamu", rightsWith({"penjualan"})}, StaffMode::Add), StaffSave::Saved);
        QCOMPARE(saveStaff(c, {"admin", "rahasia", administratorRights()}, StaffMode::Add), StaffSave::Saved);
        // The question gives the row count formatted the Indonesian way, so the expected text is
        // built from the counted lines.
        const QStringList asked{QString("Tabel penjualan (%1 baris) diubah ke InnoDB, sekitar 1 detik; workstation "
                                        "lain menunggu. Lanjutkan?")
                                    .arg(QLocale(QLocale::Indonesian).toString(lines.toLongLong()))};

        p.logIn("tamu", "tamu");
        QCOMPARE(Messages::shown(), QStringList());
        QVERIFY(p.main->isVisible());
        // A user without the setting right is not asked, and the engine stays as it was.
        QCOMPARE(engine(), QString("MyISAM"));

        // No: the work goes on with the old engine, and the next login asks again.
        p.main->loginWindow()->show();
        p.logIn("admin", "rahasia");
        QCOMPARE(Messages::shown(), asked);
        QCOMPARE(p.main->currentUser(), QString("admin"));
        QCOMPARE(engine(), QString("MyISAM"));

        Messages::clearShown();
        // The earlier question got no answer set, which counts as No. Now Yes is set, so the table
        // is converted and keeps every row.
        Messages::setNextAnswer(true);
        p.main->loginWindow()->show();
        p.logIn("admin", "rahasia");
        QCOMPARE(Messages::shown(), asked);
        QCOMPARE(engine(), QString("InnoDB"));
        QCOMPARE(c.select("SELECT COUNT(*) FROM penjualan").firstText(), lines);
        QVERIFY(!p.main->loginWindow()->isVisible());
    }

    void eachButtonFollowsItsOwnRight()
    {
        QTemporaryDir folder;
        MainWindow main(folder.path());
        addMissingButtons(main);
        for (const ControlRight &held : controlRights()) {
            // For each right held alone: no pages, no self-service, and a control list that is
            // true only where the key matches the held right.
            Access access{QList<bool>(pageRights().size(), false), {}, false};
            for (const ControlRight &right : controlRights())
                access.controls << (right.key == held.key);
            main.applyAccess(access);
            for (const ControlRight &right : controlRights()) {
                // Controls are compared by key, so every control sharing the held key must be
                // shown and all the others hidden.
                QVERIFY2(main.findChild<QWidget *>(right.control)->isHidden() != (right.key == held.key),
                    qPrintable(held.key + " / " + right.control));
            }
        }
    }

    void staffTabAddsEditsAndDeletes()
    {
        // Program(false) builds a database without the demo data.
        Program p(false);
        Connection &c = p.db.connection();
        QCOMPARE(saveStaff(c, {"admin", "rahasia", administratorRights()}, StaffMode::Add), StaffSave::Saved);
        p.logIn("admin", "rahasia");

        // Add two accounts in one window; a taken id is refused.
        QTest::mouseClick(p.find<QPushButton>("BitBtn6"), Qt::LeftButton);
        auto *staff = p.main->findChild<QWidget *>("Tfrtambahoperator");
        QVERIFY(staff && staff->isVisible());
        QCOMPARE(staff->windowTitle(), QString("Tambah Staff"));
        staff->findChild<QLineEdit *>("enama")->setText("kasir");
        staff->findChild<QLineEdit *>("epass")->setText("satu");
        staff->findChild<QCheckBox *>("penjualan")->setChecked(true);
        staff->findChild<QCheckBox *>("hapustransfer")->setChecked(true);
        QVERIFY(staff->findChild<QCheckBox *>("lapstok")->isHidden());
        QVERIFY(!staff->findChild<QCheckBox *>("lapharian")->isHidden());
        click(staff, "JvXPButton4");
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        // After a save the id field is cleared, so a second account can be typed into the same
        // window.
        QCOMPARE(staff->findChild<QLineEdit *>("enama")->text(), QString());
        staff->findChild<QLineEdit *>("enama")->setText("admin");
        staff->findChild<QLineEdit *>("epass")->setText("x");
        click(staff, "JvXPButton4");
        QCOMPARE(Messages::shown().last(), QString("User sudah ada sebelumnya !"));
        staff->close();
        // The refused duplicate left the admin's password as it was.
        QVERIFY(checkPassword(c, "admin", "rahasia"));

        // The list: user ids without passwords.
        p.find<QLineEdit>("eop")->setText("kas");
        QTest::mouseClick(p.find<QPushButton>("BitBtn5"), Qt::LeftButton);
        const auto *list = qobject_cast<ListTab *>(p.find<ListGrid>("DBOperator")->parentWidget());
        QVERIFY(searched(*list));
        QCOMPARE(p.find<QLabel>("ltotalop")->text(), QString("1"));
        QCOMPARE(p.find<ListGrid>("DBOperator")->result().columns(), (QStringList{"userid", "isadmin"}));

        // Edit: the rights are loaded, the password field stays empty and an empty one keeps the password.
        Messages::clearShown();
        QTest::mouseClick(p.find<QPushButton>("BitBtn34"), Qt::LeftButton);
        QApplication::processEvents();
        QPointer<QWidget> edit;
        // The add window may still exist after being closed, so the visible Tfrtambahoperator is
        // the one the edit button opened.
        for (QWidget *w : p.main->findChildren<QWidget *>("Tfrtambahoperator"))
            if (w->isVisible())
                edit = w;
        QVERIFY(edit);
        QVERIFY(lookedUp(edit));
        QCOMPARE(edit->findChild<QLineEdit *>("enama")->text(), QString("kasir"));
        QCOMPARE(edit->findChild<QLineEdit *>("epass")->text(), QString());
        QVERIFY(edit->findChild<QCheckBox *>("penjualan")->isChecked());
        QVERIFY(edit->findChild<QCheckBox *>("hapustransfer")->isChecked());
        QVERIFY(!edit->findChild<QCheckBox *>("cekadmin")->isChecked());
        edit->findChild<QCheckBox *>("cekadmin")->setChecked(true);
        click(edit, "JvXPButton4");
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        // The QPointer becomes null once the edit window is deleted after its save.
        QTRY_VERIFY(!edit);
        // The password field was left empty, so the old password still works.
        QVERIFY(checkPassword(c, "kasir", "satu"));
        QCOMPARE(c.select("SELECT isadmin FROM useram WHERE userid=\"kasir\"").firstText(), QString("1"));

        // Delete at once, without a question, and the list is searched again.
        Messages::clearShown();
        QTest::mouseClick(p.find<QPushButton>("BitBtn7"), Qt::LeftButton);
        QVERIFY(searched(*list));
        QCOMPARE(Messages::shown(), QStringList{"Data Operator kasir Terhapus"});
        QCOMPARE(p.find<QLabel>("ltotalop")->text(), QString("0"));
        QVERIFY(!checkPassword(c, "kasir", "satu"));
        // On an empty list nothing happens.
        QTest::mouseClick(p.find<QPushButton>("BitBtn7"), Qt::LeftButton);
        QTest::mouseClick(p.find<QPushButton>("BitBtn34"), Qt::LeftButton);
        QCOMPARE(Messages::shown().size(), 1);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
