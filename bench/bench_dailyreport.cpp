// "Laporan Harian" over a year of sales, on a MariaDB server of its own.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_dailyreport [lines]
//   Stores 1,000,000 order lines (three per nota) over 365 days and 40,000
//   deposits by SQL, as an older version left them, without a day summary.
//   Times the first report of the year, which sums every day once, then
//   "Tampilkan" on a new tab, from the click until the three grids and the
//   chart are on screen, for the last 31 and 365 days (goals: 1 s and 3 s),
//   median of five. Beside it, the baseline: the server alone summing the
//   same lines per day, without outcomes, products or canvasers. Last, the
//   cost of keeping the summary: a three-line order save. The server has a
//   buffer pool that holds the year (kBufferPool), as an office server would.

#include "benchorders.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"
#include "orders/dailyreporttab.h"
#include "support/privateserver.h"
#include "widgets/listgrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace kalawa;
using namespace kalawa::test;
using namespace kalawa::bench;

namespace {

const QString kBufferPool = QStringLiteral("--innodb-buffer-pool-size=1G");

void storeDeposits(Connection &c, const QString &table, const QString &party, int count)
{
    for (int start = 0; start < count; start += 5000) {
        QStringList values;
        for (int i = start; i < std::min(count, start + 5000); ++i) {
            values << QStringLiteral("(CURDATE() - INTERVAL %1 DAY,\"%2%3\",%4,1,\"bench|0A0B0C0D\",\"%5\")")
                          .arg(i % 365)
                          .arg(party)
                          .arg(i % 2 + 1)
                          .arg(100000 + (i % 7) * 50000)
                          .arg(i % 3 == 0 ? "Deposit ditolak" : "Deposit berhasil");
        }
        c.exec("INSERT INTO " + table + " (tanggal," + (table == "depositagen" ? "idagen" : "idcanvaser")
            + ",nominal,flag,approval,respond) VALUES " + values.join(','));
    }
}

// From the click on "Tampilkan" until the tab has painted its grids and chart.
double shownReport(Connection &c, int days)
{
    DailyReportTab tab(c);
    tab.resize(1200, 800);
    tab.show();
    if (!QTest::qWaitForWindowExposed(&tab))
        std::fprintf(stderr, "the tab was not shown\n");
    tab.findChild<QDateEdit *>(QStringLiteral("dtlapharian1"))->setDate(QDate::currentDate().addDays(1 - days));
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(tab.findChild<QPushButton *>(QStringLiteral("btampil")), Qt::LeftButton);
    // The report is read in the background; its result comes back as an event.
    while (tab.isSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tab.repaint();
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (tab.findChild<ListGrid *>(QStringLiteral("gridharian"))->result().rowCount() != days + 1)
        std::fprintf(stderr, "the report shows the wrong number of days\n");
    return ms;
}

double baseline(Connection &c, int days)
{
    QElapsedTimer timer;
    timer.start();
    c.select("SELECT tanggal,COUNT(DISTINCT nota),SUM(qty),SUM(totalharga) FROM penjualan WHERE tanggal BETWEEN "
        + sql::date(QDate::currentDate().addDays(1 - days)) + " AND " + sql::date(QDate::currentDate())
        + " GROUP BY tanggal");
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int lines = std::max(3, app.arguments().value(1, QStringLiteral("1000000")).toInt());
    PrivateServer server({kBufferPool});
    Connection c(QStringLiteral("bench"));
    if (!server.open(c))
        return 1;

    QElapsedTimer timer;
    timer.start();
    storeSalesLines(c, lines);
    storeDeposits(c, QStringLiteral("transferdeposit"), QStringLiteral("CV0"), 20000);
    storeDeposits(c, QStringLiteral("depositagen"), QStringLiteral("AG0"), 20000);
    // The deposits' outcomes, as the worker stores them with each reply.
    classifyStoredReplies(c);
    c.exec(QStringLiteral("ANALYZE TABLE penjualan, transferdeposit, depositagen"));
    std::printf("%d order lines and 40000 deposits over 365 days stored in %.1f s (server %s)\n", lines,
        timer.elapsed() / 1000.0, qPrintable(kBufferPool));

    const double first = shownReport(c, 365);
    std::printf("first 365-day report, every day of the year summed once: %.2f s\n", first / 1000);

    for (const auto &[days, goal] : {std::pair{31, 1000.0}, std::pair{365, 3000.0}}) {
        QList<double> shown;
        QList<double> bare;
        for (int run = 0; run < 5; ++run) {
            shown << shownReport(c, days);
            bare << baseline(c, days);
        }
        std::printf("%3d days: report shown in median %.0f ms (goal < %.0f ms: %s), slowest %.0f ms; server's bare "
                    "day sums median %.0f ms (%.2fx the report)\n",
            days, median(shown), goal, median(shown) < goal ? "met" : "MISSED",
            *std::max_element(shown.begin(), shown.end()), median(bare), median(bare) / median(shown));
    }
    std::printf("three-line order save, its day summary kept: median %.1f ms of 50\n", medianSave(c, 50));
    return 0;
}
