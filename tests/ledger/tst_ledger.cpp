// Every change of an order is one transaction: what it checks and reads is
// what it writes, whatever another workstation does meanwhile, and what the
// lists and the daily report read (the stored outcomes, the day summary)
// stays what the lines say.
#include "base/session.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "ledger/commandqueue.h"
#include "ledger/replyoutcome.h"
#include "orders/deposits.h"
#include "orders/sales.h"
#include "support/daysummarycheck.h"
#include "support/testdatabase.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>

using namespace kalawa;
using namespace kalawa::test;

namespace {

const Session kApprover{"boss", "0A0B0C0D"};

SalesOrder sale(const QList<SalesLine> &lines, const QString &nota = kAutoNota)
{
    return {QDate::currentDate(), "10:20:30", nota, "081234500001", "CV01", "TUNAI", "", lines};
}

int rowsOf(Connection &c, const QString &table)
{
    return c.select("SELECT COUNT(*) FROM " + table).value(0, 0).toInt();
}

// Rows whose stored outcome is not their reply classified with the stored patterns.
int misclassified(Connection &c)
{
    const QString classified = replyClassification(loadReplyPatterns(c), "respond");
    int wrong = 0;
    for (const char *table : {"penjualan", "transferdeposit", "depositagen"})
        wrong += c.select("SELECT COUNT(*) FROM " + QString(table) + " WHERE hasil<>" + classified).value(0, 0).toInt();
    return wrong;
}

// Makes the next `times` inserts into penjualan fail as a deadlock or a
// cluster's rejection does (1213); the count lives in a table that no
// rollback restores.
void rejectInserts(Connection &c, int times)
{
    c.exec("CREATE TABLE IF NOT EXISTS tolakan (n int NOT NULL) ENGINE=MyISAM");
    c.exec("DELETE FROM tolakan");
    c.exec("INSERT INTO tolakan VALUES (" + sql::integer(times) + ")");
    c.exec("CREATE TRIGGER IF NOT EXISTS tolak BEFORE INSERT ON penjualan FOR EACH ROW BEGIN IF (SELECT n FROM "
           "tolakan)>0 THEN UPDATE tolakan SET n=n-1; SIGNAL SQLSTATE \"40001\" SET MYSQL_ERRNO=1213, "
           "MESSAGE_TEXT=\"Deadlock found when trying to get lock; try restarting transaction\"; END IF; END");
}

// Waits, on a thread of onTwoConnections, until done() holds; a wait that
// only a fault makes this long ends the side with a failure.
void waitUntil(const std::function<bool()> &done, const char *what)
{
    for (int i = 0; i < 12000; ++i) {
        if (done())
            return;
        QThread::msleep(10);
    }
    throw DbError(QString("never happened: ") + what);
}

} // namespace

