// kalawa-gateway: the dispatch worker without a display, for the workstation
// that has the modem. Reads init.ini where the program finds it (beside it, or
// /etc/kalawa/init.ini once installed; or --ini FILE), takes
// the port, speed, handshake and modem type from the shop settings unless an
// option gives them, and writes one line per command sent and reply received.
//
//   kalawa-gateway [--ini FILE] [--port P] [--baud B] [--handshake H] [--type T] [--once]
//
// SIGTERM or SIGINT stops it once the command in hand is finished.

#include "base/connectionfile.h"
#include "base/helpers.h"
#include "base/workstation.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "modem/commandlog.h"
#include "modem/dispatchworker.h"
#include "modem/modemport.h"
#include "modem/modemsettings.h"
#include "modem/workercontrol.h"
#include "shop/commands.h"
#include "shop/shopsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace kalawa;

namespace {

// Only the signal handler writes this. A volatile sig_atomic_t is what a handler may write; the
// main thread polls it instead of acting inside the handler.
volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int)
{
    g_stopSignal = 1;
}

void say(const QString &line)
{
    // Each line carries the wall-clock time and is folded onto one line. It is flushed at once, so
    // a pipe or log reader sees it without waiting for the buffer to fill.
    std::printf(
        "%s %s\n", qPrintable(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))), qPrintable(oneLine(line)));
    std::fflush(stdout);
}

int fail(const QString &text)
{
    std::fprintf(stderr, "kalawa-gateway: %s\n", qPrintable(text));
    // Returns the exit status, so main can write return fail(...).
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KALAWA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sends Kalawa's approved commands through the modem."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Without --ini, the connection file is looked up from the directory holding the program.
    const QCommandLineOption iniOption(QStringLiteral("ini"), QStringLiteral("Connection file."),
        QStringLiteral("file"), connectionFileLocation(QCoreApplication::applicationDirPath()));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port number or device path."), QStringLiteral("port"));
    const QCommandLineOption baudOption(
        QStringLiteral("baud"), QStringLiteral("Speed (115200 or 9600)."), QStringLiteral("baud"));
    const QCommandLineOption handshakeOption(
        QStringLiteral("handshake"), QStringLiteral("Flow control: 2, 1 or 0."), QStringLiteral("code"));
    const QCommandLineOption typeOption(
        QStringLiteral("type"), QStringLiteral("Modem type, e.g. WAVECOM."), QStringLiteral("type"));
    const QCommandLineOption onceOption(QStringLiteral("once"), QStringLiteral("Run one cycle and exit."));
    parser.addOptions({iniOption, portOption, baudOption, handshakeOption, typeOption, onceOption});
    parser.process(app);

    ConnectionSettings database;
    // A file that can't be read, or that names no server host, ends the program before the modem
    // is touched.
    if (!readConnectionFile(readTextFile(parser.value(iniOption)), database) || database.host.isEmpty())
        return fail(QStringLiteral("no server address in ") + parser.value(iniOption));
    database = modemConnectionSettings(parser.value(iniOption), database);

    ModemConfig config;
    QStringList pins;
    {
        // This connection exists only inside the block and is destroyed at its end, before the
        // modem is opened. The worker is given the settings, not this connection.
        Connection connection(QStringLiteral("gateway-setup"));
        connection.setSettings(database);
        if (!connection.open())
            return fail(QStringLiteral("database: ") + connection.lastError());
        try {
            config = loadModemConfig(connection);
            const ShopSettings shop = loadShopSettings(connection);
            // The PINs are kept so that every logged command and reply can have them masked.
            pins = shop.pins();
        } catch (const DbError &error) {
            return fail(QStringLiteral("database: ") + error.text());
        }
    }
    // An option given on the command line wins over the stored value. For example, --baud 9600
    // replaces config.baudrate whatever the shop settings hold.
    const auto option = [&](const QCommandLineOption &o, const QString &stored) {
        return parser.isSet(o) ? parser.value(o) : stored;
    };
    const PortSettings port{option(portOption, config.comport), option(baudOption, config.baudrate),
        option(handshakeOption, config.handshake)};
    const QString modemType = option(typeOption, config.tipemodem);

    ModemPort modem;
    QString error;
    if (!modem.open(port, &error))
        return fail(QStringLiteral("Error Access com ") + port.port + QStringLiteral(": ") + error);
    say(QStringLiteral("modem %1 (%2) on %3").arg(modemType, port.port, portDevice(port.port)));

    WorkerControl control;
    control.setFields({modemType, port.port, QString()});
    DispatchWorker worker(modem, control, database, workstationId());
    // With --once the worker runs a single cycle. Its finished signal then stops the event loop
    // below.
    worker.setSingleCycle(parser.isSet(onceOption));
    QObject::connect(
        &worker, &DispatchWorker::commandSent, [&pins](const QString &to, const QString &command, bool ok) {
            say(QStringLiteral("KIRIM %1 %2 %3")
                    .arg(to, maskPins(command, pins), ok ? QStringLiteral("OK") : QStringLiteral("GAGAL")));
        });
    // A service that echoes the command shows the PIN in its reply.
    QObject::connect(&worker, &DispatchWorker::replyReceived, [&pins](const QString &sender, const QString &text) {
        say(QStringLiteral("TERIMA %1 %2").arg(sender, maskPinsInText(text, pins)));
    });
    QObject::connect(&worker, &DispatchWorker::chipBalanceRead, [](const QString &note, bool) { say(note); });
    QObject::connect(&worker, &DispatchWorker::databaseUnreachable,
        [](const QString &text) { say(QStringLiteral("DATABASE TIDAK TERHUBUNG ") + text); });
    QObject::connect(&worker, &DispatchWorker::databaseReachable, [] { say(QStringLiteral("DATABASE TERHUBUNG")); });
    // When the worker thread's run ends, the event loop quits and main goes on to wait for the
    // thread.
    QObject::connect(&worker, &QThread::finished, &app, &QCoreApplication::quit);

    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    QTimer stopWatch;
    // The handler cannot call into Qt, so this timer checks the flag every 100 ms on the main
    // thread and asks the worker to stop. The worker then finishes the command in hand.
    QObject::connect(&stopWatch, &QTimer::timeout, [&control] {
        if (g_stopSignal)
            control.requestStop();
    });
    stopWatch.start(100);

    worker.start();
    app.exec();
    worker.wait();
    // The exit status is 0 only when the worker's last cycle succeeded, so a --once run reports
    // its result to whatever started it.
    return worker.lastCycleSucceeded() ? 0 : 1;
}
