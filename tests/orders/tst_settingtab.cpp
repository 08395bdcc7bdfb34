/*
 * Qt Test cases for the settings tab, driven only through its child widgets, which are found by
 * object name. Each test builds its own TestDatabase and SettingTab, starts a load with
 * loadSettings, and waits on answered() before checking anything, because the tab works in the
 * background while isWorking() is true. After clicks and typing, the tests read back what was
 * stored through loadShopSettings and loadReplyPatterns. Each test also compares the exact list in
 * Messages::shown(), so init() clears that list before every test.
 */
#include "db/sql.h"
#include "ledger/notaguard.h"
#include "ledger/replyoutcome.h"
#include "modem/chipbalance.h"
#include "orders/settingtab.h"
#include "shop/shopsettings.h"
#include "support/stallmeter.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Waits for what the tab asked of the server (its load, a save, the
// balances) to be shown; false only when it never is.
[[nodiscard]] bool answered(const SettingTab &tab)
{
    // qWaitFor keeps the event loop running while it polls, so the tab's replies are delivered
    // during the wait. After 30000 ms it gives up and returns the predicate's last value.
    return QTest::qWaitFor([&] { return !tab.isWorking(); }, 30000);
}

} // namespace

class TestSettingTab : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function. Without clearing here, one test's messages
    // would still be in Messages::shown() and break the exact comparisons in the next test.
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    // Each row gives the object name of a field, the keys typed into it, and the text that must
    // remain. In the "font" row, "1a-2,.5" keeps "1-25": the letter, comma and dot are dropped and
    // the minus stays. In "copies", "2x,-1 " keeps "2,1": here the comma stays while the minus and
    // the space go. In "lines", "3.0,b" keeps "30,". In "free text", nothing is filtered.
    void keyFilters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("font") << "eukuranfont"
                              << "1a-2,.5"
                              << "1-25";
        QTest::newRow("copies") << "ejumprint"
                                << "2x,-1 "
                                << "2,1";
        QTest::newRow("lines") << "ejumbaris"
                               << "3.0,b"
                               << "30,";
        QTest::newRow("free text") << "epin"
                                   << "a-1,."
                                   << "a-1,.";
    }
    // The keys go through QTest::keyClicks, so the tab's key filtering applies. Backspace must
    // still work afterwards, removing the last kept character; for example, "1-25" becomes "1-2".
    void keyFilters()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestDatabase db;
        SettingTab tab(db.connection());
        auto *edit = tab.findChild<QLineEdit *>(field);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), kept.chopped(1));
    }

    void loadThenSave()
    {
        TestDatabase db(true, true);
        SettingTab tab(db.connection());
        tab.loadSettings();
        QVERIFY(answered(tab));
        QCOMPARE(tab.findChild<QLineEdit *>("etoko")->text(), QString("Toko Pulsa Demo"));
        QCOMPARE(tab.findChild<QLineEdit *>("ejumbaris")->text(), QString("30"));

        // These are set with setText, not typed. Only some values are trimmed on save: " DA " is
        // stored as "DA", while " ORDER2 " is stored with its spaces.
        tab.findChild<QLineEdit *>("edepagen")->setText(" DA ");
        tab.findChild<QLineEdit *>("esethargajual")->setText(" ORDER2 ");
        tab.findChild<QCheckBox *>("ceklx")->setChecked(true);
        auto *header = tab.findChild<QPlainTextEdit *>("mheader");
        header->clear();
        QTest::keyClicks(header, "Baris 1");
        // Return inside the plain-text header produces a line break, which the stored header holds
        // as "\r\n".
        QTest::keyClick(header, Qt::Key_Return);
        QTest::keyClicks(header, "Baris 2");
        // Clicking JvXPButton4 is what saves the shop settings here. The result is confirmed by
        // the "Data Tersimpan" message.
        QTest::mouseClick(tab.findChild<QPushButton *>("JvXPButton4"), Qt::LeftButton);
        QVERIFY(answered(tab));
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        const ShopSettings stored = loadShopSettings(db.connection());
        QCOMPARE(stored.formatdepagen, QString("DA"));
        QCOMPARE(stored.formatorder, QString(" ORDER2 "));
        QCOMPARE(stored.headernota, QString("Baris 1\r\nBaris 2"));
        QVERIFY(stored.islx);
        // The fields keep what was typed.
        QCOMPARE(tab.findChild<QLineEdit *>("edepagen")->text(), QString(" DA "));

        // A number that is not whole: the message, and nothing is saved.
        Messages::clearShown();
        // The value is placed directly with setText, so no key filter applies. The name change on
        // the next line shows that one bad number refuses the whole save.
        tab.findChild<QLineEdit *>("ejumprint")->setText("1,5");
        tab.findChild<QLineEdit *>("etoko")->setText("Lain");
        QTest::mouseClick(tab.findChild<QPushButton *>("JvXPButton4"), Qt::LeftButton);
        QVERIFY(answered(tab));
        QCOMPARE(Messages::shown(), QStringList{"Jumlah Print Nota harus bilangan bulat: \"1,5\""});
        // The shop name is still the one loaded, not "Lain", so nothing from the refused save was
        // stored.
        QCOMPARE(loadShopSettings(db.connection()).namatoko, QString("Toko Pulsa Demo"));
    }

    void patternEditorSavesReloadsAndRefuses()
    {
        TestDatabase db;
        Connection &c = db.connection();
        SettingTab tab(c);
        tab.loadSettings();
        QVERIFY(answered(tab));
        auto *grid = tab.findChild<QTableWidget *>("gridpolabalasan");
        // The default TestDatabase loads seven reply patterns; the first has "tidak berhasil" in
        // column 1.
        QCOMPARE(grid->rowCount(), 7);
        QCOMPARE(grid->item(0, 1)->text(), QString("tidak berhasil"));
        const auto click
            = [&](const char *name) { QTest::mouseClick(tab.findChild<QPushButton *>(name), Qt::LeftButton); };

        // A new row comes last with the next number; the first row goes.
        click("btambahpola");
        // With seven rows, the added row is number 8, in the last position.
        QCOMPARE(grid->rowCount(), 8);
        QCOMPARE(grid->item(7, 0)->text(), QString("8"));
        grid->item(7, 1)->setText("nomor tidak terdaftar");
        // "Hasil" is chosen from SUKSES and GAGAL; a typed one reads the same in any case.
        grid->setCurrentCell(7, 2);
        grid->editItem(grid->item(7, 2));
        // The combo box used to edit "Hasil" is created inside the grid's viewport while the cell
        // is being edited. It starts on GAGAL.
        auto *choice = grid->viewport()->findChild<QComboBox *>();
        QVERIFY(choice);
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(0), QString("SUKSES"));
        QCOMPARE(choice->currentText(), QString("GAGAL"));
        // Escape closes the editor without changing the cell.
        QTest::keyClick(grid, Qt::Key_Escape);
        grid->item(1, 2)->setText(" sukses ");
        grid->setCurrentCell(0, 0);
        // With the current cell in row 0, the delete button removes the first pattern. The stored
        // list is then 7 + 1 − 1 = 7 rows. The surviving rows keep their numbers: the first stored
        // row is "2", not renumbered.
        click("bhapuspola");
        click("bsimpanpola");
        QVERIFY(answered(tab));
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        QList<ReplyPattern> stored = loadReplyPatterns(c);
        QCOMPARE(stored.size(), 7);
        // Row "2" was typed as " sukses " and is stored as "SUKSES", trimmed and upper-cased.
        QCOMPARE(stored.first(), (ReplyPattern{"2", "gagal", "SUKSES"}));
        QCOMPARE(stored.last(), (ReplyPattern{"8", "nomor tidak terdaftar", "GAGAL"}));

        // Refused, naming the row; the stored patterns stay.
        Messages::clearShown();
        grid->item(2, 2)->setText("OK");
        click("bsimpanpola");
        QVERIFY(answered(tab));
        // The error names the grid row counted from 1: index 2 is "baris 3".
        QCOMPARE(Messages::shown(), QStringList{"Hasil harus SUKSES atau GAGAL pada baris 3"});
        QCOMPARE(loadReplyPatterns(c), stored);

        // Reloaded in a new tab, as stored.
        SettingTab again(c);
        again.loadSettings();
        QVERIFY(answered(again));
        auto *reloaded = again.findChild<QTableWidget *>("gridpolabalasan");
        QCOMPARE(reloaded->rowCount(), 7);
        QCOMPARE(reloaded->item(6, 1)->text(), QString("nomor tidak terdaftar"));
    }

    // "Simpan Pola" while another workstation holds the row it writes first (a
    // reply being stored): the window goes on painting and answering, neither
    // save starts meanwhile, and the patterns are stored once, when the row is free.
    void patternSaveWaitsWithoutFreezingTheWindow()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        SettingTab tab(c);
        tab.loadSettings();
        QVERIFY(answered(tab));
        tab.findChild<QTableWidget *>("gridpolabalasan")->item(0, 1)->setText("tidak sukses");
        // Reads the dipakai count of the notaguard row named kPatternGuard. This counts the writes
        // made to that guard row.
        const auto guardWrites = [&] {
            return c.select("SELECT dipakai FROM notaguard WHERE tabel=" + sql::text(kPatternGuard))
                .firstText()
                .toInt();
        };
        const int before = guardWrites();
        // A second connection opens a transaction and takes the guard row with guardRow. The row
        // stays held until the COMMIT below, so the tab's pattern save must wait for it.
        Connection other("other-workstation");
        other.setSettings(db.settings());
        QVERIFY(other.open());
        other.exec("START TRANSACTION");
        guardRow(other, kPatternGuard);

        // The value from saving.longest() is checked below against 200 and printed if the check
        // fails.
        StallMeter saving;
        auto *savePatterns = tab.findChild<QPushButton *>("bsimpanpola");
        auto *save = tab.findChild<QPushButton *>("JvXPButton4");
        QTest::mouseClick(savePatterns, Qt::LeftButton);
        // After a second of running events, the save is still pending and both save buttons are
        // disabled.
        QTest::qWait(1000);
        QVERIFY(tab.isWorking());
        QVERIFY(!savePatterns->isEnabled());
        QVERIFY(!save->isEnabled());
        // These clicks land on disabled buttons. Neither one starts a save or shows a message
        // while the first save waits.
        QTest::mouseClick(savePatterns, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(Messages::shown().isEmpty());
        other.exec("COMMIT");
        QVERIFY(answered(tab));
        QVERIFY2(saving.longest() < 200, qPrintable(QString::number(saving.longest())));
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        QCOMPARE(loadReplyPatterns(c).first().pattern, QString("tidak sukses"));
        QCOMPARE(guardWrites(), before + 2); // the other workstation's and this save's
        QVERIFY(savePatterns->isEnabled());
        QVERIFY(save->isEnabled());
    }

    // How the modems ask their chip's balance, saved with "Simpan"; the latest
    // balance of every modem, with its warning below the threshold.
    void chipBalanceSettingsAndBalances()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // One stored balance of 450000 for /dev/ttyUSB0, with a phone number. There is no
        // threshold yet, so its Keterangan is empty.
        storeChipBalance(c,
            {QDateTime::currentDateTime(), "0A1B2C3D", "/dev/ttyUSB0", "081200000001", "Sisa saldo Rp 450.000",
                450000});
        SettingTab tab(c);
        tab.loadSettings();
        QVERIFY(answered(tab));
        auto *grid = tab.findChild<ListGrid *>("gridsaldochip");
        QCOMPARE(grid->result().rowCount(), 1);
        QCOMPARE(grid->result().value(0, "Keterangan"), QVariant("")); // no threshold yet
        QCOMPARE(tab.findChild<QLineEdit *>("eintervalsaldo")->text(), QString("60"));

        const auto field = [&](const char *name) { return tab.findChild<QLineEdit *>(name); };
        // The space inside the code makes the save fail with the USSD message, and kodesaldo stays
        // empty.
        field("ekodesaldo")->setText(" *776 #");
        field("eintervalsaldo")->clear();
        // The interval field drops the letter: "3x0" becomes "30". The threshold field drops the
        // dots: "500.000" becomes "500000".
        QTest::keyClicks(field("eintervalsaldo"), "3x0");
        QCOMPARE(field("eintervalsaldo")->text(), QString("30"));
        field("ebatassaldo")->clear();
        QTest::keyClicks(field("ebatassaldo"), "500.000");
        QCOMPARE(field("ebatassaldo")->text(), QString("500000"));
        QTest::mouseClick(tab.findChild<QPushButton *>("JvXPButton4"), Qt::LeftButton);
        QVERIFY(answered(tab));
        QCOMPARE(Messages::shown(),
            QStringList{"Kode USSD harus diisi dan hanya boleh berisi angka, *, # dan +, tanpa spasi"});
        QCOMPARE(loadShopSettings(c).kodesaldo, QString());

        Messages::clearShown();
        // Only surrounding spaces here, which are trimmed to "*776#", so the save goes through.
        field("ekodesaldo")->setText(" *776# ");
        QTest::mouseClick(tab.findChild<QPushButton *>("JvXPButton4"), Qt::LeftButton);
        QVERIFY(answered(tab));
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        const ShopSettings stored = loadShopSettings(c);
        QCOMPARE((QStringList{stored.kodesaldo, stored.intervalsaldo, stored.batassaldo}),
            (QStringList{"*776#", "30", "500000"}));
        // The warning follows the threshold just saved.
        QCOMPARE(grid->result().value(0, "Keterangan"), QVariant("Saldo chip 081200000001 tinggal Rp 450.000"));

        // Another modem's answer appears with "Refresh".
        storeChipBalance(
            c, {QDateTime::currentDateTime(), "0A1B2C3D", "/dev/ttyUSB1", "", "Saldo Rp 2.000.000", 2000000});
        // Refresh reloads the grid. The balance stored second, for /dev/ttyUSB1, comes first in
        // row 0.
        QTest::mouseClick(tab.findChild<QPushButton *>("brefreshsaldo"), Qt::LeftButton);
        QVERIFY(answered(tab));
        QCOMPARE(grid->result().rowCount(), 2);
        QCOMPARE(grid->result().value(0, "Modem"), QVariant("/dev/ttyUSB1"));
    }

    void fieldsTakeTheirColumnLengthAtLogin()
    {
        TestDatabase db(true, true);
        // An upgraded database keeps its settings in latin1: one unit per character.
        db.connection().exec("ALTER TABLE setting CONVERT TO CHARACTER SET latin1");
        SettingTab tab(db.connection());
        tab.loadSettings();
        QVERIFY(answered(tab));
        // The maximum lengths are set when loadSettings reads the column sizes, and the stored
        // name still loads in full.
        QCOMPARE(tab.findChild<QLineEdit *>("etoko")->maxLength(), 40);
        QCOMPARE(tab.findChild<QLineEdit *>("ecenteragen")->maxLength(), 20);
        QCOMPARE(tab.findChild<QLineEdit *>("etoko")->text(), QString("Toko Pulsa Demo"));
    }

    void caraBayarOpensThePaymentMethods()
    {
        TestDatabase db(true, true);
        QWidget main;
        // The tab is a child of main, so main deletes it, along with any windows the button
        // creates under main.
        SettingTab *tab = new SettingTab(db.connection(), &main);
        QTest::mouseClick(tab->findChild<QPushButton *>("bcarabayar"), Qt::LeftButton);
        // Each click opens another window rather than reusing one, so there are two named
        // Tfrcarabayar under main.
        QTest::mouseClick(tab->findChild<QPushButton *>("bcarabayar"), Qt::LeftButton);
        const QList<QWidget *> windows = main.findChildren<QWidget *>("Tfrcarabayar");
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows.first()->windowTitle(), QString("Cara Pembayaran"));
        QVERIFY(windows.first()->isVisible());
    }
};

// QTEST_MAIN provides main() with the application object. The .moc include is needed because this
// Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestSettingTab)
#include "tst_settingtab.moc"
