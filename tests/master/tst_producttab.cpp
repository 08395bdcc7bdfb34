#include "master/producttab.h"
#include "support/controls.h"
#include "support/listsearch.h"
#include "support/stallmeter.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// The edit window of product S10, opened from the tab's search for it.
QWidget *editOfS10(ProductTab *tab, QWidget &main)
{
    tab->findChild<QLineEdit *>("ecari")->setText("S10");
    click(tab, "BitBtn1");
    if (!searched(*tab))
        return nullptr;
    click(tab, "BitBtn21");
    QWidget *edit = visibleWindow(main, "Tfrtambahimei");
    return edit && lookedUp(edit) ? edit : nullptr;
}

} // namespace

class TestProductTab : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void addEditSearchDelete()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        QWidget main;
        auto *tab = new ProductTab(c, &main);

        // Add: the code goes upper case, the price takes digits and a comma only.
        click(tab, "BitBtn2");
        QWidget *add = visibleWindow(main, "Tfrtambahimei");
        QVERIFY(add);
        QCOMPARE(add->windowTitle(), QString("Tambah Produk"));
        add->activateWindow();
        QTRY_VERIFY(add->isActiveWindow());
        QVERIFY(lookedUp(add));
        auto *code = add->findChild<QLineEdit *>("eid");
        auto *category = add->findChild<QComboBox *>("ckategori");
        QCOMPARE(category->count(), 2);
        QCOMPARE(category->currentText(), QString());
        QCOMPARE(add->findChild<QLineEdit *>("eurut")->text(), QString("0"));
        QTest::keyClicks(code, "xl10");
        QCOMPARE(code->text(), QString("XL10"));
        add->findChild<QLineEdit *>("enama")->setText("XL 10.000");
        category->setEditText("XL");
        QTest::keyClicks(add->findChild<QLineEdit *>("eberatmin"), "12a.,5");
        QCOMPARE(add->findChild<QLineEdit *>("eberatmin")->text(), QString("12,5"));
        click(add, "JvXPButton4");
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        QCOMPARE(c.select("SELECT harga FROM produk WHERE kodeproduk=\"XL10\"").value(0, 0), QVariant(12.5));
        // Ready for the next product: code empty and focused, name kept, the new category listed, price empty.
        QCOMPARE(code->text(), QString());
        QVERIFY(code->hasFocus());
        QCOMPARE(add->findChild<QLineEdit *>("enama")->text(), QString("XL 10.000"));
        QVERIFY(category->findText("XL") >= 0);
        QCOMPARE(add->findChild<QLineEdit *>("eberatmin")->text(), QString());

        // A stored code is refused; a missing price is refused.
        Messages::clearShown();
        code->setText("S5");
        add->findChild<QLineEdit *>("eberatmin")->setText("1");
        click(add, "JvXPButton4");
        add->findChild<QLineEdit *>("eberatmin")->clear();
        click(add, "JvXPButton4");
        QCOMPARE(Messages::shown(), (QStringList{"Produk sudah ada sebelumnya !", "Harga Jual wajib diisi angka"}));
        // "Tutup" closes the window, as Esc does below.
        auto *done = add->findChild<QPushButton *>("speedbutton4");
        QVERIFY(done);
        QCOMPARE(done->text(), QString("Tutup"));
        QTest::mouseClick(done, Qt::LeftButton);
        QVERIFY(!add->isVisible());

        // Search: every product up to the limit, the count.
        tab->findChild<QLineEdit *>("ecari")->setText("xl");
        click(tab, "BitBtn1");
        QVERIFY(searched(*tab));
        QCOMPARE(tab->findChild<QLabel *>("ltotalin")->text(), QString("1"));
        auto *grid = tab->findChild<ListGrid *>("DBGridIn");

        // Edit: the product is loaded, its price with a comma; the saved edit
        // closes the window and the list shows the change.
        Messages::clearShown();
        click(tab, "BitBtn21");
        QPointer<QWidget> edit = visibleWindow(main, "Tfrtambahimei");
        QVERIFY(edit);
        QVERIFY(lookedUp(edit));
        QCOMPARE(edit->windowTitle(), QString("Ubah Produk"));
        QCOMPARE(edit->findChild<QLineEdit *>("eid")->text(), QString("XL10"));
        QCOMPARE(edit->findChild<QLineEdit *>("eberatmin")->text(), QString("12,5"));
        QCOMPARE(edit->findChild<QComboBox *>("ckategori")->currentText(), QString("XL"));
        edit->findChild<QLineEdit *>("eberatmin")->setText("11000");
        click(edit, "JvXPButton4");
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        QCOMPARE(c.select("SELECT harga FROM produk WHERE kodeproduk=\"XL10\"").value(0, 0), QVariant(11000.0));
        QTRY_VERIFY(!edit);
        QVERIFY(searched(*tab));
        QCOMPARE(grid->currentValue("harga"), QVariant(11000.0));

        // Delete at once, and the list is searched again with the same key.
        Messages::clearShown();
        click(tab, "bhapusproduk");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown(), QStringList{"Data Produk XL10 Terhapus"});
        QCOMPARE(tab->findChild<QLabel *>("ltotalin")->text(), QString("0"));
        click(tab, "bhapusproduk");
        QVERIFY(searched(*tab));
        click(tab, "BitBtn21");
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk").firstText(), QString("5"));
    }

    // A save that the server makes wait (another workstation holds the
    // product's row): the window goes on painting and answering, and the save
    // is answered when the row is free.
    void theWindowAnswersWhileTheSaveWaits()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        QWidget main;
        auto *tab = new ProductTab(c, &main);
        QPointer<QWidget> edit = editOfS10(tab, main);
        QVERIFY(edit);
        edit->findChild<QLineEdit *>("eberatmin")->setText("10600");
        Connection other("other-workstation");
        other.setSettings(db.settings());
        QVERIFY(other.open());
        other.exec("START TRANSACTION");
        other.select("SELECT * FROM produk WHERE kodeproduk='S10' FOR UPDATE");

        StallMeter saving;
        QTest::mouseClick(edit->findChild<QPushButton *>("JvXPButton4"), Qt::LeftButton);
        QTest::qWait(1000);
        QVERIFY(working(edit));
        QVERIFY(Messages::shown().isEmpty());
        other.exec("COMMIT");
        QVERIFY(QTest::qWaitFor([&] { return !edit || !working(edit); }, 30000));
        QVERIFY2(saving.longest() < 200, qPrintable(QString::number(saving.longest())));
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        QCOMPARE(c.select("SELECT harga FROM produk WHERE kodeproduk='S10'").value(0, 0), QVariant(10600.0));
        QTRY_VERIFY(!edit);
    }

    // A product deleted while its edit window is open is not saved again: the window says so.
    void editOfADeletedProductStoresNothing()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        QWidget main;
        auto *tab = new ProductTab(c, &main);
        QWidget *edit = editOfS10(tab, main);
        QVERIFY(edit);
        QCOMPARE(edit->findChild<QLineEdit *>("eberatmin")->text(), QString("10500"));
        click(tab, "bhapusproduk");
        QVERIFY(searched(*tab));
        Messages::clearShown();
        click(edit, "JvXPButton4");
        QCOMPARE(Messages::shown(), QStringList{"Produk S10 tidak ditemukan, tidak ada yang diubah"});
        QVERIFY(edit->isVisible());
        QVERIFY(c.select("SELECT * FROM produk WHERE kodeproduk=\"S10\"").isEmpty());
    }

    void nameLongerThanItsColumnIsRefused()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const QString before = c.select("CHECKSUM TABLE produk").value(0, 1).toString();
        QWidget main;
        auto *tab = new ProductTab(c, &main);
        click(tab, "BitBtn2");
        QWidget *add = visibleWindow(main, "Tfrtambahimei");
        QVERIFY(add);
        auto *name = add->findChild<QLineEdit *>("enama");
        // Typing stops at the column's 40 characters.
        QTest::keyClicks(name, QString(45, 'n'));
        QCOMPARE(name->text(), QString(40, 'n'));

        // A longer name that arrives all the same (pasted, or from an older
        // window) is refused with its caption: nothing is cut, nothing stored.
        add->findChild<QLineEdit *>("eid")->setText("P65");
        name->setText(QString(65, 'p'));
        add->findChild<QLineEdit *>("eberatmin")->setText("5000");
        click(add, "JvXPButton4");
        QCOMPARE(Messages::shown(),
            QStringList{"Isian \"Nama Produk\" terlalu panjang: 65 karakter, paling banyak 40 karakter. Data tidak "
                        "disimpan."});
        QCOMPARE(c.select("CHECKSUM TABLE produk").value(0, 1).toString(), before);
        QCOMPARE(name->text(), QString(65, 'p'));

        // Forty emoji are forty characters: shown whole, stored whole.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(40);
        Messages::clearShown();
        name->setText(emoji);
        QCOMPARE(name->text(), emoji);
        click(add, "JvXPButton4");
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan"});
        QCOMPARE(c.select("SELECT namaproduk FROM produk WHERE kodeproduk=\"P65\"").firstText(), emoji);
    }
};

QTEST_MAIN(TestProductTab)
#include "tst_producttab.moc"
