// Several gateways, each on a GSM modem of its own, sending one queue of
// approved orders: commands per minute of 1 to 4 gateways beside one, in the
// same run, each modem (the simulator) answering every command after 1.5 s as
// the credit service would. Timed from the queue full and the gateways started
// to the last order stored with its reply, with the worker's own pauses and
// reply wait. A MariaDB server of its own holds the queue.
// Usage: bench_modems [orders per gateway]

#include "db/sql.h"
#include "modem/dispatchworker.h"
#include "modem/modemport.h"
#include "modem/workercontrol.h"
#include "modemsimulator.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kalawa;
using namespace kalawa::test;

namespace {

const QString kHere = QStringLiteral("0A1B2C3D");
constexpr int kMostGateways = 4;

// One kalawa-gateway: its modem, its port and its worker.
struct Gateway
{
    explicit Gateway(const ConnectionSettings &database)
        : sim({QStringLiteral("--autoreply"), QStringLiteral("Transaksi berhasil"), QStringLiteral("--reply-delay"),
            QStringLiteral("1.5")})
    {
        open = modem.open({sim.device(), QStringLiteral("115200"), QStringLiteral("2")});
        control.setFields({QStringLiteral("WAVECOM"), QStringLiteral("3"), QString()});
        worker = std::make_unique<DispatchWorker>(modem, control, database, kHere);
    }
    ModemSimulator sim;
    ModemPort modem;
    WorkerControl control;
    std::unique_ptr<DispatchWorker> worker;
    bool open = false;
};

int count(Connection &c, const QString &statement)
{
    return c.select(statement).firstText().toInt();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int perGateway = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QTemporaryDir data;
    qputenv("KALAWA_DATA_DIR", data.path().toLocal8Bit());
    PrivateServer server;
    Connection c(QStringLiteral("bench"));
    if (!server.open(c))
        return std::fputs("cannot start MariaDB\n", stderr), 1;

    std::printf("%d orders per gateway, every command answered after 1.5 s\n", perGateway);
    double single = 0;
    for (int n = 1; n <= kMostGateways; ++n) {
        c.exec(QStringLiteral("DELETE FROM penjualan"));
        const int orders = n * perGateway;
        for (int i = 0; i < orders; ++i) {
            c.exec("INSERT INTO penjualan (nota, tanggal, approval, flag, formatsms) VALUES ("
                + sql::text(QStringLiteral("B%1-%2").arg(n).arg(i)) + "," + sql::date(QDate::currentDate()) + ","
                + sql::text("spv|" + kHere) + ",0," + sql::text(QStringLiteral("ORDER.0812%1.10.S5.1234").arg(i))
                + ")");
        }
        std::vector<std::unique_ptr<Gateway>> gateways;
        for (int g = 0; g < n; ++g) {
            gateways.push_back(std::make_unique<Gateway>(server.settings()));
            if (!gateways.back()->open)
                return std::fputs("cannot open a simulator\n", stderr), 1;
        }

        QElapsedTimer timer;
        timer.start();
        for (const auto &gateway : gateways)
            gateway->worker->start();
        while (count(c, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE flag=1")) < orders)
            QThread::msleep(20);
        const double seconds = timer.nsecsElapsed() / 1e9;
        for (const auto &gateway : gateways)
            gateway->control.requestStop();
        QSet<QString> sent;
        qsizetype messages = 0;
        for (const auto &gateway : gateways) {
            gateway->worker->wait();
            for (const QJsonObject &sms : gateway->sim.log(QStringLiteral("sms"))) {
                sent << sms.value(QStringLiteral("text")).toString();
                ++messages;
            }
        }

        const double perMinute = orders * 60.0 / seconds;
        if (n == 1)
            single = perMinute;
        std::printf("%d gateway(s): %d commands in %.1f s, %.1f per minute, %.2f x one (goal %.1f x)%s\n", n, orders,
            seconds, perMinute, perMinute / single, 0.9 * n,
            messages == orders && sent.size() == orders ? "" : ", SOME SENT TWICE");
        std::fflush(stdout);
    }
    return 0;
}
