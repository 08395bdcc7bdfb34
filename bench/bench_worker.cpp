// The dispatch worker against the GSM modem simulator and a MariaDB server of
// its own: its time per order beyond the modem's answers (the simulator answers
// at once), and the delay from a reply stored in the modem to its row updated.
// Usage: bench_worker [rounds]

#include "db/sql.h"
#include "modem/dispatchworker.h"
#include "modem/modemport.h"
#include "modem/workercontrol.h"
#include "modemsimulator.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace kalawa;
using namespace kalawa::test;

namespace {

const QString kHere = QStringLiteral("0A1B2C3D");

double now()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

void approve(Connection &c, const QString &nota)
{
    c.exec("INSERT INTO penjualan (nota, tanggal, approval, flag, formatsms) VALUES (" + sql::text(nota) + ","
        + sql::date(QDate::currentDate()) + "," + sql::text("spv|" + kHere) + ",0,\"ORDER.0812.10.S5.1234\")");
}

// Waits until the nota's row is no longer pending or in flight; the moment it changed.
double doneAt(Connection &c, const QString &nota)
{
    for (;;) {
        if (c.select("SELECT flag FROM penjualan WHERE nota=" + sql::text(nota)).firstText() == QLatin1String("1"))
            return now();
        QThread::msleep(2);
    }
}

void report(const char *what, QList<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%s: min %.1f ms, median %.1f ms, max %.1f ms over %lld\n", what, values.first(),
        values.at(values.size() / 2), values.last(), static_cast<long long>(values.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 4;
    QTemporaryDir data;
    qputenv("KALAWA_DATA_DIR", data.path().toLocal8Bit());
    PrivateServer server;
    if (!server.isValid())
        return std::fputs("cannot start MariaDB\n", stderr), 1;
    Connection c(QStringLiteral("bench"));
    c.setSettings(server.settings());
    c.open();
    ModemSimulator sim;
    ModemPort modem;
    if (!modem.open({sim.device(), "115200", "2"}))
        return std::fputs("cannot open the simulator\n", stderr), 1;
    WorkerControl control;
    control.setFields({QStringLiteral("WAVECOM"), QStringLiteral("3"), QString()});
    DispatchWorker worker(modem, control, server.settings(), kHere);
    worker.start();

    // Five orders per cycle (the queue's limit), each answered at once.
    sim.control(QStringLiteral("autoreply {\"sender\": \"+6281100000\", \"text\": \"ok\", \"delay\": 0}"));
    QList<double> perOrder;
    for (int round = 0; round < rounds; ++round) {
        const int before = int(sim.log(QStringLiteral("sms")).size());
        for (int i = 0; i < 5; ++i)
            approve(c, QStringLiteral("R%1-%2").arg(round).arg(i));
        sim.waitForLog(QStringLiteral("sms"), before + 1, 30000);
        const double first = sim.log(QStringLiteral("sms")).at(before).value("t").toDouble();
        const double last = doneAt(c, QStringLiteral("R%1-4").arg(round));
        // Whole seconds of the modem's own answering are not there: the simulator answers at once.
        perOrder << (last - first) * 1000.0 / 5;
    }
    report("worker time per order, simulator answering at once", perOrder);

    // A reply that arrives while the order waits: stored in the modem -> row updated.
    sim.control(QStringLiteral("autoreply off"));
    QList<double> delays;
    for (int round = 0; round < rounds * 2; ++round) {
        const QString nota = QStringLiteral("D%1").arg(round);
        sim.control(QStringLiteral("reply {\"sender\": \"+6281100000\", \"text\": \"ok\", \"delay\": 1.3}"));
        const int stored = int(sim.log(QStringLiteral("stored")).size());
        approve(c, nota);
        const double updated = doneAt(c, nota);
        sim.waitForLog(QStringLiteral("stored"), stored + 1, 10000);
        delays << (updated - sim.log(QStringLiteral("stored")).at(stored).value("t").toDouble()) * 1000.0;
    }
    report("reply stored in the modem to its row updated", delays);

    control.requestStop();
    worker.wait();
    return 0;
}
