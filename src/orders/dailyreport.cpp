/*
 * Builds a DailyReport out of three ledger summaries. The day sums become a grid with a total row.
 * The product and canvaser sums get the name of each code from its master table, inserted as the
 * second column. Every grid is a ResultSet with fixed column titles and explicit types, integer
 * for counts and double for quantities and values. This means up to five queries in all: three
 * summaries and one name lookup for each non-empty grid.
 */
#include "dailyreport.h"

#include "db/connection.h"
#include "db/sql.h"
#include "ledger/daysummary.h"

#include <QHash>

#include <array>

namespace kalawa {

namespace {

// Column 0 is the date and columns 1 to 9 are sums, which matches the nine totals.
const QStringList kDayColumns{QStringLiteral("Tanggal"), QStringLiteral("Nota Penjualan"), QStringLiteral("Qty"),
    QStringLiteral("Nilai Penjualan"), QStringLiteral("Deposit Canvaser"), QStringLiteral("Nilai Deposit Canvaser"),
    QStringLiteral("Deposit Agen"), QStringLiteral("Nilai Deposit Agen"), QStringLiteral("Sukses"),
    QStringLiteral("Gagal")};

// Counts are whole numbers, quantities and values may have decimals.
bool isCount(int column)
{
    // Columns 1, 4, 6, 8 and 9 are the counts: notas, the two deposit counts, successes and
    // failures.
    return column == 1 || column == 4 || column == 6 || column >= 8;
}

// The day grid, its last row the sum of the days. A nota belongs to one
// day, so the days' notas add up to the range's.
ResultSet reportDays(const ResultSet &sums)
{
    QList<QMetaType> types{QMetaType::fromType<QString>()};
    for (int column = 1; column < kDayColumns.size(); ++column)
        types << (isCount(column) ? QMetaType::fromType<qint64>() : QMetaType::fromType<double>());
    QList<QVariantList> rows;
    QVariantList total{kReportTotal};
    std::array<double, 9> totals{};
    for (const QVariantList &day : sums.rows()) {
        QVariantList row{day.at(0).toDate().toString(QStringLiteral("dd/MM/yyyy"))};
        for (int column = 1; column < kDayColumns.size(); ++column) {
            // Every sum is added as a double. Count columns are then cut to an integer, so 3.0
            // gives 3.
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
    // The total row is added even when there are no days, so an empty range gives one row of
    // zeros.
    rows << total;
    return ResultSet(kDayColumns, rows, types);
}

// Codes compare as their columns do: without regard to case or trailing blanks.
QString codeKey(const QString &code)
{
    // "AB01  " and "ab01" give the same key.
    QString key = code.toCaseFolded();
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

// The rows of a grid whose first column is a code of a master table, with the
// code's name from that table put second.
QList<QVariantList> withNames(Connection &connection, const QString &table, const QString &codeColumn,
    const QString &nameColumn, const QList<QVariantList> &rows)
{
    // No rows means no lookup, so an empty IN () list is never sent.
    if (rows.isEmpty())
        return rows;
    QStringList literals;
    for (const QVariantList &row : rows)
        literals << sql::text(row.at(0).toString());
    const ResultSet found = connection.select("SELECT " + codeColumn + "," + nameColumn + " FROM " + table + " WHERE "
            + codeColumn + " IN (" + literals.join(QLatin1Char(',')) + ")",
        Retry::Yes);
    QHash<QString, QString> names;
    for (const QVariantList &row : found.rows())
        names.insert(codeKey(row.at(0).toString()), row.at(1).toString());
    QList<QVariantList> named;
    for (QVariantList row : rows) {
        // A code with no match gets an empty name. The insert moves the other columns one place to
        // the right.
        row.insert(1, names.value(codeKey(row.at(0).toString())));
        named << row;
    }
    return named;
}

void reportProductsAndCanvasers(Connection &connection, DailyReport &report)
{
    const QMetaType text = QMetaType::fromType<QString>();
    const QMetaType real = QMetaType::fromType<double>();
    const ResultSet products = summaryOfProducts(connection, report.from, report.to);
    // Summary rows of code, quantity and value become four columns once the name is inserted.
    report.products = ResultSet(
        {QStringLiteral("Kode Produk"), QStringLiteral("Nama Produk"), QStringLiteral("Qty"), QStringLiteral("Nilai")},
        withNames(connection, QStringLiteral("produk"), QStringLiteral("kodeproduk"), QStringLiteral("namaproduk"),
            products.rows()),
        {text, text, real, real});

    QList<QVariantList> canvasers = summaryOfCanvasers(connection, report.from, report.to).rows();
    for (QVariantList &row : canvasers)
        row[1] = row.at(1).toLongLong();
    report.canvasers = ResultSet({QStringLiteral("ID Canvaser"), QStringLiteral("Nama"), QStringLiteral("Nota"),
                                     QStringLiteral("Nilai Penjualan"), QStringLiteral("Nilai Deposit")},
        withNames(connection, QStringLiteral("canvaser"), QStringLiteral("idcanvaser"), QStringLiteral("namacanvas"),
            canvasers),
        {text, text, QMetaType::fromType<qint64>(), real, real});
}

} // namespace

DailyReport dailyReport(Connection &connection, const QDate &from, const QDate &to)
{
    // The three grids start empty and are filled in order: first the days, then the products and
    // canvasers.
    DailyReport report{from, to, {}, {}, {}};
    report.days = reportDays(summaryOfDays(connection, from, to));
    reportProductsAndCanvasers(connection, report);
    return report;
}

} // namespace kalawa
