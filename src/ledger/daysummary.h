#pragma once

#include "db/resultset.h"
#include "ledger/ordertable.h"

#include <QDate>
#include <QString>

#include <functional>

namespace kalawa {

class Connection;

// The table ringkasan holds what the daily report sums from the order tables,
// so that a year is read from a few thousand rows instead of every order
// line: rows per day (jenis H), per day and product (P) and per day and
// canvaser (C), spread over slots that are added up when read. Every change
// the ledger makes to an order keeps it, in the slot of its connection, so
// that changes through other connections seldom wait for or conflict with
// it (see ringkasan in sql/schema.sql). A day
// whose rows do not add up to its orders (orders written by other means, or
// outcomes classified again since) is summed again from its orders by
// refreshDaySummary.

// Runs change, which writes the lines of nota in table, inside the caller's
// transaction: the nota's part of the summary moves from what its lines gave
// before the change to what they give after. The lines are read with the
// locks of the change, so two changes of one day wait for each other on one
// server and are rejected and run again on a cluster, never counted from a
// stale snapshot.
void keepDaySummary(Connection &connection, OrderTable table, const QString &nota, const std::function<void()> &change);

// Inside the caller's transaction: every day is to be summed again, since the
// stored outcomes were classified again.
void markDaySummaryStale(Connection &connection);

// Sums again, from the orders, the days from..to whose summary does not match
// their orders: line counts that differ, or outcomes classified again since.
// Each run of up to a month is its own transaction. Returns how many days
// were summed.
int refreshDaySummary(Connection &connection, const QDate &from, const QDate &to);

// What the daily report reads, the summary refreshed first. Per day with any
// sale or deposit, newest first: tanggal, notas, qty, sales value, canvaser
// deposits and their value, agent deposits and their value, Sukses, Gagal.
ResultSet summaryOfDays(Connection &connection, const QDate &from, const QDate &to);
// Per product (kode, qty, value), highest value first.
ResultSet summaryOfProducts(Connection &connection, const QDate &from, const QDate &to);
// Per canvaser (kode, notas, sales value, deposit value), highest sales first.
ResultSet summaryOfCanvasers(Connection &connection, const QDate &from, const QDate &to);

} // namespace kalawa
