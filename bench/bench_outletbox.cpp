// The order window's outlet box with many outlets, on a MariaDB server of its own.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_outletbox [outlets ...]   (default 150000 1000000)
//
// For each count: opening the order window (from the click until it is shown
// and filled), saving an order (from the click until the window is ready for
// the next), and the box's lookup of what is typed (a start, last digits).
// Beside them the full reload of every outlet number into the box that
// opening and every save used to run: the query and the filling of the list.

#include "base/session.h"
#include "benchorders.h"
#include "db/sql.h"
#include "master/filterlists.h"
#include "orders/saleswindow.h"
#include "support/privateserver.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstdio>

using namespace kalawa;
using namespace kalawa::bench;
using namespace kalawa::test;

namespace {

constexpr int kRuns = 7;

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void fillOutlets(Connection &c, int count)
{
    c.exec(QStringLiteral("DELETE FROM rs WHERE op=\"bench\""));
    const int have = c.select(QStringLiteral("SELECT COUNT(*) FROM rs")).value(0, 0).toInt();
    QElapsedTimer timer;
    timer.start();
    c.exec("INSERT INTO rs (msisdn,namars,namasd,alamat,tanggal,waktu,op) SELECT CONCAT(\"0857\",LPAD(seq,8,\"0\")),"
           "CONCAT(\"Outlet \",seq),\"SD\",\"Jl. Raya\",CURDATE(),CURTIME(),\"bench\" FROM seq_1_to_"
        + sql::integer(count - have));
    std::printf("\n%d outlets (stored in %.1f s)\n", count, timer.elapsed() / 1000.0);
}

// The reload that opening and every save ran before: every number, in order, into the box.
double oldReloadMs(Connection &c)
{
    QList<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QComboBox box;
        box.setEditable(true);
        QElapsedTimer timer;
        timer.start();
        const ResultSet rows = c.select(QStringLiteral("SELECT msisdn FROM rs ORDER BY msisdn"));
        QStringList numbers;
        numbers.reserve(rows.rowCount());
        for (const QVariantList &row : rows.rows())
            numbers << row.at(0).toString();
        box.clear();
        box.addItems(numbers);
        box.setCurrentIndex(-1);
        box.setEditText(QString());
        times << elapsedMs(timer);
    }
    return median(times);
}

void measure(Connection &c, const Session &session)
{
    QList<double> opens;
    QList<double> saves;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto *order = new SalesOrderWindow(c, session);
        order->show();
        QApplication::processEvents();
        opens << elapsedMs(timer);

        order->findChild<QComboBox *>(QStringLiteral("crs"))->setEditText(QStringLiteral("085700001234"));
        order->findChild<QComboBox *>(QStringLiteral("ccanvas"))->setEditText(QStringLiteral("CV01"));
        order->findChild<QComboBox *>(QStringLiteral("ccarabayar"))->setEditText(QStringLiteral("TUNAI"));
        order->findChild<QTableWidget *>(QStringLiteral("NextGrid1"))->item(0, 3)->setText(QStringLiteral("2"));
        auto *save = order->findChild<QPushButton *>(QStringLiteral("JvXPButton4"));
        timer.restart();
        save->click();
        QApplication::processEvents();
        saves << elapsedMs(timer);
        delete order;
    }
    const QStringList shown = Messages::shown();
    Messages::clearShown();
    const double reload = oldReloadMs(c);
    std::printf("full reload of every number into the box (before):  %8.2f ms\n", reload);
    std::printf("open the order window:   now %7.2f ms, before about %8.2f ms (now + reload), %6.1fx\n", median(opens),
        median(opens) + reload, (median(opens) + reload) / median(opens));
    std::printf("save an order:           now %7.2f ms, before about %8.2f ms (now + reload), %6.1fx\n", median(saves),
        median(saves) + reload, (median(saves) + reload) / median(saves));
    if (shown.size() != kRuns || !shown.first().endsWith(QStringLiteral("telah tersimpan, Cetak Nota ?")))
        std::printf("  the saves did not all go through: %s\n", qPrintable(shown.join(QStringLiteral(" | "))));

    // The lookups as typed: each run a start and an end not asked before.
    QList<double> starts;
    QList<double> ends;
    int offered = 0;
    for (int run = 0; run < 50; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Within the first 150,000 numbers, so each start offers its full 50.
        offered
            = matchingOutletNumbers(c, QStringLiteral("085700%1").arg(run * 3 % 150, 3, 10, QLatin1Char('0'))).size();
        starts << elapsedMs(timer);
        timer.restart();
        matchingOutletNumbers(c, QStringLiteral("%1").arg(run * 7919 % 10000, 4, 10, QLatin1Char('0')));
        ends << elapsedMs(timer);
    }
    std::printf("box lookup of a start:   %7.3f ms (median of 50, %d offered)\n", median(starts), offered);
    std::printf("box lookup of 4 last digits: %7.3f ms (median of 50)\n", median(ends));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QList<int> counts;
    for (const QString &arg : app.arguments().mid(1))
        counts << std::max(1, arg.toInt());
    if (counts.isEmpty())
        counts = {150000, 1000000};
    Messages::setRecording(true);
    PrivateServer server;
    Connection c(QStringLiteral("bench"));
    if (!server.open(c))
        return 1;
    const Session session{QStringLiteral("kasir1"), QStringLiteral("0A0B0C0D")};
    for (int count : counts) {
        fillOutlets(c, count);
        measure(c, session);
    }
    return 0;
}