class TestLedger : public QObject
{
    Q_OBJECT
private slots:
    // Another workstation replaces the lines of an order while its approval
    // is on its way: the approval waits for the change and approves the
    // lines as they are then, with their command.
    void anApprovalApprovesTheLinesItComposedTheCommandOf()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        QCOMPARE(saveSalesOrder(
                     c, sale({{"S5", "", "3", "5500", ""}, {"S10", "", "2", "10500", ""}}), SalesMode::New, "kasir")
                     .nota,
            QString("0001"));
        std::atomic<bool> changed{false};
        QString refusal = "not run";
        const auto failures = db.onTwoConnections([&](Connection &own, int which) {
            if (which == 1) {
                waitUntil([&] { return changed.load(); }, "the change");
                refusal = approveSalesOrder(own, "0001", kApprover);
                return;
            }
            // The change, left open until the approval waits for it.
            own.exec("START TRANSACTION");
            own.exec("DELETE FROM penjualan WHERE nota=\"0001\"");
            own.exec("INSERT INTO penjualan (tanggal,nota,msisdnrs,kodeproduk,qty,idcanvaser,carabayar) VALUES "
                     "(CURDATE(),\"0001\",\"081234500001\",\"AS50\",4,\"CV01\",\"TUNAI\"),"
                     "(CURDATE(),\"0001\",\"081234500001\",\"S20\",1,\"CV01\",\"TUNAI\")");
            changed = true;
            // A statement of the approval that runs on and on waits for this change's locks.
            waitUntil(
                [&] {
                    return !own.select("SELECT 1 FROM information_schema.PROCESSLIST WHERE DB=DATABASE() AND "
                                       "ID<>CONNECTION_ID() AND COMMAND=\"Query\" AND TIME_MS>500")
                                .isEmpty();
                },
                "the approval waiting for the change");
            own.exec("COMMIT");
        });
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        QCOMPARE(refusal, QString());
        QCOMPARE(c.select("SELECT kodeproduk,approval,formatsms FROM penjualan ORDER BY idx").rows(),
            (QList<QVariantList>{{"AS50", "boss|0A0B0C0D", "ORDER.081234500001.4.AS50,1.S20.1234"},
                {"S20", "boss|0A0B0C0D", "ORDER.081234500001.4.AS50,1.S20.1234"}}));
        QCOMPARE(summaryRows(c), summedAgain(c));
    }

    // A transaction the server rejects runs again from its start, its results
    // set afresh; after the last attempt nothing is stored, and the message says so.
    void aRejectedSaveRunsAgainOrStoresNothing()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        rejectInserts(c, 1);
        const SalesSave saved = saveSalesOrder(c, sale({{"S5", "", "3", "5500", ""}}), SalesMode::New, "kasir");
        QCOMPARE(saved.result, SalesSave::Saved);
        QCOMPARE(saved.nota, QString("0001"));
        QCOMPARE(c.transactionRetries(), 1);
        QCOMPARE(c.select("SELECT nota,qty FROM penjualan").rows(), (QList<QVariantList>{{"0001", 3.0}}));

        const QList<QVariantList> summary = summaryRows(c);
        rejectInserts(c, Connection::kTransactionAttempts);
        try {
            saveSalesOrder(c, sale({{"S10", "", "1", "10500", ""}}), SalesMode::New, "kasir");
            QFAIL("saved");
        } catch (const DbError &error) {
            QCOMPARE(error.code(), kErrorTransactionRejected);
            QVERIFY2(error.message().contains("tidak ada yang disimpan"), qPrintable(error.message()));
        }
        QCOMPARE(rowsOf(c, "penjualan"), 1);
        QCOMPARE(summaryRows(c), summary);
    }

    // Approvals, the worker's claims and replies, changes, deletes and a
    // change of the reply patterns, from two workstations at once: the stored
    // outcomes are the replies classified, and the kept summary is the one
    // summed again from the lines.
    void storedOutcomesAndTheSummaryFollowConcurrentChanges()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        constexpr int kOrders = 12;
        for (int i = 0; i < kOrders; ++i)
            saveSalesOrder(c, sale({{"S5", "", QString::number(i + 1), "5500", ""}}), SalesMode::New, "kasir");
        const QList<ReplyPattern> first{{"1", "ok", kSukses}, {"2", "tolak", kGagal}};
        const QList<ReplyPattern> second{{"1", "ok", kGagal}};
        const auto failures = db.onTwoConnections([&](Connection &own, int which) {
            for (int i = 0; i < kOrders; ++i) {
                const QString nota = QString("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
                if (which == 0) {
                    // The approving workstation and its worker.
                    if (!approveSalesOrder(own, nota, kApprover).isEmpty())
                        continue;
                    for (const QueuedCommand &command : pendingCommands(own, OrderTable::Sales, "0A0B0C0D", today)) {
                        if (claimCommand(own, OrderTable::Sales, command, "0A0B0C0D", today))
                            storeCommandResult(own, OrderTable::Sales, command.nota, today, true,
                                i % 3 ? "Transaksi ok" : "ditolak, tolak");
                    }
                } else {
                    // Another workstation changes, deletes and edits the patterns meanwhile.
                    if (i % 4 == 1)
                        deleteSalesOrder(own, nota);
                    else
                        saveSalesOrder(own, sale({{"S10", "", "2", "10500", ""}}, nota), SalesMode::Change, "kasir2");
                    saveReplyPatterns(own, i % 2 ? first : second);
                }
            }
        });
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        QVERIFY(c.select("SELECT COUNT(*) FROM penjualan WHERE respond<>\"\"").value(0, 0).toInt() > 0);
        QCOMPARE(misclassified(c), 0);
        refreshDaySummary(c, today, today);
        QCOMPARE(summaryRows(c), summedAgain(c));
        // Every approved order's command is that of its lines.
        const ResultSet approved = c.select("SELECT nota FROM penjualan WHERE approval<>\"\" GROUP BY nota");
        for (const QVariantList &row : approved.rows()) {
            const ResultSet lines = c.select(
                "SELECT kodeproduk,qty,formatsms FROM penjualan WHERE nota=" + sql::text(row.at(0).toString()));
            QCOMPARE(lines.value(0, 2).toString(),
                "ORDER.081234500001." + displayText(lines.value(0, 1)) + "." + lines.value(0, 0).toString() + ".1234");
        }
    }

    // A reply stored while "Simpan Pola" is saving other patterns: the reply
    // waits for it and is classified with the patterns it leaves.
    void aReplyStoredWhileThePatternsChangeIsClassifiedWithTheNewOnes()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        QCOMPARE(saveReplyPatterns(c, {{"1", "ok", kGagal}}), QString());
        c.exec("INSERT INTO transferdeposit (nota,tanggal,idcanvaser,nominal,approval,flag,formatsms) VALUES (\"0001\","
            + sql::date(today) + ",\"CV01\",1000,\"a|PC\",2,\"DEP\")");
        std::atomic<bool> saving{false};
        std::atomic<bool> stored{false};
        const auto failures = db.onTwoConnections([&](Connection &own, int which) {
            if (which == 0) {
                waitUntil([&] { return saving.load(); }, "the patterns being saved");
                storeCommandResult(own, OrderTable::CanvaserDeposit, "0001", today, true, "Transaksi ok");
                stored = true;
                return;
            }
            // "Simpan Pola" as it runs, held open until the reply has come.
            own.exec("START TRANSACTION");
            own.exec(
                "INSERT INTO notaguard (tabel) VALUES (\"polabalasan\") ON DUPLICATE KEY UPDATE dipakai=dipakai+1");
            own.exec("DELETE FROM polabalasan");
            own.exec("INSERT INTO polabalasan (urutan,pola,hasil) VALUES (1,\"ok\",\"SUKSES\")");
            saving = true;
            waitUntil(
                [&] {
                    return stored.load()
                        || !own.select("SELECT 1 FROM information_schema.PROCESSLIST WHERE DB=DATABASE() AND "
                                       "ID<>CONNECTION_ID() AND COMMAND=\"Query\" AND TIME_MS>500")
                                .isEmpty();
                },
                "the reply");
            own.exec("COMMIT");
        });
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        QCOMPARE(c.select("SELECT flag,respond,hasil FROM transferdeposit").rows(),
            (QList<QVariantList>{{1, "Transaksi ok", kSukses}}));
        QCOMPARE(misclassified(c), 0);
    }
};

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
