#include "base/session.h"
#include "db/sql.h"
#include "master/outlettab.h"
#include "master/partnertab.h"
#include "support/controls.h"
#include "support/listsearch.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

QLineEdit *edit(QWidget *in, const QString &name)
{
    return in->findChild<QLineEdit *>(name);
}

} // namespace

class TestOutletTab : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Messages::setRecording(true);
        Messages::clearShown();
    }

    void addSearchEditRequeueDelete()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new OutletTab(c, session, &main);

        // Add: the SD name comes prefilled, the address is trimmed; the MSISDN stays for the next one.
        click(tab, "BitBtn15");
        QWidget *add = visibleWindow(main, "Tfrtambahbeli");
        QVERIFY(add);
        QVERIFY(lookedUp(add));
        QCOMPARE(add->windowTitle(), QString("Tambah RS Baru"));
        QCOMPARE(edit(add, "enamasd")->text(), QString("SD KALAWA"));
        QTest::keyClicks(edit(add, "eid"), "0899001x");
        QCOMPARE(edit(add, "eid")->text(), QString("0899001"));
        QTest::keyClicks(edit(add, "etelp"), "+62 22-250a");
        QCOMPARE(edit(add, "etelp")->text(), QString("+6222250"));
        edit(add, "enama")->setText("Toko Baru");
        add->findChild<QPlainTextEdit *>("malamat")->setPlainText("Jl. Dago 1\nBlok A\n");
        click(add, "JvXPButton1");
        QCOMPARE(Messages::shown(), QStringList{"Data Tersimpan !"});
        QCOMPARE(edit(add, "eid")->text(), QString("0899001"));
        QCOMPARE(edit(add, "enama")->text(), QString());
        click(add, "JvXPButton1");
        edit(add, "enamasd")->clear();
        click(add, "JvXPButton1");
        QCOMPARE(Messages::shown(),
            (QStringList{"Data Tersimpan !", "RS sudah ada sebelumnya dengan nama Toko Baru", "NAMA SD belum diisi "}));
        add->close();

        // Search: today's outlets (the demo's three and the new one), newest first.
        Messages::clearShown();
        click(tab, "BitBtn14");
        QVERIFY(searched(*tab));
        QCOMPARE(tab->findChild<QLabel *>("ltotbeli")->text(), QString("4"));
        // The demo's registered outlet succeeded; the new one waits for its command.
        QCOMPARE(tab->totals(), QString(" Sukses 1, Gagal 0"));
        QCOMPARE(tab->result().columns().last(), QString("hasil"));
        QCOMPARE(tab->currentValue("hasil"), QVariant("ANTRI"));
        // The demo's other two never had a command sent: no reply is missing.
        QMap<QString, QVariant> outcomes;
        for (int row = 0; row < tab->result().rowCount(); ++row)
            outcomes[tab->result().value(row, "msisdn").toString()] = tab->result().value(row, "hasil");
        QCOMPARE(outcomes,
            (QMap<QString, QVariant>{
                {"0899001", "ANTRI"}, {"081234500001", "SUKSES"}, {"081234500002", "-"}, {"081234500003", "-"}}));
        edit(tab, "ekeybeli")->setText("blok a");
        click(tab, "BitBtn14");
        QVERIFY(searched(*tab));
        QCOMPARE(tab->findChild<QLabel *>("ltotbeli")->text(), QString("1"));
        QCOMPARE(tab->currentValue("alamat"), QVariant("Jl. Dago 1\nBlok A"));
        QCOMPARE(tab->currentValue("flag"), QVariant(0));

        // Edit: an MSISDN not stored changes nothing and says so; the window stays.
        click(tab, "bubahbeli");
        QPointer<QWidget> change = visibleWindow(main, "Tfrtambahbeli");
        QVERIFY(change);
        QVERIFY(lookedUp(change));
        QCOMPARE(change->windowTitle(), QString("Ubah Data RS"));
        QCOMPARE(edit(change, "enama")->text(), QString("Toko Baru"));
        edit(change, "eid")->setText("081299933333");
        click(change, "JvXPButton1");
        QCOMPARE(Messages::shown().last(), QString("RS 081299933333 tidak ditemukan, tidak ada yang diubah"));
        QVERIFY(change->isVisible());
        // Loaded by its MSISDN, saved with flag -1; the window closes and the list is searched again.
        edit(change, "eid")->setText("0899001");
        QVERIFY(lookedUp(change));
        edit(change, "ekec")->setText("Coblong");
        click(change, "JvXPButton1");
        QTRY_VERIFY(change.isNull());
        QVERIFY(searched(*tab));
        QCOMPARE(tab->currentValue("kecamatan"), QVariant("Coblong"));
        QCOMPARE(tab->currentValue("flag"), QVariant(-1));

        // "Ulang SMS Buat RS" after its question: No keeps the flag, Yes queues it and the list shows it.
        Messages::setNextAnswer(false);
        click(tab, "BitBtn18");
        QVERIFY(searched(*tab));
        QCOMPARE(tab->currentValue("flag"), QVariant(-1));
        Messages::setNextAnswer(true);
        click(tab, "BitBtn18");
        QVERIFY(searched(*tab));
        QCOMPARE(tab->currentValue("flag"), QVariant(0));

        // Delete after its question, and the list is searched again.
        Messages::setNextAnswer(true);
        click(tab, "bhapusbeli");
        QVERIFY(searched(*tab));
        QCOMPARE(tab->findChild<QLabel *>("ltotbeli")->text(), QString("0"));
        QCOMPARE(Messages::shown(),
            (QStringList{"RS 081299933333 tidak ditemukan, tidak ada yang diubah", "Data Tersimpan !",
                "Ulang SMS Create RS 0899001 ?", "Ulang SMS Create RS 0899001 ?", "Yakin Menghapus RS0899001 ?",
                "Data Terhapus"}));
    }

    void agentTabAndWindow()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", "0A0B0C0D"};
        QWidget main;
        auto *tab = new PartnerTab(PartnerKind::Agent, c, session, &main);
        click(tab, "btambahagen");
        QWidget *add = visibleWindow(main, "Tfrtambahagen");
        QVERIFY(add);
        QCOMPARE(add->windowTitle(), QString("Tambah Agen Pulsa"));
        // An id is typed in upper case, a phone number takes digits (and a leading +) only.
        QTest::keyClicks(edit(add, "eid"), "ag09");
        QCOMPARE(edit(add, "eid")->text(), QString("AG09"));
        QTest::keyClicks(edit(add, "ehp"), "0813-ABC-xyz+1");
        QCOMPARE(edit(add, "ehp")->text(), QString("08131"));
        click(add, "JvXPButton1");
        QCOMPARE(Messages::shown(), QStringList{"NAMA  belum diisi "});
        add->close();

        click(tab, "bcariagen");
        QVERIFY(searched(*tab));
        QCOMPARE(tab->findChild<QLabel *>("ltotagen")->text(), QString("2"));
        click(tab, "bubahagen");
        QPointer<QWidget> change = visibleWindow(main, "Tfrtambahagen");
        QVERIFY(lookedUp(change));
        QCOMPARE(change->windowTitle(), QString("Ubah Data Agen"));
        QVERIFY(!edit(change, "enama")->text().isEmpty());
        const QString id = edit(change, "eid")->text();
        // A row deleted meanwhile is not reported as saved.
        c.exec("UPDATE agenpulsa SET idagen=\"GONE\" WHERE idagen=" + sql::text(id));
        Messages::clearShown();
        edit(change, "enama")->setText("Agen Baru");
        click(change, "JvXPButton1");
        QCOMPARE(Messages::shown(), QStringList{"Agen " + id + " tidak ditemukan, tidak ada yang diubah"});
        QVERIFY(change->isVisible());
        // A saved edit closes the window and searches the list again.
        c.exec("UPDATE agenpulsa SET idagen=" + sql::text(id) + " WHERE idagen=\"GONE\"");
        click(change, "JvXPButton1");
        QTRY_VERIFY(change.isNull());
        QVERIFY(searched(*tab));
        const ResultSet &listed = tab->result();
        QStringList names;
        for (int row = 0; row < listed.rowCount(); ++row)
            names << listed.value(row, "nama").toString();
        QVERIFY2(names.contains("Agen Baru"), qPrintable(names.join(',')));

        // Import opens the agents' import window; the list shows what it loaded.
        click(tab, "bimportagen");
        QWidget *import = visibleWindow(main, "Tfrtambahagenfile");
        QVERIFY(import);
        QCOMPARE(import->windowTitle(), QString("Tambah AgenPulsa dari File"));
        const int before = tab->result().rowCount();
        import->findChild<QPlainTextEdit *>("Memo1")->setPlainText("ag77\tAgen Impor\t0813777\n");
        Messages::setNextAnswer(true);
        click(import, "bload");
        QTRY_VERIFY_WITH_TIMEOUT(tab->result().rowCount() == before + 1, 60000);
        QVERIFY(searched(*tab));
        QStringList ids;
        for (int row = 0; row < tab->result().rowCount(); ++row)
            ids << tab->result().value(row, "idagen").toString();
        QVERIFY2(ids.contains("AG77"), qPrintable(ids.join(',')));
    }
};

QTEST_MAIN(TestOutletTab)
#include "tst_outlettab.moc"
