/*
 * Drives one deposit transfer end to end, once for the canvaser flow and once for the agent flow.
 * The transfer is entered in the window opened from the deposit tab, then approved, then sent by a
 * dispatch cycle against a simulated modem, and its reply is read back in the tab's list. Each
 * data row names the widgets of its flow, the command text the modem must receive and the phone
 * number it must go to.
 */
#include "base/session.h"
#include "master/filterlists.h"
#include "modem/modemsimulator.h"
#include "orders/deposittab.h"
#include "support/controls.h"
#include "support/listsearch.h"
#include "support/testdatabase.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

Q_DECLARE_METATYPE(kalawa::PartnerKind)

namespace {

// Passed both as the session's second value and to runDispatchCycle, so the cycle runs for the
// same value the approval was made under.
const QString kHere = QStringLiteral("0A1B2C3D");

} // namespace

// A transfer from the entry window to the modem and back into the list, for
// each flow with its own command and service number.
class TestDepositPipeline : public QObject
{
    Q_OBJECT
private slots:
    void transferGoesOutAndItsReplyShows_data()
    {
        QTest::addColumn<PartnerKind>("kind");
        QTest::addColumn<QStringList>("names"); // window, add, approve, search, list
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("number");
        QTest::newRow("canvaser") << PartnerKind::Canvaser
                                  << QStringList{"Tfrtambahtransferdep", "BitBtn23", "baprovtransfer", "bcaritrf",
                                         "DBGDep"}
                                  << "CV02"
                                  << "DEP.CV02.750000.1234"
                                  << "0811000111";
        QTest::newRow("agen") << PartnerKind::Agent
                              << QStringList{"Tfrtambahdepagen", "btambahdepagen", "bapprovdepagen", "bcaridepagen",
                                     "DBGDepAgen"}
                              << "AG01"
                              << "DEPAGEN.AG01.750000.5678"
                              << "0811000222";
    }

    void transferGoesOutAndItsReplyShows()
    {
        QFETCH(PartnerKind, kind);
        QFETCH(QStringList, names);
        QFETCH(QString, id);
        QFETCH(QString, command);
        QFETCH(QString, number);
        // The directory is set as KALAWA_DATA_DIR before the tab is built and is removed when data
        // goes out of scope at the end of the row.
        QTemporaryDir data;
        qputenv("KALAWA_DATA_DIR", data.path().toLocal8Bit());
        Messages::setRecording(true);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        Session session{"kasir1", kHere};
        QWidget main;
        auto *tab = new DepositTab(kind, c, session, &main);
        tab->setPaymentMethods(paymentMethodFilterItems(c));

        // names.at(1) is the add button; the entry window it opens is then looked up under main by
        // names.at(0).
        click(tab, names.at(1));
        QVERIFY(searched(*tab));
        QWidget *entry = main.findChild<QWidget *>(names.at(0));
        child<QComboBox>(entry, "ccanvas")->setEditText(id);
        QTest::keyClicks(child<QLineEdit>(entry, "enominal"), "750000");
        click(entry, "JvXPButton1");
        QVERIFY(searched(*tab));
        entry->close();
        // The approval asks for confirmation, and the recorded answer is yes, so nota 0001 is
        // approved; it is the first nota in the fresh database.
        Messages::setNextAnswer(true);
        click(tab, names.at(2));
        QVERIFY(searched(*tab));
        QCOMPARE(Messages::shown().last(), QString("Approval Nota 0001 BERHASIL"));

        ModemSimulator sim;
        // The reply text given to the cycle is what the list later shows in its respond column.
        QVERIFY(runDispatchCycle(sim, db.settings(), kHere, "Deposit sukses"));
        const QJsonObject sms = sim.log("sms").value(0);
        QCOMPARE(sms.value("text").toString(), command);
        // Only the number without its first character must end the sent number; for example,
        // 0811000111 must end in 811000111, so any leading part is accepted.
        QVERIFY2(sms.value("number").toString().endsWith(number.mid(1)), qPrintable(sms.value("number").toString()));

        click(tab, names.at(3));
        QVERIFY(searched(*tab));
        auto *list = child<ListGrid>(tab, names.at(4));
        QCOMPARE(list->result().rowCount(), 1);
        // The search after the cycle shows TERKIRIM for the sent row, where an unsent row is
        // listed as BELUM SMS.
        QCOMPARE(list->result().value(0, "flag"), QVariant("TERKIRIM"));
        QCOMPARE(list->result().value(0, "respond"), QVariant("Deposit sukses"));
    }
};

QTEST_MAIN(TestDepositPipeline)
#include "tst_depositpipeline.moc"
