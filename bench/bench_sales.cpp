// Sales orders with a full table, on a MariaDB server of its own.
//
// bench_sales [lines]
//   Fills an old MyISAM `penjualan` with 1,000,000 order lines (three per nota)
//   over 365 days and times the login's upgrade and the conversion to InnoDB; then the
//   "Penjualan" tab's one-day search (totals and list), the save of a
//   three-line order with its numbering, and 2 x 500 saves from two
//   connections at once, which must give 1,000 distinct consecutive notas.

#include "benchorders.h"
#include "db/schema.h"
#include "ledger/replyoutcome.h"
#include "orders/sales.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace kalawa;
using namespace kalawa::test;
using namespace kalawa::bench;

namespace {

void fill(Connection &c, int lines)
{
    // As an older version left it: MyISAM, without the numbering index.
    c.exec(QStringLiteral("ALTER TABLE penjualan DROP INDEX notalen, DROP COLUMN notalen, ENGINE=MyISAM"));
    QElapsedTimer timer;
    timer.start();
    storeSalesLines(c, lines);
    std::printf("%d MyISAM order lines over 365 days stored in %.1f s\n", lines, timer.elapsed() / 1000.0);
}

void concurrentSaves(const ConnectionSettings &settings, Connection &c)
{
    const QString before = c.select(QStringLiteral("SELECT MAX(nota) FROM penjualan")).firstText();
    QStringList notas[2];
    QElapsedTimer timer;
    timer.start();
    auto saver = [&](int which) {
        Connection own(QStringLiteral("saver%1").arg(which));
        own.setSettings(settings);
        if (!own.open())
            return;
        for (int i = 0; i < 500; ++i)
            notas[which] << saveSalesOrder(own, threeLines(), SalesMode::New, QStringLiteral("bench")).nota;
    };
    std::thread first(saver, 0);
    std::thread second(saver, 1);
    first.join();
    second.join();
    QStringList all = notas[0] + notas[1];
    all.sort();
    all.removeDuplicates();
    const bool consecutive = all.size() == 1000 && all.last().toLongLong() - all.first().toLongLong() == 999
        && all.first().toLongLong() == before.toLongLong() + 1;
    std::printf("2 x 500 saves at once: %.1f s, %lld distinct notas %s .. %s, %s\n", timer.elapsed() / 1000.0,
        static_cast<long long>(all.size()), qPrintable(all.value(0)), qPrintable(all.value(all.size() - 1)),
        consecutive ? "consecutive" : "NOT CONSECUTIVE");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int lines = std::max(3, app.arguments().value(1, QStringLiteral("1000000")).toInt());
    PrivateServer server;
    Connection c(QStringLiteral("bench"));
    if (!server.open(c))
        return 1;

    fill(c, lines);
    QElapsedTimer timer;
    timer.start();
    upgradeAtLogin(c, classifyStoredReplies);
    std::printf("upgrade at login, adding the numbering index: %.1f s\n", timer.elapsed() / 1000.0);
    timer.restart();
    for (const PendingConversion &pending : pendingConversions(c)) {
        std::printf("%s: %lld rows, estimated %d s\n", qPrintable(pending.table), pending.rows, pending.seconds);
        convertTable(c, pending.table);
    }
    std::printf(
        "conversion to InnoDB with the date index after the setting user's Yes: %.1f s\n", timer.elapsed() / 1000.0);

    const auto [search, rows] = oneDaySearch(c, QDate::currentDate().addDays(-180));
    std::printf("one-day search, totals and list (%d rows): median %.1f ms\n", rows, search);

    std::printf("save of a three-line order with numbering: median %.1f ms\n", medianSave(c, 51));

    concurrentSaves(server.settings(), c);
    return 0;
}
