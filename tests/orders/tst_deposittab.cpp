/*
 * Drives the deposit tab and its transfer entry window as a user would, through clicks, typed keys
 * and recorded answers to messages, against a fresh test database. One canvaser transfer is
 * followed through refusals, saving, settlement, approval and a read-only reprint. A second test
 * checks that the entry window keeps answering while another connection locks the canvaser table.
 * A third checks that the agent tab uses its own widget names and wording. Messages are recorded
 * and cleared before each test, so each compares only the texts it caused.
 */
#include "base/session.h"
#include "master/filterlists.h"
#include "orders/deposittab.h"
#include "orders/depositwindow.h"
#include "support/controls.h"
#include "support/listsearch.h"
#include "support/previews.h"
#include "support/stallmeter.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

Q_DECLARE_METATYPE(kalawa::PartnerKind)

namespace {

// Returns the text of the named QLabel child; derived values such as the grouped amount and the
// name are read from these labels.
QString text(QWidget *in, const char *label)
{
    return child<QLabel>(in, label)->text();
}

// Sends a focus-out event straight to the field without moving the real focus, so whatever the
// field does on being left runs even when the window has no focus.
void leave(QWidget *field)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
}

} // namespace

class TestDepositTab : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void enterSettleApproveReprint()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new DepositTab(PartnerKind::Canvaser, c, session, &main);
        // Records every totals text the tab emits; the last one is compared after the save.
        QSignalSpy totals(tab, &DepositTab::totalsChanged);
        tab->setPaymentMethods(paymentMethodFilterItems(c));
        QCOMPARE(child<QComboBox>(tab, "ccaracanvaser")->currentText(), QString("SEMUA"));
        QCOMPARE(child<QLineEdit>(tab, "Edit1")->text(), QString("500"));

        click(tab, "BitBtn23");
        QVERIFY(searched(*tab));
        QWidget *entry = visibleWindow(main, "Tfrtambahtransferdep");
        QVERIFY(entry);
        QVERIFY(lookedUp(entry));
        QCOMPARE(entry->windowTitle(), QString("Transfer Deposit ke Canvaser"));
        QCOMPARE(child<QLineEdit>(entry, "enota")->text(), QString("AUTO"));
        // && is how Qt writes a single & in button text.
        QCOMPARE(child<QPushButton>(entry, "JvXPButton1")->text(), QString("Simpan Order && Cetak"));
        auto *id = child<QComboBox>(entry, "ccanvas");
        // The two canvasers of the demo data.
        QCOMPARE(id->count(), 2);
        QCOMPARE(child<QComboBox>(entry, "ccarabayar")->currentText(), QString("TUNAI"));

        // The amount takes digits only: typed dots are dropped, a pasted
        // grouped amount is cleaned, a text with letters is refused whole.
        auto *amount = child<QLineEdit>(entry, "enominal");
        QTest::keyClicks(amount, "1.5x00.000");
        QCOMPARE(amount->text(), QString("1500000"));
        amount->clear();
        amount->insert("1.500 000");
        QCOMPARE(amount->text(), QString("1500000"));
        amount->insert("12a");
        QCOMPARE(amount->text(), QString("1500000"));
        leave(amount);
        QCOMPARE(text(entry, "langka"), QString("1.500.000"));
        QCOMPARE(text(entry, "lbilang"), QString(" satu juta lima ratus ribu"));

        // Refusals first, each keeping what was typed.
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        // The first press had no id and was refused as missing; the id is now set in lower case.
        id->setEditText("cv09");
        // The id is shown in upper case as soon as it is set.
        QCOMPARE(id->currentText(), QString("CV09"));
        QVERIFY(lookedUp(entry));
        // No name is shown, since CV09 is not registered.
        QCOMPARE(text(entry, "lnama"), QString());
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        // Blanks around the id are trimmed for both the lookup and the save.
        id->setEditText(" CV01 ");
        QVERIFY(lookedUp(entry));
        QCOMPARE(text(entry, "lnama"), QString("Asep Sunandar (081298700001 )"));
        // KREDIT makes this transfer need settlement before it can be approved below.
        child<QComboBox>(entry, "ccarabayar")->setEditText("KREDIT");
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown(),
            (QStringList{"IDCanvaser belum diisi ", "Canvaser tidak terdaftar / belum diisi ",
                "Data Nota 0001 Tersimpan !", "Cetak Nota ?"}));
        // Ready for the next transfer.
        QCOMPARE(amount->text(), QString());
        QCOMPARE(text(entry, "langka"), QString());
        QCOMPARE(id->currentText(), QString());

        // The same transfer again on the same day is refused and kept.
        Messages::clearShown();
        // Same id, day and amount as nota 0001, so this is a duplicate.
        id->setEditText("CV01");
        QTest::keyClicks(amount, "1500000");
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown(),
            (QStringList{"Maaf, Hari ini sudah dilakukan transfer sebesar 1500000 ke Canvaser CV01, GAGAL "}));
        QCOMPARE(amount->text(), QString("1500000"));
        entry->close();

        auto *list = child<ListGrid>(tab, "DBGDep");
        QCOMPARE(list->result().rowCount(), 1);
        // The label counts the listed rows, while the totals signal carries the sum text.
        QCOMPARE(text(tab, "ltottransfer"), QString("1"));
        QCOMPARE(totals.last().at(0).toString(), QString(" Total = 1.500.000, Sukses 0, Gagal 0"));

        Messages::clearShown();
        // In order: approval is refused until settlement, the first settle is confirmed, the
        // second finds the nota settled, approval is confirmed, a second approval asks about
        // sending again, and delete is refused.
        click(tab, "baprovtransfer");
        QVERIFY(searched(*tab));
        Messages::setNextAnswer(true);
        click(tab, "BitBtn24");
        QVERIFY(searched(*tab));
        // No answer is set for this second settle, yet it is refused as already settled without
        // asking anything.
        click(tab, "BitBtn24");
        QVERIFY(searched(*tab));
        Messages::setNextAnswer(true);
        click(tab, "baprovtransfer");
        QVERIFY(searched(*tab));
        // Approving an approved nota asks with other wording; flag stays BELUM SMS and approval
        // keeps kasir1, as checked below.
        click(tab, "baprovtransfer");
        QVERIFY(searched(*tab));
        click(tab, "bhapustrans");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown(),
            (QStringList{"Mohon lakukan pelunasan dahulu untuk nota : 0001",
                "Yakin Melunaskan Nota 0001, Canvaser = CV01, Sebesar = 1500000 ?", "NOTA 0001 BERHASIL DI LUNASKAN",
                "Sudah Lunas sebelumnya !", "Yakin Approval Nota 0001, Canvaser = CV01, Sebesar = 1500000 ?",
                "Approval Nota 0001 BERHASIL",
                "Yakin Approval Ulang (akan sms ulang), Nota 0001, Canvaser = CV01, Sebesar = 1500000 ?",
                "Tidak dapat dihapus, sudah diapproval !"}));
        // Both settlement and approval record the session: statusbayar gets the user, and approval
        // gets the user and the second value.
        QCOMPARE(list->currentValue("statusbayar"), QVariant("LUNAS|kasir1"));
        QCOMPARE(list->currentValue("approval"), QVariant("kasir1|0A0B0C0D"));
        QCOMPARE(list->currentValue("flag"), QVariant("BELUM SMS"));
        QCOMPARE(list->currentValue("formatsms"), QVariant("DEP.CV01.1500000.****"));

        // "Print Nota" shows the approved transfer read-only and writes nothing.
        const QList<QVariantList> before = c.select("SELECT * FROM transferdeposit").rows();
        // The snapshot taken just above holds every row and column; it is compared after printing
        // to show that printing wrote nothing.
        Messages::clearShown();
        click(tab, "BitBtn20");
        QVERIFY(searched(*tab));
        QWidget *print = visibleWindow(main, "Tfrtambahtransferdep");
        QVERIFY(print);
        QVERIFY(lookedUp(print));
        QCOMPARE(child<QPushButton>(print, "JvXPButton1")->text(), QString("CETAK"));
        QCOMPARE(child<QLineEdit>(print, "enominal")->text(), QString("1500000"));
        QCOMPARE(text(print, "langka"), QString("1.500.000"));
        QVERIFY(lookedUp(print));
        QCOMPARE(text(print, "lnama"), QString("Asep Sunandar (081298700001 )"));
        for (const char *name : {"ccanvas", "enominal", "ecatatan", "dtpickjual", "ewaktujual", "ccarabayar"})
            QVERIFY2(!child<QWidget>(print, name)->isEnabled(), name);
        // KALAWA_DATA_DIR points at a fresh directory for the print and is removed when data
        // leaves scope.
        QTemporaryDir data;
        qputenv("KALAWA_DATA_DIR", data.path().toLocal8Bit());
        Messages::setNextAnswer(true);
        click(print, "JvXPButton1");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown(), QStringList{"Cetak Nota ?"});
        // Not on the LX printer: the HTML receipt opens in a Web Preview.
        QCOMPARE(previews().size(), 1);
        QFile file(previews().at(0)->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        QVERIFY(page.contains("1.500.000"));
        QVERIFY(page.contains("CV01"));
        previews().at(0)->close();
        QCOMPARE(c.select("SELECT * FROM transferdeposit").rows(), before);
        print->close();
    }

    // Another workstation holds the canvaser table (a LOCK TABLES of its
    // own): the transfer window opens and answers while its lists wait, what
    // is typed meanwhile stays, and a save pressed meanwhile waits for the
    // form. A receipt that cannot be read after the save is told, and the
    // form is ready for the next transfer all the same.
    void theTransferWindowOpensWhileItsListIsLocked()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        const std::unique_ptr<Connection> other = db.otherWorkstation();
        // The second connection holds the lock until UNLOCK below, so reads of canvaser through c
        // wait until then.
        other->exec("LOCK TABLES canvaser WRITE");

        StallMeter opening;
        const QPointer<DepositWindow> entry = new DepositWindow(PartnerKind::Canvaser, c, session, &main);
        entry->show();
        // A second of event-loop time passes while the lock holds, and the stall meter must record
        // no stall of 200 or more.
        QTest::qWait(1000);
        QVERIFY2(opening.longest() < 200, qPrintable(QString::number(opening.longest())));
        QVERIFY(entry->isLookingUp());
        auto *id = child<QComboBox>(entry, "ccanvas");
        auto *paymentMethod = child<QComboBox>(entry, "ccarabayar");
        auto *amount = child<QLineEdit>(entry, "enominal");
        // Both lists are still empty because their loading waits on the lock.
        QCOMPARE(id->count(), 0);
        QCOMPARE(paymentMethod->count(), 0);
        id->setEditText("CV01");
        QTest::keyClicks(amount, "1500000");
        // Only the receipt reads the shop's settings: it fails, the save does not.
        c.exec("DROP TABLE setting");
        Messages::setNextAnswer(true);
        QTest::mouseClick(child<QPushButton>(entry, "JvXPButton1"), Qt::LeftButton);
        // The save has started but waits for the form's lists, and no message has been shown yet.
        QVERIFY(entry->isWorking());
        QVERIFY(Messages::shown().isEmpty());
        // Releasing the lock lets the lists load and the waiting save go on.
        other->exec("UNLOCK TABLES");
        QVERIFY(lookedUp(entry));
        QVERIFY2(opening.longest() < 200, qPrintable(QString::number(opening.longest())));
        // Stored as typed, with the way to pay the form chose when it was filled.
        QCOMPARE(c.select("SELECT nota,idcanvaser,nominal,carabayar FROM transferdeposit").rows(),
            (QList<QVariantList>{{"0001", "CV01", 1500000.0, "TUNAI"}}));
        QCOMPARE(Messages::shown().mid(0, 2), (QStringList{"Data Nota 0001 Tersimpan !", "Cetak Nota ?"}));
        QCOMPARE(Messages::shown().size(), 3);
        // The third message is the receipt failure, which names the dropped setting table.
        QVERIFY2(Messages::shown().at(2).contains("setting"), qPrintable(Messages::shown().at(2)));
        QCOMPARE(previews().size(), 0);
        // Ready for the next transfer: pressed again, nothing is stored twice.
        QCOMPARE(id->count(), 2);
        // The form is cleared after the save, while the way to pay is back at TUNAI.
        QCOMPARE(id->currentText(), QString());
        QCOMPARE(amount->text(), QString());
        QCOMPARE(paymentMethod->currentText(), QString("TUNAI"));
        click(entry, "JvXPButton1");
        // An empty id is refused, so the second press stores nothing.
        QCOMPARE(Messages::shown().last(), QString("IDCanvaser belum diisi "));
        QCOMPARE(c.select("SELECT COUNT(*) FROM transferdeposit").firstText(), QString("1"));
        entry->close();
    }

    void agentFlowDiffers()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new DepositTab(PartnerKind::Agent, c, session, &main);
        // The agent tab uses these names where the canvaser tab uses others, such as BitBtn23 and
        // DBGDep.
        for (const char *name : {"dtpickdepagen1", "dtpickdepagen2", "ccaradepagen", "ekeydepagen", "elimitdepagen",
                 "ltotdepagen", "bcaridepagen", "btambahdepagen", "bhapusdepagen", "bprintnotadepagen", "bsetlunasagen",
                 "bapprovdepagen", "JvXPButton7", "DBGDepAgen"})
            QVERIFY2(tab->findChild<QWidget *>(name), name);

        click(tab, "btambahdepagen");
        QVERIFY(searched(*tab));
        QWidget *entry = visibleWindow(main, "Tfrtambahdepagen");
        QVERIFY(entry);
        QCOMPARE(entry->windowTitle(), QString("Transfer Deposit ke Agen Pulsa"));
        QVERIFY(lookedUp(entry));
        // The id combo keeps the name ccanvas in the agent window as well.
        auto *id = child<QComboBox>(entry, "ccanvas");
        QCOMPARE(id->itemText(0), QString("AG01"));
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        // A canvaser id is not registered as an agent.
        id->setEditText("CV01");
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        id->setEditText("AG02");
        QVERIFY(lookedUp(entry));
        QCOMPARE(text(entry, "lnama"), QString("Agen Lancar (081377700002 )"));
        // No amount has been typed yet, so the save is refused as zero.
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        QTest::keyClicks(child<QLineEdit>(entry, "enominal"), "0");
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        // The refused 0 stays in the field, so these digits follow it; the messages and the
        // command below still show 250000.
        QTest::keyClicks(child<QLineEdit>(entry, "enominal"), "250000");
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        // The form was cleared after the save, so the id and amount are typed again for the
        // duplicate.
        id->setEditText("AG02");
        QTest::keyClicks(child<QLineEdit>(entry, "enominal"), "250000");
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        entry->close();
        QCOMPARE(Messages::shown(),
            (QStringList{"ID Agen belum diisi ", "Agen tidak terdaftar / belum diisi ", "Nominal tidak dapat nol ",
                "Nominal tidak dapat nol ", "Data Nota 0001 Tersimpan !", "Cetak Nota ?",
                "Maaf, Hari ini sudah dilakukan transfer sebesar 250000 ke Agen AG02, GAGAL "}));

        QCOMPARE(text(tab, "ltotdepagen"), QString("1"));
        Messages::clearShown();
        Messages::setNextAnswer(true);
        // No settlement is asked for, since this transfer keeps the default way to pay.
        click(tab, "bapprovdepagen");
        QVERIFY(searched(*tab));
        Messages::setNextAnswer(true);
        // The delete is confirmed yet refused, because the nota is approved.
        click(tab, "bhapusdepagen");
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown(),
            (QStringList{"Yakin Approval Nota 0001, Agen = AG02, Sebesar = 250000 ?", "Approval Nota 0001 BERHASIL",
                "Tidak dapat dihapus, sudah diapproval !"}));
        // The stored command keeps every digit; only the list masks the last four.
        QCOMPARE(c.select("SELECT formatsms FROM depositagen").firstText(), QString("DEPAGEN.AG02.250000.5678"));
    }
};

QTEST_MAIN(TestDepositTab)
#include "tst_deposittab.moc"
