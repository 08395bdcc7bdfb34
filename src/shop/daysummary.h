#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace kalawa {

class Connection;

// The table ringkasan holds what the daily report sums from the order tables
// (penjualan, transferdeposit, depositagen), so that a year is read from a few
// thousand rows instead of every order line: a row per day (jenis H), per day
// and product (P) and per day and canvaser (C). Every change the program makes
// to an order keeps it. A day whose rows do not add up to its orders (orders
// written by other means, or Sukses and Gagal counted with reply patterns
// since changed) is summed again from its orders by refreshDaySummary.

// Runs change, which writes the lines of nota in table (one of the three order
// tables), inside the caller's transaction: the nota's part of the summary
// moves from what its lines gave before the change to what they give after.
// The lines are read with the locks of the change, so two changes of one day
// wait for each other on one server and are rejected and run again on a
// cluster, never counted from a stale snapshot.
void keepDaySummary(
    Connection &connection, const QString &table, const QString &nota, const std::function<void()> &change);

// Sums again, from the orders, the days from..to whose summary does not match
// their orders: line counts that differ, or other reply patterns. Each run of
// up to a month is its own transaction. Returns how many days were summed.
int refreshDaySummary(Connection &connection, const QDate &from, const QDate &to);

} // namespace kalawa
