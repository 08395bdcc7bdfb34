// Two workstations writing through two nodes of a Galera cluster at the same
// moment: numbers stay unique, the duplicate rule holds, a command is sent once.
// An old database upgraded through one node ends the same on every node.
#include "accounts/security.h"
#include "accounts/staff.h"
#include "base/session.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"
#include "master/outlets.h"
#include "modem/dispatchstore.h"
#include "orders/deposits.h"
#include "orders/sales.h"
#include "support/daysummarycheck.h"
#include "support/testdatabase.h"

#include <QProcess>
#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// A fixed day, so notas and the day summary rows do not depend on the date the tests run.
const QDate kDay(2026, 3, 14);

// A sale of two lines: 3 of S5 at 5500 and 2 of S10 at 10500. With kAutoNota the save assigns the
// nota.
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
    // The database is created through node 1. The flags are passed unchanged to TestDatabase.
    TestDatabase db{true, true, clusterNodeSettings(1)};
    // sides[0] connects through node 2 and sides[1] through node 3, so the two writers never share
    // a node.
    std::array<ConnectionSettings, 2> sides{db.onNode(2), db.onNode(3)};
};

// A database as an old version left it: MyISAM, keys missing, a staff right stored twice.
const char *const kLegacyDatabase
    = "CREATE TABLE setting (formatorder varchar(40) NOT NULL default \"\", formatcreaters varchar(40) NOT NULL "
      "default \"\", namasd varchar(40) NOT NULL default \"\", smscenter varchar(20) NOT NULL default \"\", pin "
      "varchar(20) NOT NULL default \"\", dial varchar(40) NOT NULL default \"\", comport varchar(20) NOT NULL "
      "default \"\", baudrate varchar(20) NOT NULL default \"\", handshake varchar(20) NOT NULL default \"\", "
      "tipemodem varchar(20) NOT NULL default \"\", pcmodem varchar(20) NOT NULL default \"\", modalawal double NOT "
      "NULL default 0, flag int NOT NULL default 0) ENGINE=MyISAM;\n"
      "INSERT INTO setting (formatorder) VALUES (\"ORDER\");\n"
      "CREATE TABLE useram (userid varchar(20) NOT NULL, pass varchar(40) NOT NULL, isadmin char(1) NOT NULL) "
      "ENGINE=MyISAM;\n"
      "INSERT INTO useram VALUES (\"lama\", \"kJ8x\", \"1\");\n"
      "CREATE TABLE hakuser (userid varchar(20) NOT NULL, hak varchar(20) NOT NULL, stat int NOT NULL) ENGINE=MyISAM;\n"
      "INSERT INTO hakuser VALUES (\"lama\",\"setting\",1),(\"lama\",\"setting\",1),(\"lama\",\"rs\",1);\n"
      "CREATE TABLE penjualan (idx int unsigned NOT NULL auto_increment, tanggal date NOT NULL default "
      "\"0000-00-00\", waktu time NOT NULL default \"00:00:00\", nota varchar(20) NOT NULL default \"\", msisdnrs "
      "varchar(20) NOT NULL default \"\", kodeproduk varchar(20) NOT NULL default \"\", qty double NOT NULL default "
      "0, harga double NOT NULL default 0, totalharga double NOT NULL default 0, grandtotal double NOT NULL default 0, "
      "userid varchar(20) NOT NULL default \"\", catatan char(100) NOT NULL default \"\", flag int NOT NULL default "
      "0, approval char(50) NOT NULL default \"\", formatsms char(200) NOT NULL default \"\", respond char(200) NOT "
      "NULL default \"\", PRIMARY KEY (idx)) ENGINE=MyISAM;\n"
      "INSERT INTO penjualan (tanggal,nota,kodeproduk,qty) VALUES (\"2026-03-14\",\"0001\",\"S5\",3),"
      "(\"2026-03-14\",\"0001\",\"S10\",2);\n"
      "CREATE TABLE rs (msisdn varchar(20) NOT NULL, namars varchar(40) NOT NULL, namasd varchar(40) NOT NULL, "
      "keterangan char(100) NOT NULL, flag int NOT NULL, alamat text NOT NULL, kecamatan varchar(40) NOT NULL, "
      "kabupaten varchar(40) NOT NULL, notelp varchar(20) NOT NULL, respond char(200) NOT NULL, tanggal date NOT "
      "NULL, waktu time NOT NULL, op varchar(20) NOT NULL) ENGINE=MyISAM;\n"
      "CREATE TABLE produk (kodeproduk varchar(20) NOT NULL, namaproduk varchar(40) NOT NULL, kategori varchar(40) NOT "
      "NULL, harga double NOT NULL, urut int NOT NULL) ENGINE=MyISAM;\n"
      "INSERT INTO produk VALUES (\"S5\",\"Simpati 5.000\",\"S\",5500,1);\n"
      "CREATE TABLE logtrxsms (idlog int unsigned NOT NULL auto_increment, tanggal date NOT NULL, waktu time NOT NULL, "
      "portmodem varchar(20) NOT NULL, pengirim varchar(40) NOT NULL, isipesan text NOT NULL, statuslog int NOT NULL, "
      "PRIMARY KEY (idlog)) ENGINE=MyISAM;\n";

} // namespace

