/*
 * Test helpers that run a GSM modem simulator as a python3 child process and drive the project's
 * modem dispatch against it. The simulator gets a log path and a control FIFO path inside m_dir,
 * and reports the serial device it serves on its first output line. Tests steer it by writing
 * lines to the FIFO and read back what it saw from its JSON-lines log. runDispatchCycle combines
 * these: it opens the simulated port, sets up an automatic reply and runs one dispatch cycle in a
 * worker thread.
 */
#include "modemsimulator.h"

#include "db/connection.h"
#include "modem/dispatchworker.h"
#include "modem/modemport.h"
#include "modem/workercontrol.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kalawa::test {

ModemSimulator::ModemSimulator(const QStringList &arguments)
{
    // Output on the error channel goes straight to the test's output, so only the READY line comes
    // back on standard output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(KALAWA_SOURCE_DIR "/tools/gsm_modem_sim.py"), QStringLiteral("--log"),
            m_dir.filePath(QStringLiteral("modem.log")), QStringLiteral("--control"),
            m_dir.filePath(QStringLiteral("control"))}
            + arguments);
    QByteArray out;
    const QDeadlineTimer deadline(10000);
    // Reads until a full line arrives or ten seconds pass in total. If no "READY " line arrives,
    // m_device stays empty and opening the port fails later.
    while (!out.contains('\n') && m_process.waitForReadyRead(int(deadline.remainingTime())))
        out += m_process.readAllStandardOutput();
    if (out.startsWith("READY "))
        m_device = QString::fromLocal8Bit(out.mid(6).trimmed());
}

ModemSimulator::~ModemSimulator()
{
    m_process.terminate();
    // The process gets three seconds to stop after terminate before it is killed.
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

void ModemSimulator::control(const QString &line)
{
    // A control line that never arrives would let a test pass without the
    // situation it sets up, so any failure here ends the test run.
    const QString fifo = m_dir.filePath(QStringLiteral("control"));
    // Opening a FIFO for writing waits until the simulator has it open for reading.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    if (fd < 0)
        qFatal("Cannot open the modem simulator's control FIFO %s: %s", qPrintable(fifo), strerror(errno));
    const QByteArray bytes = line.toUtf8() + '\n';
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
    if (written != bytes.size())
        qFatal("Cannot write to the modem simulator's control FIFO %s", qPrintable(fifo));
}

QList<QJsonObject> ModemSimulator::log(const QString &kind) const
{
    QFile file(m_dir.filePath(QStringLiteral("modem.log")));
    QList<QJsonObject> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        // Each line holds one JSON object. A line that does not parse gives an empty object, which
        // only the empty kind accepts.
        const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
        // An empty kind returns every entry.
        if (kind.isEmpty() || entry.value(QStringLiteral("kind")).toString() == kind)
            entries += entry;
    }
    return entries;
}

QStringList ModemSimulator::commands() const
{
    QStringList data;
    // "rx" entries hold what the simulator received, meaning the commands sent to the modem, in
    // order.
    for (const QJsonObject &entry : log(QStringLiteral("rx")))
        data += entry.value(QStringLiteral("data")).toString();
    return data;
}

bool ModemSimulator::waitForLog(const QString &kind, int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // Rereads the whole log every 20 ms until it holds count entries of the kind, or returns false
    // at the deadline.
    while (log(kind).size() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool runDispatchCycle(
    ModemSimulator &sim, const ConnectionSettings &database, const QString &workstation, const QString &replyText)
{
    ModemPort modem;
    if (!modem.open({sim.device(), QStringLiteral("115200"), QStringLiteral("2")}))
        return false;
    WorkerControl control;
    control.setFields({QStringLiteral("WAVECOM"), QStringLiteral("3"), QString()});
    // The reply is set up before the worker starts, so the simulator answers the cycle's message
    // after 0.3 seconds.
    sim.control(
        QStringLiteral("autoreply {\"sender\": \"+6281100000\", \"text\": \"%1\", \"delay\": 0.3}").arg(replyText));
    DispatchWorker worker(modem, control, database, workstation);
    worker.setSingleCycle(true);
    // Clears any earlier stop request, because a set stop would end the cycle at once.
    control.clearStop();
    worker.start();
    // True only if the thread ends within two minutes and its single cycle succeeded.
    return worker.wait(120000) && worker.lastCycleSucceeded();
}

} // namespace kalawa::test
