/*
 * Adds a raw CUPS queue per test to the scheduler ./test.sh started, named with the process id so
 * test programs running side by side keep apart. Its device points at a folder of its own under
 * "out" beside the scheduler's socket, and output() reads each job from a file there named by its
 * id. Tests can make it the default through PRINTER, make it refuse jobs, remove it and list its
 * jobs through the CUPS API; the destructor undoes the default and removes the queue and its
 * folder.
 */
#include "testprinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <cups/cups.h>

namespace kalawa::test {

namespace {

// Any failure ends the test program with the tool's standard error.
void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(' ')),
            process.readAllStandardError().constData());
}

} // namespace

TestPrinter::TestPrinter(const QString &name)
    : m_name(name + QLatin1Char('_') + QString::number(QCoreApplication::applicationPid()))
{
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    // Only a socket path, starting with '/', is accepted.
    if (!server.startsWith(QLatin1Char('/')))
        qFatal("CUPS_SERVER is not set: run the tests through ./test.sh, which starts the test scheduler");
    // For example CUPS_SERVER "/tmp/s/cups.sock" and name "nota" in process 1234 give
    // "/tmp/s/out/nota_1234".
    m_folder = QFileInfo(server).absolutePath() + QStringLiteral("/out/") + m_name;
    // Clears what an earlier run under the same name left behind.
    QDir(m_folder).removeRecursively();
    run(QStringLiteral("lpadmin"),
        {"-p", m_name, "-E", "-v", QStringLiteral("tofile:") + m_folder, "-m", QStringLiteral("raw")});
    m_exists = true;
}

TestPrinter::~TestPrinter()
{
    // Unsets PRINTER only while it still names this queue.
    if (qgetenv("PRINTER") == m_name.toUtf8())
        qunsetenv("PRINTER");
    remove();
    QDir(m_folder).removeRecursively();
}

void TestPrinter::makeDefault()
{
    // LPDEST is cleared because CUPS takes it before PRINTER when choosing the default.
    qunsetenv("LPDEST");
    qputenv("PRINTER", m_name.toUtf8());
}

void TestPrinter::refuseJobs()
{
    run(QStringLiteral("cupsreject"), {m_name});
}

void TestPrinter::remove()
{
    // Runs lpadmin at most once, so the destructor's call after an explicit remove() does nothing.
    if (m_exists)
        run(QStringLiteral("lpadmin"), {"-x", m_name});
    m_exists = false;
}

QList<TestPrinter::Job> TestPrinter::jobs() const
{
    cups_job_t *list = nullptr;
    // Jobs of this queue in every state; cancelled and aborted ones are flagged, and the list is
    // sorted by id.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, m_name.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<Job> result;
    for (int i = 0; i < count; ++i)
        result.append({list[i].id, QString::fromUtf8(list[i].title),
            list[i].state == IPP_JSTATE_CANCELED || list[i].state == IPP_JSTATE_ABORTED});
    cupsFreeJobs(count, list);
    std::sort(result.begin(), result.end(), [](const Job &a, const Job &b) { return a.id < b.id; });
    return result;
}

QByteArray TestPrinter::output(int jobId) const
{
    // The scheduler prints in the background; a job ends completed, cancelled or aborted.
    QDeadlineTimer deadline(std::chrono::seconds(60));
    QFile file(m_folder + QLatin1Char('/') + QString::number(jobId));
    // Polls every 50 ms for up to 60 s while the job's file is missing.
    while (!file.exists() && !deadline.hasExpired()) {
        cups_job_t *list = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, m_name.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        bool ended = false;
        for (int i = 0; i < count; ++i)
            if (list[i].id == jobId)
                ended = list[i].state >= IPP_JSTATE_CANCELED;
        cupsFreeJobs(count, list);
        // A job that ended without writing a file gives empty output at once instead of waiting
        // out the deadline.
        if (ended && !file.exists())
            return QByteArray();
        QThread::msleep(50);
    }
    // A file that never appeared within the deadline gives empty output.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString pdfText(const QByteArray &pdf)
{
    QTemporaryFile file;
    if (!file.open())
        return QString();
    file.write(pdf);
    file.close();
    QProcess process;
    // "-" makes pdftotext write the text to standard output; any failure leaves an empty or
    // partial text.
    process.start(QStringLiteral("pdftotext"), {file.fileName(), QStringLiteral("-")});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace kalawa::test
