#pragma once

#include "db/connection.h"
#include "ledger/replyoutcome.h"
#include "orders/sales.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <utility>

// What the sales benchmarks share: the order they save and how they sum up times.
namespace kalawa::bench {

inline double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

inline SalesOrder threeLines()
{
    SalesOrder order;
    order.date = QDate::currentDate();
    order.time = QStringLiteral("10:00:00");
    order.nota = kAutoNota;
    order.msisdn = QStringLiteral("081234500001");
    order.canvaser = QStringLiteral("CV01");
    order.paymentMethod = QStringLiteral("TUNAI");
    order.lines = {{"S5", "", "3", "5500", ""}, {"S10", "", "2", "10500", ""}, {"S20", "", "1", "20250", ""}};
    return order;
}

// A temporary table seq of the numbers 0 .. count - 1, for INSERT ... SELECT
// ... FROM seq (from the server's sequence engine).
inline void createSequence(Connection &c, int count)
{
    c.exec("CREATE TEMPORARY TABLE seq (seq int NOT NULL PRIMARY KEY) SELECT seq FROM seq_0_to_"
        + QString::number(std::max(count, 1)) + " WHERE seq < " + QString::number(count));
}

// Stores lines order lines, three per nota, over the 365 days up to today,
// oldest day first as a shop writes them:
// products S5, S10 and S20, canvasers CV01 and CV02, every order approved and
// sent, its reply one of four (carried out, refused, unknown, none).
inline void storeSalesLines(Connection &c, int lines)
{
    createSequence(c, lines);
    c.exec(QStringLiteral(
        "INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,grandtotal,"
        "userid,catatan,flag,carabayar,statusbayar,approval,formatsms,respond) SELECT "
        "CURDATE() - INTERVAL ((seq DIV 3) MOD 365) DAY, SEC_TO_TIME((seq * 7919) MOD 86400), "
        "LPAD(seq DIV 3 + 1, 6, \"0\"), CONCAT(\"0812\", LPAD(seq MOD 5000, 8, \"0\")), "
        "ELT(seq MOD 3 + 1, \"S5\", \"S10\", \"S20\"), 1 + seq MOD 5, 5500, 5500 * (1 + seq MOD 5), "
        "CONCAT(\"CV0\", seq MOD 2 + 1), 50000, \"bench\", \"\", 1, \"TUNAI\", \"LUNAS|bench\", \"bench|0A0B0C0D\", "
        "\"ORDER.x\", ELT((seq DIV 3) MOD 4 + 1, \"Transaksi ke 0812 BERHASIL, sisa saldo 1.250.000\", "
        "\"Transaksi gagal, saldo tidak cukup\", \"Pesan anda sedang diproses\", \"\") FROM seq "
        "ORDER BY (seq DIV 3) MOD 365 DESC, seq"));
    c.exec(QStringLiteral("DROP TEMPORARY TABLE seq"));
    // Their outcomes, as the worker stores them with each reply.
    classifyStoredReplies(c);
}

// Saves of a three-line order with its numbering, `times` times: the median in milliseconds.
inline double medianSave(Connection &c, int times)
{
    QList<double> saves;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        saveSalesOrder(c, threeLines(), SalesMode::New, QStringLiteral("bench"));
        saves << t.nsecsElapsed() / 1e6;
    }
    return median(saves);
}

// The "Penjualan" tab's one-day search, totals and list, seven times: the
// median time in milliseconds, and the rows listed.
inline std::pair<double, int> oneDaySearch(Connection &c, const QDate &day)
{
    const SalesFilter filter{{QString(), QStringLiteral("500"), day, day}, QStringLiteral("SEMUA"), QString()};
    QList<double> searches;
    int rows = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        salesTotals(c, filter);
        rows = searchSales(c, filter).rowCount();
        searches << t.nsecsElapsed() / 1e6;
    }
    return {median(searches), rows};
}

} // namespace kalawa::bench
