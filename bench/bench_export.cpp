// The list export against a MariaDB server of its own, as the user waits for it.
//
// bench_export [rows] [preview rows] [print rows]
//   1. "Export / Cetak" of the sales list (19 columns, default 100,000 rows):
//      from the query's result to rpt.html on disk, in a thread of its own as
//      the program writes it, side by side with `mariadb --html -e <query> >
//      file` (its own query included). Each run is a fresh process of this
//      program, so no run reuses the buffers or the warm allocator of another;
//      it reports its time and its peak resident memory above the result set.
//   2. The Web Preview of a list (default 10,000 rows): first rows, the whole
//      list, resident memory and the longest pause of a 100 ms clock.
//   3. Its printout ("Cetak", default 100,000 rows) to a PDF file: time, peak
//      resident memory above the list, the longest clock pause.
// Run with QT_QPA_PLATFORM=offscreen.

#include "output/listprint.h"
#include "output/webpreviewwindow.h"
#include "support/privateserver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

using namespace kalawa;
using namespace kalawa::test;

namespace {

constexpr int kRuns = 3;

// A figure of /proc/self/status in MB: VmRSS now, VmHWM the peak since the last reset.
long statusMb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return 0;
}

// From here on VmHWM is the peak of what follows.
void resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString query(int rows)
{
    return QStringLiteral("SELECT * FROM penjualan ORDER BY idx DESC LIMIT ") + QString::number(rows);
}

ListExport salesExport(const ResultSet &rows)
{
    return ListExport{QStringLiteral("Data Penjualan Kalawa 2.1a Toko"), QDate::currentDate().addDays(-29),
        QDate::currentDate(), QStringLiteral(", Total 1.234.567.890"), rows, {}};
}

// The settings of the server travel to the child runs in the environment.
const char *const kSettingsVariables[]
    = {"BENCH_DB_HOST", "BENCH_DB_PORT", "BENCH_DB_USER", "MYSQL_PWD", "BENCH_DB_NAME"};

QProcessEnvironment withSettings(const ConnectionSettings &s)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString values[] = {s.host, s.port, s.user, s.password, s.database};
    for (int i = 0; i < 5; ++i)
        env.insert(QString::fromLatin1(kSettingsVariables[i]), values[i]);
    return env;
}

// One export run in a fresh process: fetches the rows, then times result ->
// page -> file in a thread as exportAndPreview runs it. Prints "seconds resultMB peakAboveMB fileMB".
int exportRun(int rowCount, const QString &path)
{
    ConnectionSettings settings;
    QString *fields[] = {&settings.host, &settings.port, &settings.user, &settings.password, &settings.database};
    for (int i = 0; i < 5; ++i)
        *fields[i] = qEnvironmentVariable(kSettingsVariables[i]);
    Connection connection(QStringLiteral("bench"));
    connection.setSettings(settings);
    if (!connection.open())
        return std::fprintf(stderr, "%s\n", qPrintable(connection.lastError())), 1;
    const long baseline = statusMb("VmRSS");
    const ListExport list = salesExport(connection.select(query(rowCount)));
    resetPeak();
    const long withResult = statusMb("VmRSS");
    bool written = false;
    QElapsedTimer timer;
    timer.start();
    QThread *worker = QThread::create([&] { written = saveReport(path, list); });
    worker->start();
    worker->wait();
    const double seconds = timer.nsecsElapsed() / 1e9;
    delete worker;
    if (!written)
        return std::fputs("rpt.html not written\n", stderr), 1;
    std::printf("%.4f %ld %ld %.1f\n", seconds, withResult - baseline, statusMb("VmHWM") - withResult,
        QFileInfo(path).size() / 1048576.0);
    return 0;
}

// The median of the runs' figures, column by column.
QList<double> medians(const QList<QList<double>> &runs)
{
    QList<double> result;
    for (qsizetype column = 0; column < runs.value(0).size(); ++column) {
        QList<double> values;
        for (const QList<double> &run : runs)
            values << run.value(column);
        std::sort(values.begin(), values.end());
        result << values.at(values.size() / 2);
    }
    return result;
}

