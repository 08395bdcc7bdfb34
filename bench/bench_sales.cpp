// Sales orders with a full table, on a MariaDB server of its own.
//
// bench_sales [lines]
//   Fills an old MyISAM `penjualan` with 1,000,000 order lines (three per nota)
//   over 365 days and times the login's conversion to InnoDB; then the
//   "Penjualan" tab's one-day search (totals and list), the save of a
//   three-line order with its numbering, and 2 x 500 saves from two
//   connections at once, which must give 1,000 distinct consecutive notas.

#include "benchorders.h"
#include "db/schema.h"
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
    c.exec(QStringLiteral("CREATE TEMPORARY TABLE seq (seq int NOT NULL PRIMARY KEY)"));
    for (int start = 0; start < lines; start += 10000) {
        QStringList values;
        for (int i = start; i < std::min(lines, start + 10000); ++i)
            values << "(" + QString::number(i) + ")";
        c.exec("INSERT INTO seq VALUES " + values.join(','));
    }
    QElapsedTimer timer;
    timer.start();
    c.exec(QStringLiteral(
        "INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,grandtotal,"
        "userid,catatan,flag,carabayar,statusbayar,approval,formatsms,respond) SELECT "
        "CURDATE() - INTERVAL ((seq DIV 3) MOD 365) DAY, SEC_TO_TIME((seq * 7919) MOD 86400), "
        "LPAD(seq DIV 3 + 1, 6, \"0\"), CONCAT(\"0812\", LPAD(seq MOD 5000, 8, \"0\")), "
        "ELT(seq MOD 3 + 1, \"S5\", \"S10\", \"S20\"), 1 + seq MOD 5, 5500, 5500 * (1 + seq MOD 5), "
        "CONCAT(\"CV0\", seq MOD 2 + 1), 50000, \"bench\", \"\", 1, \"TUNAI\", \"LUNAS|bench\", \"bench|0A0B0C0D\", "
        "\"ORDER.x\", \"ok\" FROM seq"));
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
    upgradeAtLogin(c);
    std::printf("upgrade at login, converting penjualan to InnoDB and adding the numbering index: %.1f s\n",
        timer.elapsed() / 1000.0);

    const auto [search, rows] = oneDaySearch(c, QDate::currentDate().addDays(-180));
    std::printf("one-day search, totals and list (%d rows): median %.1f ms\n", rows, search);

    std::printf("save of a three-line order with numbering: median %.1f ms\n", medianSave(c, 51));

    concurrentSaves(server.settings(), c);
    return 0;
}
