// Sales orders on a Galera cluster beside one server.
//
// bench_cluster DIR [lines]
//   DIR holds a running cluster (scripts/galera.sh start DIR). Times the orders
//   saved per second by 2 and by 4 connections spread over its three nodes,
//   against as many connections on one server of its own, with the rejected
//   transactions that ran again per 100 saves; the same with 4 connections of
//   which two save sales and two deposit transfers (they share no nota, only
//   the day); then fills `penjualan` with
//   lines order lines (default 1,000,000) through node 1 and times the
//   "Penjualan" tab's one-day search on node 3.

#include "benchorders.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "orders/deposits.h"
#include "orders/sales.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace kalawa;
using namespace kalawa::test;
using namespace kalawa::bench;

namespace {

constexpr int kSavesEach = 100;

// A fresh database with the demo data on the first server, the same user on all.
ConnectionSettings freshDatabase(ConnectionSettings settings)
{
    settings.database = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    Connection admin(QStringLiteral("bench-admin"));
    ConnectionSettings server = settings;
    server.database.clear();
    admin.setSettings(server);
    if (!admin.open())
        qFatal("cannot connect: %s", qPrintable(admin.lastError()));
    admin.exec("CREATE DATABASE " + settings.database);
    Connection c(QStringLiteral("bench-install"));
    c.setSettings(settings);
    if (!c.open())
        qFatal("cannot connect: %s", qPrintable(c.lastError()));
    installSchema(c, true);
    return settings;
}

struct Rate
{
    double perSecond = 0;
    double retriesPer100 = 0;
    bool distinct = false;
    int refused = 0;
};

// Each of the connections saves kSavesEach orders at the same time; with
// transfers, every second connection saves deposit transfers instead.
Rate saveAtOnce(const QList<ConnectionSettings> &connections, bool transfers = false)
{
    std::vector<QStringList> notas(static_cast<size_t>(connections.size()));
    std::atomic<int> retries{0};
    std::atomic<int> refused{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < connections.size(); ++i) {
        threads.emplace_back([&, i] {
            Connection own(QStringLiteral("saver%1").arg(i));
            own.setSettings(connections.at(i));
            if (!own.open())
                qFatal("cannot connect: %s", qPrintable(own.lastError()));
            for (int n = 0; n < kSavesEach; ++n) {
                try {
                    if (transfers && i % 2) {
                        // Amounts of their own: no transfer repeats another of the day.
                        const DepositTransfer transfer{QDate::currentDate(), QStringLiteral("10:00:00"), kAutoNota,
                            QStringLiteral("CV01"), QString::number(1000 + i * 100000 + n), {},
                            QStringLiteral("TUNAI")};
                        notas[static_cast<size_t>(i)] << "T"
                                + saveDeposit(own, depositFlow(PartnerKind::Canvaser), transfer, false, "bench").nota;
                    } else {
                        notas[static_cast<size_t>(i)]
                            << saveSalesOrder(own, threeLines(), SalesMode::New, "bench").nota;
                    }
                } catch (const DbError &) {
                    ++refused; // rejected kTransactionAttempts times in a row
                }
            }
            retries += own.transactionRetries();
        });
    }
    for (std::thread &t : threads)
        t.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    QStringList all;
    for (const QStringList &each : notas)
        all += each;
    const double stored = static_cast<double>(all.size());
    all.removeDuplicates();
    return {stored / seconds, 100.0 * retries / (stored + refused), static_cast<double>(all.size()) == stored, refused};
}

QString rootSql(const QString &dir, const QString &statement)
{
    QProcess mariadb;
    mariadb.start(QStringLiteral("mariadb"),
        {"--no-defaults", "--socket=" + dir + "/node1/mysqld.sock", "-uroot", "-N", "-e", statement});
    if (!mariadb.waitForFinished() || mariadb.exitCode() != 0)
        qFatal("mariadb: %s", mariadb.readAllStandardError().constData());
    return QString::fromUtf8(mariadb.readAllStandardOutput()).trimmed();
}

void fill(Connection &c, int lines)
{
    createSequence(c, lines);
    // In slices: one write set of a million rows would hold up the whole cluster.
    for (int start = 0; start < lines; start += 50000) {
        c.exec(QStringLiteral(
            "INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,"
            "grandtotal,userid,flag,carabayar,statusbayar) SELECT CURDATE() - INTERVAL ((seq DIV 3) MOD 365) DAY, "
            "SEC_TO_TIME((seq * 7919) MOD 86400), LPAD(seq DIV 3 + 1, 6, \"0\"), "
            "CONCAT(\"0812\", LPAD(seq MOD 5000, 8, \"0\")), ELT(seq MOD 3 + 1, \"S5\", \"S10\", \"S20\"), "
            "1 + seq MOD 5, 5500, 5500 * (1 + seq MOD 5), CONCAT(\"CV0\", seq MOD 2 + 1), 50000, \"bench\", 1, "
            "\"TUNAI\", \"LUNAS|bench\" FROM seq WHERE seq >= %1 AND seq < %2")
                   .arg(start)
                   .arg(start + 50000));
    }
    c.exec(QStringLiteral("DROP TEMPORARY TABLE seq"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (app.arguments().size() < 2)
        return std::fputs("usage: bench_cluster DIR [lines]\n", stderr), 2;
    const QString dir = app.arguments().at(1);
    const int lines = std::max(3, app.arguments().value(2, QStringLiteral("1000000")).toInt());

    // The nodes' root answers on their sockets only: a user of its own for TCP.
    const QString password = QUuid::createUuid().toString(QUuid::Id128);
    rootSql(dir,
        "CREATE USER IF NOT EXISTS 'bench'@'127.0.0.1' IDENTIFIED BY '" + password
            + "'; ALTER USER 'bench'@'127.0.0.1' IDENTIFIED BY '" + password
            + "'; GRANT ALL ON *.* TO 'bench'@'127.0.0.1';");
    QStringList ports;
    QFile portsFile(dir + "/ports");
    if (!portsFile.open(QIODevice::ReadOnly))
        return std::fputs("no ports file in DIR\n", stderr), 1;
    for (const QByteArray &line : portsFile.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            ports << QString::fromLatin1(line.split(' ').first());
    }
    ConnectionSettings node{QStringLiteral("127.0.0.1"), ports.value(0), QStringLiteral("bench"), password, {}};
    const ConnectionSettings onCluster = freshDatabase(node);

    PrivateServer single;
    if (!single.isValid())
        return std::fputs("cannot start MariaDB\n", stderr), 1;

    for (const auto &[connections, transfers] : {std::pair{2, false}, std::pair{4, false}, std::pair{4, true}}) {
        QList<ConnectionSettings> spread;
        QList<ConnectionSettings> alone;
        for (int i = 0; i < connections; ++i) {
            ConnectionSettings s = onCluster;
            s.port = ports.value(i % ports.size());
            spread << s;
            alone << single.settings();
        }
        const Rate cluster = saveAtOnce(spread, transfers);
        const Rate server = saveAtOnce(alone, transfers);
        std::printf("%d connections x %d saves%s: cluster %.1f saves/s (%.1f retries per 100 saves, %d refused, "
                    "notas %s), one server %.1f saves/s (%.1f retries per 100, notas %s); cluster/server %.2f\n",
            connections, kSavesEach, transfers ? ", half of them transfers" : "", cluster.perSecond,
            cluster.retriesPer100, cluster.refused, cluster.distinct ? "distinct" : "SHARED", server.perSecond,
            server.retriesPer100, server.distinct ? "distinct" : "SHARED", cluster.perSecond / server.perSecond);
    }

    Connection first(QStringLiteral("bench-node1"));
    first.setSettings(onCluster);
    if (!first.open())
        return std::fputs("cannot connect\n", stderr), 1;
    QElapsedTimer timer;
    timer.start();
    fill(first, lines);
    std::printf("%d order lines stored through node 1 in %.1f s\n", lines, timer.elapsed() / 1000.0);
    ConnectionSettings third = onCluster;
    third.port = ports.value(2);
    Connection c(QStringLiteral("bench-node3"));
    c.setSettings(third);
    if (!c.open())
        return std::fputs("cannot connect\n", stderr), 1;
    const auto [search, rows] = oneDaySearch(c, QDate::currentDate().addDays(-180));
    std::printf("one-day search on node 3, totals and list (%d rows): median %.1f ms\n", rows, search);
    first.exec("DROP DATABASE " + onCluster.database);
    return 0;
}
