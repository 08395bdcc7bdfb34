#pragma once

#include "orders/sales.h"

#include <QDate>
#include <QList>

#include <algorithm>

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

} // namespace kalawa::bench