void compareWithClient(const QString &program, const ConnectionSettings &s, int rowCount)
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("rpt.html"));
    const QString theirs = dir.filePath(QStringLiteral("mariadb.html"));
    QList<QList<double>> exports;
    QList<QList<double>> clients;
    for (int run = 0; run < kRuns; ++run) {
        QFile::remove(ours);
        QProcess child;
        child.setProcessEnvironment(withSettings(s));
        child.start(program, {QStringLiteral("--export-run"), QString::number(rowCount), ours});
        child.waitForFinished(-1);
        QList<double> figures;
        for (const QByteArray &figure : child.readAllStandardOutput().trimmed().split(' '))
            figures << figure.toDouble();
        if (child.exitCode() != 0 || figures.size() != 4) {
            std::fprintf(stderr, "export run failed: %s\n", child.readAllStandardError().constData());
            return;
        }
        exports << figures;

        QFile::remove(theirs);
        QProcess client;
        client.setProcessEnvironment(withSettings(s));
        client.setStandardOutputFile(theirs);
        QElapsedTimer timer;
        timer.start();
        client.start(QStringLiteral("mariadb"),
            {"--no-defaults", "-h", s.host, "-P", s.port, "-u", s.user, "--html", "-e", query(rowCount), s.database});
        client.waitForFinished(-1);
        clients << QList<double>{timer.nsecsElapsed() / 1e9, QFileInfo(theirs).size() / 1048576.0};
    }
    const QList<double> e = medians(exports);
    const QList<double> c = medians(clients);
    std::printf("export of %d rows x 19 columns, median of %d fresh runs:\n"
                "  result -> page -> rpt.html (export thread): %.3f s, %.1f MB file\n"
                "  mariadb --html -e <query> > file:           %.3f s, %.1f MB file\n"
                "  ratio %.2fx (goal <= 1.5x); result set %.0f MB, peak resident %.0f MB above it (goal <= 100 MB)\n",
        rowCount, kRuns, e.at(0), e.at(3), c.at(0), c.at(1), e.at(0) / c.at(0), e.at(1), e.at(2));
}

void fill(Connection &connection, int rowCount)
{
    connection.exec(QStringLiteral("DELETE FROM penjualan"));
    connection.exec(
        "INSERT INTO penjualan (tanggal, waktu, nota, msisdnrs, kodeproduk, qty, harga, totalharga,"
        " idcanvaser, grandtotal, userid, catatan, flag, carabayar, statusbayar, approval, formatsms,"
        " respond) SELECT CURDATE() - INTERVAL seq % 30 DAY, '10:11:12', CONCAT('NT', seq),"
        " CONCAT('0812', seq), 'S5', 1 + seq % 5, 5000 * (1 + seq % 20), 5000 * (1 + seq % 20),"
        " 'CV01', 25000.5, 'kasir', CONCAT('catatan <', seq, '> & co.'), CAST(seq % 3 AS SIGNED) - 1, 'TUNAI',"
        " 'LUNAS|spv', 'spv|0A1B2C3D', CONCAT('ORDER.0812', seq, '.S5.1234'),"
        " 'Transaksi berhasil, saldo Rp 1.500.000' FROM seq_1_to_"
        + QString::number(rowCount));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--export-run") == 0) {
        QCoreApplication app(argc, argv);
        return exportRun(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int previewRows = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int printRows = argc > 3 ? std::atoi(argv[3]) : 100000;

    PrivateServer server;
    Connection connection(QStringLiteral("bench"));
    if (!server.open(connection))
        return 1;
    fill(connection, std::max(rowCount, printRows));

    compareWithClient(QCoreApplication::applicationFilePath(), server.settings(), rowCount);

    // The preview of a list of previewRows.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestPause = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    const ListExport list = salesExport(connection.select(query(previewRows)));
    resetPeak();
    const long before = statusMb("VmRSS");
    clock.start();
    ticker.start(100);
    auto *preview = new WebPreviewWindow(list, QString());
    preview->show();
    QApplication::processEvents();
    const qint64 firstRows = clock.elapsed();
    // The whole list: its last rows painted.
    auto *view = preview->findChild<QAbstractItemView *>(QStringLiteral("WebBrowser2"));
    view->scrollToBottom();
    view->viewport()->repaint();
    QApplication::processEvents();
    const qint64 wholeList = clock.elapsed();
    // A second more of the window at rest, as the user reads it.
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("preview of %d rows: first rows %lld ms, whole list %lld ms, peak resident %ld MB above the list, "
                "longest clock pause %lld ms\n",
        previewRows, firstRows, wholeList, statusMb("VmHWM") - before, longestPause);
    delete preview;

    // "Cetak": the printout of printRows, to a PDF file.
    const ListExport printed = salesExport(connection.select(query(printRows)));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("list.pdf")));
    printer.setPageOrientation(QPageLayout::Landscape);
    resetPeak();
    const long beforePrint = statusMb("VmRSS");
    longestPause = 0;
    lastTick = clock.elapsed();
    const qint64 printStart = clock.elapsed();
    printList(&printer, printed, nullptr);
    const qint64 printTime = clock.elapsed() - printStart;
    QApplication::processEvents();
    std::printf("printout of %d rows: %.1f s, %lld MB of PDF, peak resident %ld MB above the list, "
                "longest clock pause %lld ms\n",
        printRows, printTime / 1000.0, qlonglong(QFileInfo(printer.outputFileName()).size() >> 20),
        statusMb("VmHWM") - beforePrint, longestPause);
    return 0;
}
