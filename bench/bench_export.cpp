// The list export against a MariaDB server of its own: the page of the sales
// list (19 columns) built from a query result, side by side with
// `mariadb --html -e` on the same query; then the Web Preview of a list: first
// rows, the whole list, resident memory and the longest pause of a 100 ms
// clock; and the printout of that list ("Cetak") to a PDF file.
// Usage: QT_QPA_PLATFORM=offscreen bench_export [rows] [preview rows]

#include "output/listprint.h"
#include "output/webonly.h"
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
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

using namespace kalawa;
using namespace kalawa::test;

namespace {

long residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return 0;
}

template <typename Work> double bestOfThree(Work work)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int previewRows = argc > 2 ? std::atoi(argv[2]) : 10000;

    PrivateServer server;
    if (!server.isValid()) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    Connection connection(QStringLiteral("bench"));
    connection.setSettings(server.settings());
    if (!connection.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(connection.lastError()));
        return 1;
    }
    connection.exec("DELETE FROM penjualan");
    connection.exec(
        "INSERT INTO penjualan (tanggal, waktu, nota, msisdnrs, kodeproduk, qty, harga, totalharga,"
        " idcanvaser, grandtotal, userid, catatan, flag, carabayar, statusbayar, approval, formatsms,"
        " respond) SELECT CURDATE() - INTERVAL seq % 30 DAY, '10:11:12', CONCAT('NT', seq),"
        " CONCAT('0812', seq), 'S5', 1 + seq % 5, 5000 * (1 + seq % 20), 5000 * (1 + seq % 20),"
        " 'CV01', 25000.5, 'kasir', CONCAT('catatan <', seq, '> & co.'), CAST(seq % 3 AS SIGNED) - 1, 'TUNAI',"
        " 'LUNAS|spv', 'spv|0A1B2C3D', CONCAT('ORDER.0812', seq, '.S5.1234'),"
        " 'Transaksi berhasil, saldo Rp 1.500.000' FROM seq_1_to_"
        + QString::number(rowCount));
    const QString query
        = QStringLiteral("SELECT * FROM penjualan ORDER BY idx DESC LIMIT ") + QString::number(rowCount);

    ResultSet rows;
    const double selectTime = bestOfThree([&] { rows = connection.select(query); });
    QByteArray page;
    const double buildTime = bestOfThree([&] {
        page = gettabelhtml(QStringLiteral("Data Penjualan Kalawa<br> Periode"), QStringLiteral("Jumlah Data"), rows);
    });
    const ConnectionSettings &s = server.settings();
    const double mariadbTime = bestOfThree([&] {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MYSQL_PWD"), s.password);
        client.setProcessEnvironment(env);
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(QStringLiteral("mariadb"),
            {"--no-defaults", "-h", s.host, "-P", s.port, "-u", s.user, "--html", "-e", query, s.database});
        client.waitForFinished(-1);
    });
    std::printf("%d rows x %lld columns: select %.3f s, page %.3f s (%lld MB), mariadb --html %.3f s, ratio %.2f\n",
        rows.rowCount(), qlonglong(rows.columnCount()), selectTime, buildTime, qlonglong(page.size() >> 20),
        mariadbTime, buildTime / mariadbTime);

    // The preview of a list of previewRows.
    const ListExport list{QStringLiteral("Data Penjualan "), QDate::currentDate(), QDate::currentDate(), QString(),
        ResultSet(rows.columns(), rows.rows().mid(0, previewRows)), {}};
    rows = ResultSet();
    page.clear();
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestPause = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    // Hand back what the 100,000-row part left in the allocator: the peak is the preview's.
    malloc_trim(0);
    const long before = residentMb();
    long peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentMb()); });
    sampler.start(200);
    clock.start();
    ticker.start(100);
    auto *preview = new TFRwebonly(list, QString());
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
    std::printf("preview of %d rows: first rows %lld ms, whole list %lld ms, peak resident %ld MB (%ld MB before), "
                "longest clock pause %lld ms\n",
        previewRows, firstRows, wholeList, std::max(peak, residentMb()), before, longestPause);

    // "Cetak": the printout of the same list, to a PDF file.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("list.pdf")));
    printer.setPageOrientation(QPageLayout::Landscape);
    longestPause = 0;
    lastTick = clock.elapsed();
    const qint64 printStart = clock.elapsed();
    printList(&printer, list, preview);
    const qint64 printTime = clock.elapsed() - printStart;
    QApplication::processEvents();
    std::printf("printout of %d rows: %lld ms, %lld KB of PDF, peak resident %ld MB, longest clock pause %lld ms\n",
        previewRows, printTime, qlonglong(QFileInfo(printer.outputFileName()).size() >> 10),
        std::max(peak, residentMb()), longestPause);
    delete preview;
    return 0;
}
