#include "dailyreport.h"

#include "db/connection.h"
#include "db/sql.h"
#include "shop/replyoutcome.h"

#include <array>

namespace kalawa {

namespace {

const QStringList kDayColumns{QStringLiteral("Tanggal"), QStringLiteral("Nota Penjualan"), QStringLiteral("Qty"),
    QStringLiteral("Nilai Penjualan"), QStringLiteral("Deposit Canvaser"), QStringLiteral("Nilai Deposit Canvaser"),
    QStringLiteral("Deposit Agen"), QStringLiteral("Nilai Deposit Agen"), QStringLiteral("Sukses"),
    QStringLiteral("Gagal")};

// Counts are whole numbers, quantities and values may have decimals.
bool isCount(int column)
{
    return column == 1 || column == 4 || column == 6 || column >= 8;
}

QString inRange(const QDate &from, const QDate &to)
{
    return " WHERE tanggal BETWEEN " + sql::date(from) + " AND " + sql::date(to);
}

// The day grid, its last row the sum of the days. A nota belongs to one
// day, so the days' distinct notas add up to the range's.
ResultSet reportDays(Connection &connection, const QDate &from, const QDate &to)
{
    const QString outcome = outcomeExpression(connection, OutcomeRows::Orders);
    const QString range = inRange(from, to);
    const ResultSet sums = connection.select(
        "SELECT tanggal,SUM(nota),SUM(qty),SUM(nilai),SUM(dc),SUM(dcn),SUM(da),SUM(dan),SUM(sukses),SUM(gagal) FROM ("
        "SELECT tanggal,COUNT(DISTINCT nota) AS nota,SUM(qty) AS qty,SUM(totalharga) AS nilai,0 AS dc,0 AS dcn,"
        "0 AS da,0 AS dan,"
            + outcomeCountColumns(outcome, QStringLiteral("nota")) + " FROM penjualan" + range
            + " GROUP BY tanggal UNION ALL SELECT tanggal,0,0,0,COUNT(*),SUM(nominal),0,0,"
            + outcomeCountColumns(outcome, QStringLiteral("idx")) + " FROM transferdeposit" + range
            + " GROUP BY tanggal UNION ALL SELECT tanggal,0,0,0,0,0,COUNT(*),SUM(nominal),"
            + outcomeCountColumns(outcome, QStringLiteral("idx")) + " FROM depositagen" + range
            + " GROUP BY tanggal) AS d GROUP BY tanggal ORDER BY tanggal DESC",
        Retry::Yes);
    QList<QMetaType> types{QMetaType::fromType<QString>()};
    for (int column = 1; column < kDayColumns.size(); ++column)
        types << (isCount(column) ? QMetaType::fromType<qint64>() : QMetaType::fromType<double>());
    QList<QVariantList> rows;
    QVariantList total{kReportTotal};
    std::array<double, 9> totals{};
    for (const QVariantList &day : sums.rows()) {
        QVariantList row{day.at(0).toDate().toString(QStringLiteral("dd/MM/yyyy"))};
        for (int column = 1; column < kDayColumns.size(); ++column) {
            const double value = day.at(column).toDouble();
            totals[size_t(column - 1)] += value;
            row << (isCount(column) ? QVariant(qint64(value)) : QVariant(value));
        }
        rows << row;
    }
    for (int column = 1; column < kDayColumns.size(); ++column) {
        const double value = totals[size_t(column - 1)];
        total << (isCount(column) ? QVariant(qint64(value)) : QVariant(value));
    }
    rows << total;
    return ResultSet(kDayColumns, rows, types);
}

// Named headings over a statement's columns, keeping the driver's types.
ResultSet withHeadings(const ResultSet &rows, const QStringList &headings)
{
    QList<QMetaType> types;
    for (int column = 0; column < rows.columnCount(); ++column)
        types << rows.columnType(column);
    return ResultSet(headings, rows.rows(), types);
}

} // namespace

DailyReport dailyReport(Connection &connection, const QDate &from, const QDate &to)
{
    const QString range = inRange(from, to);
    DailyReport report{from, to, {}, {}, {}};
    report.days = reportDays(connection, from, to);
    // Summed first, then named: the join sees one row per product.
    report.products = withHeadings(
        connection.select("SELECT s.kodeproduk,IFNULL(produk.namaproduk,\"\"),s.qty,s.nilai FROM (SELECT kodeproduk,"
                          "SUM(qty) AS qty,SUM(totalharga) AS nilai FROM penjualan"
                + range
                + " GROUP BY kodeproduk) AS s LEFT JOIN produk ON produk.kodeproduk=s.kodeproduk ORDER BY s.nilai "
                  "DESC,s.kodeproduk",
            Retry::Yes),
        {QStringLiteral("Kode Produk"), QStringLiteral("Nama Produk"), QStringLiteral("Qty"), QStringLiteral("Nilai")});
    report.canvasers = withHeadings(
        connection.select(
            "SELECT c.id,IFNULL(MAX(canvaser.namacanvas),\"\"),SUM(c.nota),SUM(c.nilai),SUM(c.deposit) "
            "AS nilaideposit FROM (SELECT idcanvaser AS id,COUNT(DISTINCT nota) AS nota,SUM(totalharga) AS "
            "nilai,0 AS deposit FROM penjualan"
                + range + " GROUP BY idcanvaser UNION ALL SELECT idcanvaser,0,0,SUM(nominal) FROM transferdeposit"
                + range
                + " GROUP BY idcanvaser) AS c LEFT JOIN canvaser ON canvaser.idcanvaser=c.id GROUP BY c.id ORDER BY "
                  "SUM(c.nilai) DESC,nilaideposit DESC,c.id",
            Retry::Yes),
        {QStringLiteral("ID Canvaser"), QStringLiteral("Nama"), QStringLiteral("Nota"),
            QStringLiteral("Nilai Penjualan"), QStringLiteral("Nilai Deposit")});
    return report;
}

} // namespace kalawa
