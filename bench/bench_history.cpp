// Five years of sales on a MariaDB server of its own, as a distributor's
// database grows, and what the user then waits for.
//
// bench_history [lines]        (run with QT_QPA_PLATFORM=offscreen)
//   Generates `lines` sales lines (default 10,000,000) over the last five
//   years: days in order as real orders arrive, 20 products, 5,000 outlets,
//   1 to 5 lines per nota; writes them to a file and loads it with LOAD DATA
//   LOCAL INFILE (the table's secondary indexes are built after the load).
//   Then: the "Penjualan" tab's search of one day on days not searched
//   before, of 31 and of 365 days, from the click on "Cari" to the list and
//   its totals on screen, beside the statements the tab ran before on other
//   ranges; 100,000 lines from "Cari" to "Export / Cetak"'s rpt.html on disk,
//   on a month not read before and read again, beside `mariadb --html` of
//   the list's statement; the save of a
//   three-line order; the worker's queue query of today.

#include "base/session.h"
#include "benchorders.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"
#include "modem/dispatchstore.h"
#include "orders/salestab.h"
#include "output/listexport.h"
#include "support/privateserver.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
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

// The search as the tab ran it before: one list statement with every LIKE,
// walked back from the newest line, and the totals worked out from every
// row's columns. The baseline beside the tab.
double formerSearch(Connection &c, const QDate &from, const QDate &to, const QString &limit)
{
    const QString where = "(kodeproduk like \"%%\" or nota like \"%%\" or catatan like \"%%\" or msisdnrs like "
                          "\"%%\") and tanggal between "
        + sql::date(from) + " AND " + sql::date(to) + " AND idcanvaser LIKE \"%%\"";
    QElapsedTimer timer;
    timer.start();
    c.select("select sum(qty),sum(totalharga)," + outcomeCountColumns(orderOutcome(), QStringLiteral("nota"))
        + " FROM penjualan WHERE " + where);
    c.select("select idx,tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,catatan,grandtotal,"
             "carabayar,statusbayar,approval,IF(flag=0,\"BELUM SMS\",IF(flag=1,\"TERKIRIM\",\"GAGAL KIRIM\")) as "
             "flag,formatsms,respond,userid,"
        + orderOutcome() + " AS hasil from penjualan WHERE " + where + " ORDER BY idx desc limit " + limit);
    return seconds(timer) * 1000;
}

// What the tab said (recorded, not shown): a benchmark that failed is no figure.
void reportMessages()
{
    for (const QString &text : Messages::shown())
        std::fprintf(stderr, "the program said: %s\n", qPrintable(text));
    Messages::clearShown();
}

