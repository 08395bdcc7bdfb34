#include "app/connectionfile.h"
#include "app/mainwindow.h"
#include "db/schema.h"
#include "master/paymentmethods.h"
#include "master/paymentmethodswindow.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Stand-ins for the filter lists of the order and deposit tabs.
QList<QComboBox *> addFilters(QWidget *parent)
{
    QList<QComboBox *> lists;
    for (const char *name : {"ccarajual", "ccaracanvaser", "ccaradepagen", "ccanvasjual"}) {
        auto *list = new QComboBox(parent);
        list->setObjectName(name);
        list->addItem("lama");
        lists << list;
    }
    return lists;
}

QStringList items(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

} // namespace

class TestPaymentMethods : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void settlementRule()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        QVERIFY(!perlupelunasan(c, "TUNAI"));
        QVERIFY(perlupelunasan(c, "KREDIT"));
        QVERIFY(perlupelunasan(c, "TIDAK ADA"));
        QVERIFY(perlupelunasan(c, "TUNAI\" OR \"1\"=\"1"));
        deletePaymentMethod(c, "TUNAI");
        QVERIFY(perlupelunasan(c, "TUNAI"));
    }

    void windowAddsAndDeletes()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        QWidget owner;
        const QList<QComboBox *> filters = addFilters(&owner);
        auto *window = new Tfrcarabayar(c, &owner);
        window->show();
        QCOMPARE(window->windowTitle(), QString("Cara Pembayaran"));
        auto *grid = window->findChild<ListGrid *>("DBGrid2");
        QCOMPARE(grid->result().rowCount(), 3);
        auto *name = window->findChild<QLineEdit *>("eid");
        auto *needsSettlement = window->findChild<QCheckBox *>("CheckBox1");
        QVERIFY(needsSettlement->isChecked());

        // Without "Perlu pelunasan": stored TIDAK; with it: YA.
        QTest::keyClicks(name, " qris ");
        needsSettlement->setChecked(false);
        QTest::mouseClick(window->findChild<QPushButton *>("JvXPButton1"), Qt::LeftButton);
        QCOMPARE(name->text(), QString("QRIS"));
        name->setText("giro");
        needsSettlement->setChecked(true);
        QTest::mouseClick(window->findChild<QPushButton *>("JvXPButton1"), Qt::LeftButton);
        QCOMPARE(Messages::shown(), (QStringList{"Data Tersimpan !", "Data Tersimpan !"}));
        QCOMPARE(grid->result().rowCount(), 5);
        QCOMPARE(c.select("SELECT carabayar, perlupelunasan FROM carabayar WHERE idx>3 ORDER BY idx").rows(),
            (QList<QVariantList>{{"QRIS", "TIDAK"}, {"GIRO", "YA"}}));
        QVERIFY(!perlupelunasan(c, "QRIS"));

        // A name stored already, and an empty one, are refused.
        Messages::clearShown();
        name->setText("  Qris");
        QTest::mouseClick(window->findChild<QPushButton *>("JvXPButton1"), Qt::LeftButton);
        name->setText("   ");
        QTest::mouseClick(window->findChild<QPushButton *>("JvXPButton1"), Qt::LeftButton);
        QCOMPARE(Messages::shown(),
            (QStringList{"Carabayar sudah ada sebelumnya dengan nama QRIS", "Carabayar belum diisi "}));
        QCOMPARE(grid->result().rowCount(), 5);

        // Delete after the question: No keeps it, Yes deletes it.
        Messages::clearShown();
        grid->setCurrentIndex(grid->model()->index(1, 0));
        Messages::setNextAnswer(false);
        QTest::mouseClick(window->findChild<QPushButton *>("bhapusjual"), Qt::LeftButton);
        QCOMPARE(grid->result().rowCount(), 5);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        Messages::setNextAnswer(true);
        QTest::mouseClick(window->findChild<QPushButton *>("bhapusjual"), Qt::LeftButton);
        QCOMPARE(Messages::shown(),
            (QStringList{"Yakin Menghapus Carabayar KREDIT ?", "Yakin Menghapus Carabayar KREDIT ?", "Data Terhapus"}));
        QCOMPARE(grid->result().rowCount(), 4);

        // Closing refills the payment-method filters of its owner, "SEMUA" first and selected.
        QTest::mouseClick(window->findChild<QPushButton *>("speedbutton4"), Qt::LeftButton);
        const QStringList expected{"SEMUA", "TUNAI", "TRANSFER", "QRIS", "GIRO"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(items(filters.at(i)), expected);
            QCOMPARE(filters.at(i)->currentIndex(), 0);
        }
        QCOMPARE(items(filters.at(3)), QStringList{"lama"});
    }

    void windowRefusesWhatTheColumnCannotHold()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // The table as the upgrade of an older database creates it: latin1.
        c.exec("DROP TABLE carabayar");
        upgradeAtLogin(c);
        QWidget owner;
        auto *window = new Tfrcarabayar(c, &owner);
        window->show();
        auto *name = window->findChild<QLineEdit *>("eid");
        QCOMPARE(name->maxLength(), 20);

        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        name->setText("QRIS " + emoji);
        QTest::mouseClick(window->findChild<QPushButton *>("JvXPButton1"), Qt::LeftButton);
        QCOMPARE(Messages::shown(),
            QStringList{
                "Isian \"Cara Bayar\" memuat karakter yang tidak dapat disimpan: " + emoji + ". Data tidak disimpan."});
        QCOMPARE(c.select("SELECT COUNT(*) FROM carabayar").firstText(), QString("0"));
        QCOMPARE(name->text(), "QRIS " + emoji);

        // Windows-1252 letters are what latin1 holds: stored as typed.
        Messages::clearShown();
        name->setText(QString::fromUtf8("DÉBIT €"));
        QTest::mouseClick(window->findChild<QPushButton *>("JvXPButton1"), Qt::LeftButton);
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan !"});
        QCOMPARE(c.select("SELECT carabayar FROM carabayar").firstText(), QString::fromUtf8("DÉBIT €"));
    }

    void mainWindowRefillsFiltersWhenActivated()
    {
        TestDatabase db(true, true);
        QTemporaryDir folder;
        QVERIFY(writeConnectionFile(folder.filePath("init.ini"), db.settings()));
        Tfrutama main(folder.path());
        const QList<QComboBox *> filters = addFilters(main.page(Tfrutama::PagePenjualan));
        main.start();
        main.showWorking();
        main.activateWindow();
        QTRY_COMPARE(items(filters.at(3)), (QStringList{"CV01", "CV02"}));
        QCOMPARE(filters.at(3)->currentIndex(), -1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(items(filters.at(i)), (QStringList{"SEMUA", "TUNAI", "KREDIT", "TRANSFER"}));
            QCOMPARE(filters.at(i)->currentIndex(), 0);
        }
        QVERIFY(Messages::shown().isEmpty());
    }
};

QTEST_MAIN(TestPaymentMethods)
#include "tst_paymentmethods.moc"
