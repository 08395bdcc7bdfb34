// Five years of sales on a MariaDB server of its own, as a distributor's
// database grows, and what the user then waits for.
//
// bench_history [lines]
//   Generates `lines` sales lines (default 10,000,000) over the last five
//   years: days in order as real orders arrive, 20 products, 5,000 outlets,
//   1 to 5 lines per nota; writes them to a file and loads it with LOAD DATA
//   LOCAL INFILE (the table's secondary indexes are built after the load).
//   Then, through the program's own functions: the "Penjualan" tab's search
//   (totals and list, as the tab runs them) of one day on days not searched
//   before, of 31 and of 365 days; the export of a month (the whole month
//   listed, then result -> rpt.html in a thread as the program writes it);
//   the save of a three-line order; the worker's queue query of today.

#include "benchorders.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"
#include "modem/dispatchstore.h"
#include "output/listexport.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <random>
#include <string>

using namespace kalawa;
using namespace kalawa::test;
using namespace kalawa::bench;

namespace {

constexpr int kDays = 5 * 365 + 1;
constexpr int kProducts = 20;
constexpr int kOutlets = 5000;
const QString kWorkstation = QStringLiteral("0A1B2C3D");
// Today's last notas wait for the worker; every other line has been sent.
constexpr int kWaitingNotas = 20;

// The sales lines as tab-separated text in the column order of load(); the
// days run in order, each nota of 1 to 5 lines of one outlet.
qint64 generate(const QString &path, qint64 lines)
{
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!file)
        return 0;
    std::mt19937 draw(19);
    const QDate first = QDate::currentDate().addDays(1 - kDays);
    std::string text;
    char line[512];
    qint64 written = 0;
    qint64 nota = 0;
    // The line where today's waiting notas start, about.
    const qint64 waitingFrom = lines - qint64(kWaitingNotas) * 3;
    while (written < lines) {
        ++nota;
        const int count = int(std::min<qint64>(1 + draw() % 5, lines - written));
        // Day and time from where the nota falls in the whole: as the orders arrived.
        const qint64 position = written * kDays;
        const QByteArray day = first.addDays(position / lines).toString(Qt::ISODate).toLatin1();
        const int second = int((position % lines) * 86400 / lines);
        const unsigned outlet = draw() % kOutlets;
        const int canvaser = 1 + int(draw() % 20);
        int quantities[5];
        int products[5];
        long grand = 0;
        for (int i = 0; i < count; ++i) {
            quantities[i] = 1 + int(draw() % 5);
            products[i] = 1 + int(draw() % kProducts);
            grand += quantities[i] * (products[i] * 5000 + 500);
        }
        const bool waiting = written >= waitingFrom;
        for (int i = 0; i < count; ++i) {
            const int price = products[i] * 5000 + 500;
            const int length = std::snprintf(line, sizeof line,
                "%s\t%02d:%02d:%02d\t%06lld\t0812%08u\tP%02d\t%d\t%d\t%d\tCV%02d\t%ld\tkasir%d\t\t%d\tTUNAI\t"
                "LUNAS|kasir\tspv|%s\tORDER.0812%08u.%d.P%02d.1234\tTransaksi 0812%08u berhasil, sisa saldo Rp "
                "1.250.000\n",
                day.constData(), second / 3600, second / 60 % 60, second % 60, static_cast<long long>(nota), outlet,
                products[i], quantities[i], price, price * quantities[i], canvaser, grand, canvaser % 3,
                waiting ? 0 : 1, qPrintable(kWorkstation), outlet, quantities[i], products[i], outlet);
            text.append(line, size_t(length));
        }
        written += count;
        if (text.size() > (1 << 22)) {
            std::fwrite(text.data(), 1, text.size(), file);
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0 ? written : 0;
}

// LOAD DATA LOCAL INFILE through mariadb's own client, the password in its environment.
bool load(const ConnectionSettings &s, const QString &path)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), s.password);
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--local-infile=1"), QStringLiteral("-h"), s.host,
            QStringLiteral("-P"), s.port, QStringLiteral("-u"), s.user, s.database, QStringLiteral("-e"),
            "LOAD DATA LOCAL INFILE " + sql::text(path)
                + " INTO TABLE penjualan FIELDS TERMINATED BY '\\t' LINES TERMINATED BY '\\n' (tanggal,waktu,nota,"
                  "msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,grandtotal,userid,catatan,flag,carabayar,"
                  "statusbayar,approval,formatsms,respond)"});
    return client.waitForFinished(-1) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

double seconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e9;
}

SalesFilter salesFilter(const QDate &from, const QDate &to, const QString &limit)
{
    return SalesFilter{{QString(), limit, from, to}, QStringLiteral("SEMUA"), QString()};
}