// "Penjualan" as the user has it: from the click on "Cari" until the list
// and its totals are on screen. Milliseconds; rows gets the lines listed.
double shownSearch(SalesTab &tab, const QDate &from, const QDate &to, const QString &limit, int *rows = nullptr)
{
    tab.findChild<QDateEdit *>(QStringLiteral("dtpickjual1"))->setDate(from);
    tab.findChild<QDateEdit *>(QStringLiteral("dtpickjual2"))->setDate(to);
    tab.findChild<QLineEdit *>(QStringLiteral("elimitj"))->setText(limit);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(tab.findChild<QPushButton *>(QStringLiteral("BitBtn9")), Qt::LeftButton);
    // The search runs in the background; its result comes back as an event.
    while (tab.isSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tab.repaint();
    QCoreApplication::processEvents();
    const double ms = seconds(timer) * 1000;
    if (rows)
        *rows = tab.findChild<ListGrid *>(QStringLiteral("DBGrid2"))->result().rowCount();
    reportMessages();
    return ms;
}

// Searches of `days` days ending on days spread over the five years, each
// range searched once, through the tab and (on other ranges, as cold) the
// former statements: the median and the slowest of each, milliseconds.
void coldSearches(Connection &c, SalesTab &tab, int days, int count, int *firstDay)
{
    QList<double> shown, former;
    int rows = 0;
    const auto nextRange = [&] {
        const QDate to = QDate::currentDate().addDays(-1 - *firstDay);
        *firstDay += days + 7;
        return std::pair{to.addDays(1 - days), to};
    };
    for (int i = 0; i < count; ++i) {
        const auto [from, to] = nextRange();
        shown << shownSearch(tab, from, to, QStringLiteral("500"), &rows);
    }
    for (int i = 0; i < count; ++i) {
        const auto [from, to] = nextRange();
        former << formerSearch(c, from, to, QStringLiteral("500"));
    }
    std::printf("  %3d-day search, \"Cari\" to the list on screen (Limit View 500, %d rows listed), %d ranges not "
                "searched before: median %.0f ms, slowest %.0f ms; the former statements: median %.0f ms, slowest "
                "%.0f ms\n",
        days, rows, count, median(shown), *std::max_element(shown.cbegin(), shown.cend()), median(former),
        *std::max_element(former.cbegin(), former.cend()));
}

// mariadb --html of the list's statement into a file, as a user of the
// client would export it, the password in its environment. Milliseconds.
double clientExport(const ConnectionSettings &s, const QDate &from, const QDate &to, const QString &file)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), s.password);
    client.setProcessEnvironment(env);
    client.setStandardOutputFile(file);
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--html"), QStringLiteral("-h"), s.host, QStringLiteral("-P"),
            s.port, QStringLiteral("-u"), s.user, s.database, QStringLiteral("-e"),
            "select idx,tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,catatan,grandtotal,"
            "carabayar,statusbayar,approval,IF(flag=0,\"BELUM SMS\",IF(flag=1,\"TERKIRIM\",\"GAGAL KIRIM\")) as "
            "flag,formatsms,respond,userid,"
                + orderOutcome() + " AS hasil from penjualan WHERE tanggal between " + sql::date(from) + " AND "
                + sql::date(to) + " ORDER BY idx desc limit 100000"});
    client.waitForFinished(-1);
    return seconds(timer) * 1000;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Messages::setRecording(true);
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
    QWidget window;
    auto *tab = new SalesTab(c, Session{QStringLiteral("kasir1"), kWorkstation}, &window);
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the tab was not shown\n");
    int firstDay = 0;
    // Twice 5 + 3 + 2 ranges: 1,796 of the 1,826 days.
    coldSearches(c, *tab, 1, 5, &firstDay);
    coldSearches(c, *tab, 31, 3, &firstDay);
    coldSearches(c, *tab, 365, 2, &firstDay);

    // 100,000 lines listed ("Limit View" raised) and exported as "Export /
    // Cetak" writes them, from the click on "Cari" to rpt.html on disk, on a
    // month not read before; then the client's --html of the same lines, and
    // the tab's export once more, both finding the lines in memory.
    QTemporaryDir exportDir;
    const QString limit = QStringLiteral("100000");
    QList<double> cold, warm, client;
    int listedRows = 0;
    const auto exportList = [&](const QDate &to) {
        QElapsedTimer timer;
        timer.start();
        shownSearch(*tab, to.addDays(-30), to, limit, &listedRows);
        bool written = false;
        QMetaObject::Connection once = QObject::connect(tab, &ListTab::exportRequested, tab,
            [&](const ResultSet &rows, const QString &title, const QDate &from, const QDate &until,
                const QString &summary) {
                const ListExport list{title, from, until, summary, rows, {}};
                QThread *writer = QThread::create(
                    [&] { written = saveReport(exportDir.filePath(QStringLiteral("rpt.html")), list); });
                writer->start();
                writer->wait();
                delete writer;
            });
        QTest::mouseClick(tab->findChild<QPushButton *>(QStringLiteral("JvXPButton2")), Qt::LeftButton);
        QObject::disconnect(once);
        reportMessages();
        if (!written)
            std::fprintf(stderr, "rpt.html was not written\n");
        return seconds(timer) * 1000;
    };
    for (int i = 0; i < 3; ++i) {
        const QDate to = QDate::currentDate().addDays(-1 - 38 * i);
        cold << exportList(to);
        client << clientExport(
            server.settings(), to.addDays(-30), to, exportDir.filePath(QStringLiteral("client.html")));
        warm << exportList(to);
    }
    std::printf("  \"Cari\" on %d lines to rpt.html on disk: median %.0f ms on lines not read before, %.0f ms read "
                "again; mariadb --html of the list's statement (lines read before): median %.0f ms; ratio %.2f "
                "(read again), %.2f (not read before)\n",
        listedRows, median(cold), median(warm), median(client), median(warm) / median(client),
        median(cold) / median(client));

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
