#pragma once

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