// The tab's search as "Cari" runs it: the totals, then the list. Milliseconds.
double search(Connection &c, const SalesFilter &filter, int *rows = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    salesTotals(c, filter);
    const int listed = searchSales(c, filter).rowCount();
    if (rows)
        *rows = listed;
    return seconds(timer) * 1000;
}

// Searches of `days` days ending on days spread over the five years, each
// range searched once: the median and the slowest, milliseconds.
void coldSearches(Connection &c, int days, int count, int *firstDay)
{
    QList<double> times;
    int rows = 0;
    for (int i = 0; i < count; ++i) {
        // Ranges that do not overlap any searched before.
        const QDate to = QDate::currentDate().addDays(-1 - *firstDay);
        *firstDay += days + 7;
        times << search(c, salesFilter(to.addDays(1 - days), to, QStringLiteral("500")), &rows);
    }
    const double slowest = *std::max_element(times.cbegin(), times.cend());
    std::printf("  %3d-day search, totals and list (Limit View 500, %d rows listed), %d ranges not searched "
                "before: median %.0f ms, slowest %.0f ms\n",
        days, rows, count, median(times), slowest);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const qint64 lines = std::max<qint64>(1000, app.arguments().value(1, QStringLiteral("10000000")).toLongLong());
    PrivateServer server;
    Connection c(QStringLiteral("bench"));
    if (!server.open(c))
        return 1;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("penjualan.tsv"));
    QElapsedTimer timer;
    timer.start();
    if (generate(path, lines) != lines)
        return std::fputs("cannot write the lines\n", stderr), 1;
    const double generated = seconds(timer);
    timer.restart();
    c.exec(QStringLiteral("DELETE FROM penjualan"));
    c.exec(QStringLiteral("ALTER TABLE penjualan DROP INDEX nota, DROP INDEX tanggal, DROP INDEX notalen"));
    if (!load(server.settings(), path))
        return std::fputs("LOAD DATA failed\n", stderr), 1;
    const double loaded = seconds(timer);
    timer.restart();
    c.exec(QStringLiteral("ALTER TABLE penjualan ADD KEY nota (nota), ADD KEY tanggal (tanggal), "
                          "ADD KEY notalen (notalen, nota)"));
    const double indexed = seconds(timer);
    QFile::remove(path);
    // The replies' outcomes, as the worker stores them with each reply (and
    // as "Simpan Pola" classifies them all again).
    timer.restart();
    classifyStoredReplies(c);
    const double classified = seconds(timer);
    std::printf("%lld sales lines over %d days: generated in %.1f s, LOAD DATA %.1f s, indexes %.1f s, outcomes "
                "classified in %.1f s\n",
        static_cast<long long>(lines), kDays, generated, loaded, indexed, classified);

    std::printf("at %lld lines:\n", static_cast<long long>(lines));
    int firstDay = 0;
    coldSearches(c, 1, 9, &firstDay);
    coldSearches(c, 31, 5, &firstDay);
    coldSearches(c, 365, 3, &firstDay);

    // A month listed whole ("Limit View" raised), then exported.
    const QDate monthEnd = QDate::currentDate().addDays(-1 - firstDay);
    timer.restart();
    const SalesFilter month = salesFilter(monthEnd.addDays(-30), monthEnd, QStringLiteral("100000000"));
    const ListExport list{QStringLiteral("Data Penjualan Kalawa"), month.query.from, month.query.to,
        ", " + salesTotals(c, month), searchSales(c, month), {}};
    const double listed = seconds(timer);
    QTemporaryDir exportDir;
    bool written = false;
    timer.restart();
    QThread *worker
        = QThread::create([&] { written = saveReport(exportDir.filePath(QStringLiteral("rpt.html")), list); });
    worker->start();
    worker->wait();
    delete worker;
    std::printf("  a month listed whole (%d rows): %.2f s; its export, result -> rpt.html: %.2f s%s\n",
        list.rows.rowCount(), listed, seconds(timer), written ? "" : " (NOT WRITTEN)");

    std::printf("  save of a three-line order with numbering: median %.1f ms\n", medianSave(c, 21));

    DispatchStore store(c, kWorkstation);
    QList<double> queue;
    qsizetype waiting = 0;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer t;
        t.start();
        waiting = store.pendingCommands(CommandQueue::Sales, QDate::currentDate()).size();
        queue << t.nsecsElapsed() / 1e6;
    }
    std::printf("  the worker's queue query of today (tanggal=today, %lld commands): median %.1f ms\n",
        static_cast<long long>(waiting), median(queue));
    return 0;
}
