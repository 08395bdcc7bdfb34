/*
 * Runs a CUPS scheduler of its own in a temporary folder. The constructor lays out the folders,
 * links the system's helper folders, writes a backend that appends jobs to a file and both
 * configuration files, points CUPS_SERVER at the scheduler's socket, starts cupsd, waits until
 * lpstat reports it running and adds a raw default queue. A failed step ends the constructor early
 * with m_ready false; the destructor stops cupsd and clears CUPS_SERVER.
 */
#include "privatecups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace kalawa::test {

namespace {

// Succeeds only when all of text is written; permissions are set only when given, and empty ones
// leave the file's as they are.
bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    return !permissions || file.setPermissions(permissions);
}

// Standard error is merged into the output; waits without a time limit, and succeeds only on a
// normal exit with code 0, though output is filled either way.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ran
        = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = process.readAll();
    return ran;
}

// lpstat -r succeeds either way; only its words tell.
bool schedulerRuns()
{
    QByteArray output;
    // Only the start of the text tells, since the exit code does not.
    return run(QStringLiteral("lpstat"), {"-r"}, &output) && output.startsWith("scheduler is running");
}

} // namespace

PrivateCups::PrivateCups()
{
    const QString root = m_dir.path();
    QDir dir(root);
    // mkpath creates parent folders too, so "lib/backend" also makes "lib".
    for (const char *folder : {"etc", "lib/backend", "spool", "tmp", "cache", "state", "log"})
        dir.mkpath(QLatin1String(folder));
    QFile::setPermissions(root,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    // The scheduler runs backends from its own ServerBin; the rest is the system's.
    for (const char *folder : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"})
        QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(folder),
            dir.filePath(QStringLiteral("lib/") + QLatin1String(folder)));
    const QByteArray r = root.toLocal8Bit();
    // Without arguments the backend lists itself as a direct device; otherwise it strips "tofile:"
    // from DEVICE_URI and appends the sixth argument's file, or standard input, to that path.
    bool ok = writeFile(dir.filePath("lib/backend/tofile"),
                  "#!/bin/sh\n"
                  "if [ $# -eq 0 ]; then echo 'direct tofile \"Unknown\" \"Test file\"'; exit 0; fi\n"
                  "out=${DEVICE_URI#tofile:}\n"
                  "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        && writeFile(dir.filePath("etc/cups-files.conf"),
            "ServerRoot " + r + "/etc\nServerBin " + r + "/lib\nRequestRoot " + r + "/spool\nTempDir " + r
                + "/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nAccessLog " + r
                + "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r + "/log/page_log\nFileDevice Yes\n")
        && writeFile(dir.filePath("etc/cupsd.conf"),
            "Listen " + r
                + "/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                  "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                  "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n");
    if (!ok)
        return;
    const QString socket = dir.filePath("cups.sock");
    // Set before cupsd starts, so lpstat and lpadmin, which inherit this process's environment,
    // reach this scheduler.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    // -f keeps cupsd in the foreground, so m_cupsd tracks it and terminate() in the destructor
    // reaches it.
    m_cupsd.start(QStringLiteral("cupsd"),
        {"-f", "-c", dir.filePath("etc/cupsd.conf"), "-s", dir.filePath("etc/cups-files.conf")});
    if (!m_cupsd.waitForStarted())
        return;
    // The first start prepares the scheduler's files and may take seconds.
    QDeadlineTimer deadline(60000);
    // Polls every 100 ms for up to 60 s; after that it goes on, and lpadmin's result decides
    // m_ready.
    while (!schedulerRuns() && !deadline.hasExpired())
        QThread::msleep(100);
    // -E enables the queue and -m raw passes jobs through unchanged; -d then makes it the default.
    m_ready = run(QStringLiteral("lpadmin"), {"-p", "testraw", "-E", "-v", "tofile:" + outputPath(), "-m", "raw"})
        && run(QStringLiteral("lpadmin"), {"-d", "testraw"});
}

PrivateCups::~PrivateCups()
{
    // Stops only a running scheduler, waiting up to 10 s for it to end.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        m_cupsd.waitForFinished(10000);
    }
    qunsetenv("CUPS_SERVER");
}

} // namespace kalawa::test
