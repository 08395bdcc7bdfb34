#pragma once

#include "db/resultset.h"

#include <QDate>

namespace kalawa {

class Connection;

// What sold and what was deposited over a range of days, and how the
// orders ended. Column names are the grids' headings.
struct DailyReport
{
    QDate from;
    QDate to;
    // One row per day with any sale or deposit, newest first, then "TOTAL":
    // Tanggal, Nota Penjualan, Qty, Nilai Penjualan, Deposit Canvaser, Nilai
    // Deposit Canvaser, Deposit Agen, Nilai Deposit Agen, Sukses, Gagal.
    ResultSet days;
    // Kode Produk, Nama Produk, Qty, Nilai; highest Nilai first.
    ResultSet products;
    // ID Canvaser, Nama, Nota, Nilai Penjualan, Nilai Deposit; highest sales first.
    ResultSet canvasers;
};

inline const QString kReportTotal = QStringLiteral("TOTAL");

// Sales count by their stored lines whatever their outcome; Sukses and
// Gagal count orders (notas) and deposits by their outcome.
DailyReport dailyReport(Connection &connection, const QDate &from, const QDate &to);

} // namespace kalawa