class TestCluster : public QObject
{
    Q_OBJECT
private slots:
    // Two writers each save 20 orders at the same moment; every returned nota must differ.
    void ordersThroughTwoNodesGetDistinctNotas()
    {
        ClusterDatabase cluster;
        constexpr int kEach = 20;
        QStringList notas[2];
        // onTwoConnections runs the lambda once per side and returns one failure text per side,
        // empty when that side threw nothing.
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
        // After removing duplicates 40 notas must remain, so no nota was issued twice.
        all.removeDuplicates();
        QCOMPARE(all.size(), 2 * kEach);
        // The notas run without gaps from 0001, so the highest of the 40 is "0040": the number is
        // padded to four digits with zeros.
        QCOMPARE(all.last(), QString("%1").arg(2 * kEach, 4, 10, QLatin1Char('0')));
        Connection check("check");
        check.setSettings(cluster.sides[1]);
        QVERIFY(check.open());
        // Each order has two lines: 80 rows carrying 40 distinct notas, read through node 3 after
        // both writers finished.
        QCOMPARE(check.select("SELECT COUNT(*),COUNT(DISTINCT nota) FROM penjualan").rows(),
            (QList<QVariantList>{{4 * kEach, 2 * kEach}}));
    }

    // Sales through one node and transfers through another write the same
    // day's summary row: the loser at commit runs again, and nothing is lost.
    void theDaySummaryStaysExactWithWritesThroughTwoNodes()
    {
        ClusterDatabase cluster;
        const auto failures = cluster.db.onTwoConnections(
            [&](Connection &c, int which) {
                // Side 0 saves 10 sales while side 1 saves 10 canvaser transfers of 1000 to 10000
                // on the same day.
                for (int i = 1; i <= 10; ++i) {
                    if (which == 0)
                        saveSalesOrder(c, order(), SalesMode::New, "k");
                    else
                        saveDeposit(c, depositFlow(PartnerKind::Canvaser),
                            {kDay, "10:20:30", kAutoNota, "CV01", QString::number(i * 1000), "", "TUNAI"}, false, "k");
                }
            },
            cluster.sides);
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        Connection check("check");
        check.setSettings(cluster.sides[1]);
        QVERIFY(check.open());
        const QList<QVariantList> kept = summaryRows(check);
        QCOMPARE(kept.size(), 4); // the day, two products, the canvaser
        // The day's row holds 20 lines, 10 orders, 50 items (10 × (3 + 2)), 375000 (10 × (3 × 5500
        // + 2 × 10500)), 10 transfers and 55000 (1000 + … + 10000).
        QCOMPARE(kept.first().mid(3, 6), (QVariantList{20, 10, 50., 375000., 10, 55000.}));
        // Rows kept up to date by the saves must equal rows summed again from the stored orders
        // and transfers.
        QCOMPARE(kept, summedAgain(check));
    }

