// Two workstations writing through two nodes of a Galera cluster at the same
// moment: numbers stay unique, the duplicate rule holds, a command is sent once.
#include "db/sql.h"
#include "modem/dispatchstore.h"
#include "orders/deposits.h"
#include "orders/sales.h"
#include "support/testdatabase.h"

#include <QProcess>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

const QDate kDay(2026, 3, 14);

SalesOrder order()
{
    SalesOrder o;
    o.date = kDay;
    o.time = "10:20:30";
    o.nota = kAutoNota;
    o.msisdn = "081234500001";
    o.canvaser = "CV01";
    o.paymentMethod = "TUNAI";
    o.lines = {{"S5", "", "3", "5500", ""}, {"S10", "", "2", "10500", ""}};
    return o;
}

// The demo database, created through node 1; the two sides write through nodes 2 and 3.
struct ClusterDatabase
{
    TestDatabase db{true, true, clusterNodeSettings(1)};
    std::array<ConnectionSettings, 2> sides{db.onNode(2), db.onNode(3)};
};

} // namespace

class TestCluster : public QObject
{
    Q_OBJECT
private slots:
    void ordersThroughTwoNodesGetDistinctNotas()
    {
        ClusterDatabase cluster;
        constexpr int kEach = 20;
        QStringList notas[2];
        const auto failures = cluster.db.onTwoConnections(
            [&](Connection &c, int which) {
                for (int i = 0; i < kEach; ++i)
                    notas[which] << saveSalesOrder(c, order(), SalesMode::New, "k").nota;
            },
            cluster.sides);
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        QStringList all = notas[0] + notas[1];
        all.sort();
        all.removeDuplicates();
        QCOMPARE(all.size(), 2 * kEach);
        QCOMPARE(all.last(), QString("%1").arg(2 * kEach, 4, 10, QLatin1Char('0')));
        Connection check("check");
        check.setSettings(cluster.sides[1]);
        QVERIFY(check.open());
        QCOMPARE(check.select("SELECT COUNT(*),COUNT(DISTINCT nota) FROM penjualan").rows(),
            (QList<QVariantList>{{4 * kEach, 2 * kEach}}));
    }

    void theSameTransferThroughTwoNodesIsStoredOnce()
    {
        ClusterDatabase cluster;
        const DepositFlow &flow = depositFlow(PartnerKind::Canvaser);
        constexpr int kTransfers = 10;
        QList<DepositSave> results[2];
        const auto failures = cluster.db.onTwoConnections(
            [&](Connection &c, int which) {
                for (int i = 1; i <= kTransfers; ++i) {
                    const DepositTransfer transfer{
                        kDay, "10:20:30", kAutoNota, "CV01", QString::number(i * 1000), "", "TUNAI"};
                    results[which] << saveDeposit(c, flow, transfer, false, "k");
                }
            },
            cluster.sides);
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        for (int i = 0; i < kTransfers; ++i) {
            const auto [low, high] = std::minmax(results[0].at(i).result, results[1].at(i).result);
            QCOMPARE(low, DepositSave::Saved);
            QCOMPARE(high, DepositSave::Duplicate);
        }
        Connection check("check");
        check.setSettings(cluster.sides[0]);
        QVERIFY(check.open());
        QCOMPARE(check.select("SELECT COUNT(*),COUNT(DISTINCT nota),COUNT(DISTINCT nominal) FROM " + flow.table).rows(),
            (QList<QVariantList>{{kTransfers, kTransfers, kTransfers}}));
    }

    void aCommandClaimedThroughTwoNodesIsSentOnce()
    {
        ClusterDatabase cluster;
        const QString here = "0A1B2C3D";
        const QDate today = QDate::currentDate();
        constexpr int kCommands = 10;
        for (int i = 1; i <= kCommands; ++i) {
            for (int line = 0; line < 2; ++line) {
                cluster.db.connection().exec("INSERT INTO penjualan (tanggal,nota,approval,flag,formatsms) VALUES ("
                    + sql::date(today) + "," + sql::text(QString("N%1").arg(i)) + "," + sql::text("k|" + here) + ",0,"
                    + sql::text(QString("ORDER.%1").arg(i)) + ")");
            }
        }
        // Each worker claims every command it was shown, as both run at once.
        int claimed[2] = {0, 0};
        const auto failures = cluster.db.onTwoConnections(
            [&](Connection &c, int which) {
                DispatchStore store(c, here);
                for (int i = 1; i <= kCommands; ++i) {
                    const QueuedCommand command{QString("ORDER.%1").arg(i), QString("N%1").arg(i)};
                    if (store.claim(CommandQueue::Sales, command, today))
                        ++claimed[which];
                }
            },
            cluster.sides);
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        QCOMPARE(claimed[0] + claimed[1], kCommands);
    }

    // Last: it takes node 2 away and brings it back before it ends.
    void aSaveAfterANodeIsKilledLandsOnTheNextOne()
    {
        ClusterDatabase cluster;
        ConnectionSettings both = cluster.sides[0];
        both.host = "127.0.0.1:" + cluster.sides[0].port + ", 127.0.0.1:" + cluster.sides[1].port;
        both.port = "1";
        Connection c("workstation");
        c.setSettings(both);
        c.setReconnectPause(std::chrono::milliseconds(50));
        QStringList moves;
        c.onServerMoved([&](const QString &server) { moves << server; });
        QVERIFY(c.open());
        QCOMPARE(c.server(), "127.0.0.1:" + cluster.sides[0].port);
        QCOMPARE(saveSalesOrder(c, order(), SalesMode::New, "k").nota, QString("0001"));

        galera({"kill-node", "2"});
        const SalesSave saved = saveSalesOrder(c, order(), SalesMode::New, "k");
        galera({"start-node", "2"});
        QCOMPARE(saved.result, SalesSave::Saved);
        QCOMPARE(saved.nota, QString("0002"));
        QCOMPARE(moves, QStringList{"127.0.0.1:" + cluster.sides[1].port});
        QCOMPARE(c.select("SELECT COUNT(*),COUNT(DISTINCT nota) FROM penjualan").rows(), (QList<QVariantList>{{4, 2}}));
    }

private:
    static void galera(const QStringList &arguments)
    {
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral(KALAWA_SOURCE_DIR "/scripts/galera.sh"),
            QStringList{arguments.at(0), qEnvironmentVariable("KALAWA_TEST_GALERA_DIR")} + arguments.mid(1));
        QVERIFY(script.waitForFinished(300000));
        QCOMPARE(script.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCluster)
#include "tst_cluster.moc"
