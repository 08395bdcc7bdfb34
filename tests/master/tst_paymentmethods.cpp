/*
 * Tests the payment method rules and their window against a test database: which methods need
 * settlement, how the window trims, upper-cases, refuses and deletes names, what a latin1 column
 * refuses, and whether the main window reloads its filters. Messages are recorded instead of
 * shown, so each step is checked by comparing the recorded texts in order. Yes/No questions are
 * answered ahead of time with setNextAnswer.
 */
#include "app/mainwindow.h"
#include "base/connectionfile.h"
#include "ledger/ordertable.h"
#include "master/paymentmethods.h"
#include "master/paymentmethodswindow.h"
#include "support/controls.h"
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

} // namespace

class TestPaymentMethods : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test, so each test's comparison of Messages::shown sees only its own
    // messages.
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void settlementRule()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Only a method stored with settlement not needed answers false; an unknown name such as
        // "TIDAK ADA" answers true.
        QVERIFY(!needsSettlement(c, "TUNAI"));
        QVERIFY(needsSettlement(c, "KREDIT"));
        QVERIFY(needsSettlement(c, "TIDAK ADA"));
        // A name holding quotes and an OR clause is taken as plain text: it matches no stored
        // method, so it needs settlement like any unknown name.
        QVERIFY(needsSettlement(c, "TUNAI\" OR \"1\"=\"1"));
        deletePaymentMethod(c, "TUNAI");
        // Once TUNAI is deleted it is unknown, and unknown names need settlement.
        QVERIFY(needsSettlement(c, "TUNAI"));
    }

    void windowAddsAndDeletes()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        QWidget owner;
        auto *window = new PaymentMethodsWindow(c, &owner);
        QSignalSpy edited(window, &PaymentMethodsWindow::paymentMethodsEdited);
        window->show();
        QVERIFY(lookedUp(window));
        QCOMPARE(window->windowTitle(), QString("Cara Pembayaran"));
        auto *grid = window->findChild<ListGrid *>("DBGrid2");
        // The seeded table holds three methods, TUNAI, KREDIT and TRANSFER, so new rows get idx
        // above 3.
        QCOMPARE(grid->result().rowCount(), 3);
        auto *name = window->findChild<QLineEdit *>("eid");
        auto *needsSettlement = window->findChild<QCheckBox *>("CheckBox1");
        // The box starts checked, so a method needs settlement unless it is unchecked.
        QVERIFY(needsSettlement->isChecked());

        // Without "Perlu pelunasan": stored TIDAK; with it: YA.
        QTest::keyClicks(name, " qris ");
        needsSettlement->setChecked(false);
        click(window, "JvXPButton1");
        // The typed " qris " is saved trimmed and upper case, and the field shows the stored form.
        QCOMPARE(name->text(), QString("QRIS"));
        name->setText("giro");
        needsSettlement->setChecked(true);
        click(window, "JvXPButton1");
        QCOMPARE(Messages::shown(), (QStringList{"Data Tersimpan !", "Data Tersimpan !"}));
        QCOMPARE(grid->result().rowCount(), 5);
        QCOMPARE(c.select("SELECT carabayar, perlupelunasan FROM carabayar WHERE idx>3 ORDER BY idx").rows(),
            (QList<QVariantList>{{"QRIS", "TIDAK"}, {"GIRO", "YA"}}));
        QVERIFY(!kalawa::needsSettlement(c, "QRIS"));

        // A name stored already, and an empty one, are refused.
        Messages::clearShown();
        // The duplicate check compares after trimming and upper-casing, so "  Qris" collides with
        // the stored QRIS.
        name->setText("  Qris");
        click(window, "JvXPButton1");
        name->setText("   ");
        click(window, "JvXPButton1");
        QCOMPARE(Messages::shown(),
            (QStringList{"Carabayar sudah ada sebelumnya dengan nama QRIS", "Carabayar belum diisi "}));
        QCOMPARE(grid->result().rowCount(), 5);

        // Delete after the question: No keeps it, Yes deletes it.
        Messages::clearShown();
        // Row 1 is KREDIT. The selection is set again before the Yes answer so that the same row
        // is asked about both times.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        Messages::setNextAnswer(false);
        click(window, "bhapusjual");
        QCOMPARE(grid->result().rowCount(), 5);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        Messages::setNextAnswer(true);
        click(window, "bhapusjual");
        // The question is recorded for both clicks, while "Data Terhapus" appears only after the
        // Yes answer.
        QCOMPARE(Messages::shown(),
            (QStringList{"Yakin Menghapus Carabayar KREDIT ?", "Yakin Menghapus Carabayar KREDIT ?", "Data Terhapus"}));
        QCOMPARE(grid->result().rowCount(), 4);

        // Closing tells that the methods may have changed.
        QCOMPARE(edited.count(), 0);
        QTest::mouseClick(window->findChild<QPushButton *>("speedbutton4"), Qt::LeftButton);
        // The signal is emitted only when the window closes, not after each save or delete.
        QCOMPARE(edited.count(), 1);
    }

    void windowRefusesWhatTheColumnCannotHold()
    {
        // With no arguments, the database starts with an empty carabayar table, so the count below
        // proves that nothing was stored.
        TestDatabase db;
        Connection &c = db.connection();
        // The table as an older database may hold it: latin1.
        c.exec("ALTER TABLE carabayar CONVERT TO CHARACTER SET latin1");
        QWidget owner;
        auto *window = new PaymentMethodsWindow(c, &owner);
        window->show();
        auto *name = window->findChild<QLineEdit *>("eid");
        // The field's length limit follows the column's width of 20 characters.
        QCOMPARE(name->maxLength(), 20);

        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        name->setText("QRIS " + emoji);
        click(window, "JvXPButton1");
        QCOMPARE(Messages::shown(),
            QStringList{
                "Isian \"Cara Bayar\" memuat karakter yang tidak dapat disimpan: " + emoji + ". Data tidak disimpan."});
        QCOMPARE(c.select("SELECT COUNT(*) FROM carabayar").firstText(), QString("0"));
        // A refused value stays in the field so that it can be corrected.
        QCOMPARE(name->text(), "QRIS " + emoji);

        // Windows-1252 letters are what latin1 holds: stored as typed.
        Messages::clearShown();
        // MySQL's latin1 is the Windows-1252 set, so É and € fit the column.
        name->setText(QString::fromUtf8("DÉBIT €"));
        click(window, "JvXPButton1");
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan !"});
        QCOMPARE(c.select("SELECT carabayar FROM carabayar").firstText(), QString::fromUtf8("DÉBIT €"));
    }

    void mainWindowRefillsFiltersWhenActivated()
    {
        TestDatabase db(true, true);
        QTemporaryDir folder;
        // MainWindow reads its connection from init.ini in the folder it is given, so the test
        // writes one that points at the test database.
        QVERIFY(writeConnectionFile(folder.filePath("init.ini"), db.settings()));
        MainWindow main(folder.path());
        QSignalSpy methods(&main, &MainWindow::paymentMethodFilterLoaded);
        QSignalSpy canvasers(&main, &MainWindow::canvaserFilterLoaded);
        main.start();
        main.showWorking();
        main.activateWindow();
        // Activating the window loads both filters once. The methods list puts SEMUA first,
        // followed by the stored methods in table order.
        QTRY_COMPARE(canvasers.count(), 1);
        QCOMPARE(canvasers.at(0).at(0).toStringList(), (QStringList{"CV01", "CV02"}));
        QCOMPARE(methods.count(), 1);
        QCOMPARE(methods.at(0).at(0).toStringList(), (QStringList{"SEMUA", "TUNAI", "KREDIT", "TRANSFER"}));

        // A payment methods window from the Setting tab: closing it loads the methods anew.
        db.connection().exec("INSERT INTO carabayar (carabayar,perlupelunasan) VALUES (\"QRIS\",\"TIDAK\")");
        QTest::mouseClick(main.findChild<QPushButton *>("bcarabayar"), Qt::LeftButton);
        auto *window = main.findChild<PaymentMethodsWindow *>("Tfrcarabayar");
        QVERIFY(window);
        window->close();
        // Closing the window started from bcarabayar triggers one more load, which now lists QRIS
        // at the end.
        QTRY_VERIFY(methods.count() >= 2);
        QCOMPARE(methods.last().at(0).toStringList(), (QStringList{"SEMUA", "TUNAI", "KREDIT", "TRANSFER", "QRIS"}));
        QVERIFY(Messages::shown().isEmpty());
    }
};

QTEST_MAIN(TestPaymentMethods)
#include "tst_paymentmethods.moc"