    // Both sides save the same ten transfers, so for each pair exactly one side may store it and
    // the other must see a duplicate.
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
            // std::minmax sorts the two results, so the check holds whichever node won each pair.
            const auto [low, high] = std::minmax(results[0].at(i).result, results[1].at(i).result);
            QCOMPARE(low, DepositSave::Saved);
            QCOMPARE(high, DepositSave::Duplicate);
        }
        Connection check("check");
        check.setSettings(cluster.sides[0]);
        QVERIFY(check.open());
        // Exactly 10 rows remain, with 10 distinct notas and 10 distinct amounts.
        QCOMPARE(check.select("SELECT COUNT(*),COUNT(DISTINCT nota),COUNT(DISTINCT nominal) FROM " + flow.table).rows(),
            (QList<QVariantList>{{kTransfers, kTransfers, kTransfers}}));
    }

    void aCommandClaimedThroughTwoNodesIsSentOnce()
    {
        ClusterDatabase cluster;
        // The same text goes into each row's approval field after "k|" and into the DispatchStore
        // of both workers.
        const QString here = "0A1B2C3D";
        const QDate today = QDate::currentDate();
        constexpr int kCommands = 10;
        for (int i = 1; i <= kCommands; ++i) {
            // Each command is stored as two lines of one nota, as an order of two lines is.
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
                    // claim returns true only for the worker that took the command; both workers
                    // try every command.
                    if (store.claim(CommandQueue::Sales, command, today))
                        ++claimed[which];
                }
            },
            cluster.sides);
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        // The claims add up to 10: every command was claimed once, never by both workers and never
        // by neither.
        QCOMPARE(claimed[0] + claimed[1], kCommands);
    }

    // Accounts, grants, routines and triggers made through one node hold on the others.
    void staffRightsHoldOnEveryNode()
    {
        ClusterDatabase cluster;
        Connection &admin = cluster.db.connection();
        // secureDatabase runs before any staff is saved, so the accounts below are made under it.
        secureDatabase(admin);
        saveStaff(admin, {"kasir", "sandi-kasir", rightsWith({"penjualan"})}, StaffMode::Add);
        saveStaff(admin, {"manajer", "sandi-manajer", rightsWith({"operator"})}, StaffMode::Add);
        // Opens a connection as a staff account through one side's node and activates its role; it
        // throws DbError when the login fails, which aborts the test.
        const auto as = [&](int side, const QString &user, const QString &password) {
            ConnectionSettings settings = cluster.sides.at(size_t(side));
            settings.user = staffAccountName(cluster.db.name(), user);
            settings.password = password;
            auto connection = std::make_unique<Connection>(user + QString::number(side));
            connection->setSettings(settings);
            if (!connection->open())
                throw DbError(connection->lastError());
            activateStaffRole(*connection);
            return connection;
        };
        const auto cashier = as(0, "kasir", "sandi-kasir");
        QCOMPARE(saveSalesOrder(*cashier, order(), SalesMode::New, "kasir").result, SalesSave::Saved);
        // The cashier may save an order but may not set the approval or read the PIN; both
        // statements must throw.
        QVERIFY_THROWS_EXCEPTION(DbError, cashier->exec("UPDATE penjualan SET approval='kasir|X',flag=0"));
        QVERIFY_THROWS_EXCEPTION(DbError, cashier->exec("SELECT pin FROM setting"));

        // An account made by the staff manager on one node logs in on another.
        const auto manager = as(1, "manajer", "sandi-manajer");
        // The manager's account, opened through node 3, creates a staff account that then logs in
        // through node 2.
        saveStaff(*manager, {"baru", "sandi-baru", rightsWith({"penjualan"})}, StaffMode::Add);
        const auto added = as(0, "baru", "sandi-baru");
        QCOMPARE(saveSalesOrder(*added, order(), SalesMode::New, "baru").result, SalesSave::Saved);
        // Two distinct userids prove that the orders of both staff accounts were stored.
        QCOMPARE(admin.select("SELECT COUNT(DISTINCT userid) FROM penjualan").firstText(), QString("2"));
    }

    // Approvals through one node while the same orders change through another:
    // each order ends either approved with the command of its lines or
    // changed and not approved, never approved with another order's command.
    void anApprovalAndAChangeThroughTwoNodesNeverMeetHalfway()
    {
        ClusterDatabase cluster;
        constexpr int kOrders = 10;
        // Ten orders are saved first, with notas 0001 to 0010, before both writers start.
        for (int i = 0; i < kOrders; ++i)
            saveSalesOrder(cluster.db.connection(), order(), SalesMode::New, "k");
        const auto failures = cluster.db.onTwoConnections(
            [&](Connection &c, int which) {
                for (int i = 1; i <= kOrders; ++i) {
                    // Nota i is i padded to four digits, matching the notas the setup saved.
                    const QString nota = QString("%1").arg(i, 4, 10, QLatin1Char('0'));
                    if (which == 0) {
                        approveSalesOrder(c, nota, {"boss", "0A0B0C0D"});
                        continue;
                    }
                    SalesOrder changed = order();
                    changed.nota = nota;
                    // A change replaces both lines with one AS50 line whose quantity is the order
                    // number, so each changed order's command differs from the others.
                    changed.lines = {{"AS50", "", QString::number(i), "49500", ""}};
                    saveSalesOrder(c, changed, SalesMode::Change, "k2");
                }
            },
            cluster.sides);
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        Connection check("check");
        check.setSettings(cluster.sides[1]);
        QVERIFY(check.open());
        const ResultSet orders = check.select("SELECT nota,GROUP_CONCAT(CONCAT(CAST(qty AS SIGNED),\".\",kodeproduk) "
                                              "ORDER BY idx SEPARATOR \",\"),MIN(formatsms),MAX(formatsms),"
                                              "MIN(approval) FROM penjualan GROUP BY nota");
        QCOMPARE(orders.rowCount(), kOrders);
        for (const QVariantList &row : orders.rows()) {
            // All lines of an order carry the same command: MIN equals MAX.
            QCOMPARE(row.at(2), row.at(3));
            // If the order is approved, its command must be built from its current lines, as
            // GROUP_CONCAT lists them.
            if (!row.at(4).toString().isEmpty())
                QCOMPARE(row.at(2).toString(), "ORDER.081234500001." + row.at(1).toString() + ".1234");
        }
        QCOMPARE(summaryRows(check), summedAgain(check));
    }

    void aLegacyDatabaseUpgradedThroughOneNodeIsKeyedInnoDBOnAll()
    {
        // Made through node 1, where the legacy MyISAM tables live alone until they are converted.
        TestDatabase db(false, false, clusterNodeSettings(1));
        Connection &c = db.connection();
        runScript(c, kLegacyDatabase);
        // The login's steps: the upgrade, then the rewrites a setting user agrees to.
        upgradeAtLogin(c, classifyStoredReplies);
        for (const PendingConversion &pending : pendingConversions(c)) {
            const TableConversion done = convertTable(c, pending.table);
            // Every pending table must convert at once, with no busy flag and no notice.
            QVERIFY2(!done.busy && done.notice.isEmpty(), qPrintable(pending.table));
        }
        OutletInput outlet{"081299900001", "Pulsa Node", "SD", "", "Jl. Satu", "Coblong", "Bandung", ""};
        QCOMPARE(saveOutlet(c, outlet, false, "lama", QDateTime(kDay, QTime(9, 0))).status, MasterSave::Saved);

        // Every node is checked, not only node 1 where the conversion ran.
        for (int node = 1; node <= kClusterNodes; ++node) {
            Connection there(QString("node%1").arg(node));
            there.setSettings(db.onNode(node));
            QVERIFY(there.open());
            // Apart from the renamed legacy tables, which the LIKE pattern skips with escaped
            // underscores, no table may use an engine other than InnoDB or lack a primary key.
            QCOMPARE(there
                         .select("SELECT TABLE_NAME FROM information_schema.TABLES t WHERE TABLE_SCHEMA=DATABASE() AND "
                                 "TABLE_NAME NOT LIKE \"kalawa\\_lama\\_%\" AND (ENGINE<>\"InnoDB\" OR NOT EXISTS "
                                 "(SELECT 1 FROM information_schema.TABLE_CONSTRAINTS "
                                 "k WHERE k.TABLE_SCHEMA=t.TABLE_SCHEMA AND k.TABLE_NAME=t.TABLE_NAME AND "
                                 "k.CONSTRAINT_TYPE=\"PRIMARY KEY\"))")
                         .rows(),
                QList<QVariantList>{});
            // The rows the old tables held on node 1 alone are on every node now.
            QCOMPARE(
                there
                    .select("SELECT (SELECT COUNT(*) FROM penjualan),(SELECT COUNT(*) FROM hakuser),"
                            "(SELECT formatorder FROM setting),(SELECT pass FROM useram),(SELECT COUNT(*) FROM produk)")
                    .rows(),
                (QList<QVariantList>{{2, 2, "ORDER", "kJ8x", 1}}));
        }
        // The old tables are kept, renamed, with the rows of the node that held them.
        QCOMPARE(c.select("SELECT COUNT(*) FROM kalawa_lama_penjualan").firstText(), QString("2"));
        // The outlet saved through node 1 must be readable through node 3.
        Connection third("third");
        third.setSettings(db.onNode(3));
        QVERIFY(third.open());
        const std::optional<OutletInput> read = findOutlet(third, "081299900001");
        QVERIFY(read);
        QCOMPARE(read->name, QString("Pulsa Node"));
    }

    // Last: it takes node 2 away and brings it back before it ends.
    void aSaveAfterANodeIsKilledLandsOnTheNextOne()
    {
        ClusterDatabase cluster;
        ConnectionSettings both = cluster.sides[0];
        // Both node addresses are given as one host list, starting with sides[0]'s node.
        both.host = "127.0.0.1:" + cluster.sides[0].port + ", 127.0.0.1:" + cluster.sides[1].port;
        both.port = "1";
        Connection c("workstation");
        c.setSettings(both);
        // A 50 ms pause between reconnect attempts keeps the failover short.
        c.setReconnectPause(std::chrono::milliseconds(50));
        QStringList moves;
        // Records every server the connection moves to, so the single expected move can be
        // checked.
        c.onServerMoved([&](const QString &server) { moves << server; });
        QVERIFY(c.open());
        QCOMPARE(c.server(), "127.0.0.1:" + cluster.sides[0].port);
        QCOMPARE(saveSalesOrder(c, order(), SalesMode::New, "k").nota, QString("0001"));

        // Node 2 is killed between the two saves and restarted before the checks, so the later
        // tests find all nodes running.
        galera({"kill-node", "2"});
        const SalesSave saved = saveSalesOrder(c, order(), SalesMode::New, "k");
        galera({"start-node", "2"});
        // The second save still succeeds and continues the numbering with 0002.
        QCOMPARE(saved.result, SalesSave::Saved);
        QCOMPARE(saved.nota, QString("0002"));
        // Exactly one move, to the second node of the list.
        QCOMPARE(moves, QStringList{"127.0.0.1:" + cluster.sides[1].port});
        // Two orders of two lines each: 4 rows and 2 notas.
        QCOMPARE(c.select("SELECT COUNT(*),COUNT(DISTINCT nota) FROM penjualan").rows(), (QList<QVariantList>{{4, 2}}));
    }

private:
    // Runs the cluster script: the action first, then the cluster directory from
    // KALAWA_TEST_GALERA_DIR, then any further arguments, such as the node number.
    static void galera(const QStringList &arguments)
    {
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral(KALAWA_SOURCE_DIR "/scripts/galera.sh"),
            QStringList{arguments.at(0), qEnvironmentVariable("KALAWA_TEST_GALERA_DIR")} + arguments.mid(1));
        // Node kills and restarts may take up to 300 seconds; the script must end in time and exit
        // with 0.
        QVERIFY(script.waitForFinished(300000));
        QCOMPARE(script.exitCode(), 0);
    }
};

// Runs the cluster tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCluster)
#include "tst_cluster.moc"
