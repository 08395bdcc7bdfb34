#include "ledger/replyoutcome.h"
#include "orders/settingtab.h"
#include "shop/shopsettings.h"
#include "support/testdatabase.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

class TestSettingTab : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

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
        QCOMPARE(tab.findChild<QLineEdit *>("etoko")->text(), QString("Toko Pulsa Demo"));
        QCOMPARE(tab.findChild<QLineEdit *>("ejumbaris")->text(), QString("30"));

        tab.findChild<QLineEdit *>("edepagen")->setText(" DA ");
        tab.findChild<QLineEdit *>("esethargajual")->setText(" ORDER2 ");
        tab.findChild<QCheckBox *>("ceklx")->setChecked(true);
        auto *header = tab.findChild<QPlainTextEdit *>("mheader");
        header->clear();
        QTest::keyClicks(header, "Baris 1");
        QTest::keyClick(header, Qt::Key_Return);
        QTest::keyClicks(header, "Baris 2");
        QTest::mouseClick(tab.findChild<QPushButton *>("JvXPButton4"), Qt::LeftButton);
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
        tab.findChild<QLineEdit *>("ejumprint")->setText("1,5");
        tab.findChild<QLineEdit *>("etoko")->setText("Lain");
        QTest::mouseClick(tab.findChild<QPushButton *>("JvXPButton4"), Qt::LeftButton);
        QCOMPARE(Messages::shown(), QStringList{"Jumlah Print Nota harus bilangan bulat: \"1,5\""});
        QCOMPARE(loadShopSettings(db.connection()).namatoko, QString("Toko Pulsa Demo"));
    }

    void patternEditorSavesReloadsAndRefuses()
    {
        TestDatabase db;
        Connection &c = db.connection();
        SettingTab tab(c);
        tab.loadSettings();
        auto *grid = tab.findChild<QTableWidget *>("gridpolabalasan");
        QCOMPARE(grid->rowCount(), 7);
        QCOMPARE(grid->item(0, 1)->text(), QString("tidak berhasil"));
        const auto click
            = [&](const char *name) { QTest::mouseClick(tab.findChild<QPushButton *>(name), Qt::LeftButton); };

        // A new row comes last with the next number; the first row goes.
        click("btambahpola");
        QCOMPARE(grid->rowCount(), 8);
        QCOMPARE(grid->item(7, 0)->text(), QString("8"));
        grid->item(7, 1)->setText("nomor tidak terdaftar");
        grid->setCurrentCell(0, 0);
        click("bhapuspola");
        click("bsimpanpola");
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        QList<ReplyPattern> stored = loadReplyPatterns(c);
        QCOMPARE(stored.size(), 7);
        QCOMPARE(stored.first(), (ReplyPattern{"2", "gagal", "GAGAL"}));
        QCOMPARE(stored.last(), (ReplyPattern{"8", "nomor tidak terdaftar", "GAGAL"}));

        // Refused, naming the row; the stored patterns stay.
        Messages::clearShown();
        grid->item(2, 2)->setText("OK");
        click("bsimpanpola");
        QCOMPARE(Messages::shown(), QStringList{"Hasil harus SUKSES atau GAGAL pada baris 3"});
        QCOMPARE(loadReplyPatterns(c), stored);

        // Reloaded in a new tab, as stored.
        SettingTab again(c);
        again.loadSettings();
        auto *reloaded = again.findChild<QTableWidget *>("gridpolabalasan");
        QCOMPARE(reloaded->rowCount(), 7);
        QCOMPARE(reloaded->item(6, 1)->text(), QString("nomor tidak terdaftar"));
    }

    void fieldsTakeTheirColumnLengthAtLogin()
    {
        TestDatabase db(true, true);
        // An upgraded database keeps its settings in latin1: one unit per character.
        db.connection().exec("ALTER TABLE setting CONVERT TO CHARACTER SET latin1");
        SettingTab tab(db.connection());
        tab.loadSettings();
        QCOMPARE(tab.findChild<QLineEdit *>("etoko")->maxLength(), 40);
        QCOMPARE(tab.findChild<QLineEdit *>("ecenteragen")->maxLength(), 20);
        QCOMPARE(tab.findChild<QLineEdit *>("etoko")->text(), QString("Toko Pulsa Demo"));
    }

    void caraBayarOpensThePaymentMethods()
    {
        TestDatabase db(true, true);
        QWidget main;
        SettingTab *tab = new SettingTab(db.connection(), &main);
        QTest::mouseClick(tab->findChild<QPushButton *>("bcarabayar"), Qt::LeftButton);
        QTest::mouseClick(tab->findChild<QPushButton *>("bcarabayar"), Qt::LeftButton);
        const QList<QWidget *> windows = main.findChildren<QWidget *>("Tfrcarabayar");
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows.first()->windowTitle(), QString("Cara Pembayaran"));
        QVERIFY(windows.first()->isVisible());
    }
};

QTEST_MAIN(TestSettingTab)
#include "tst_settingtab.moc"
