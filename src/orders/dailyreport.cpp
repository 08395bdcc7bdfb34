#include "dailyreport.h"

#include "db/connection.h"
#include "db/sql.h"
#include "shop/replyoutcome.h"

#include <QHash>

#include <algorithm>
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

// Codes compare as their columns do: without regard to case or trailing blanks.
QString codeKey(const QString &code)
{
    QString key = code.toCaseFolded();
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

struct ProductSales
{
    QString code;
    double qty = 0;
    double value = 0;
};

struct CanvaserSales
{
    QString code;
    qint64 notas = 0;
    double sales = 0;
    double deposits = 0;
};

// The names of the rows' codes in a master table, by codeKey.
template <typename Row>
QHash<QString, QString> namesOf(Connection &connection, const QString &table, const QString &codeColumn,
    const QString &nameColumn, const QList<Row> &rows)
{
    QHash<QString, QString> names;
    if (rows.isEmpty())
        return names;
    QStringList literals;
    for (const Row &row : rows)
        literals << sql::text(row.code);
    const ResultSet found = connection.select("SELECT " + codeColumn + "," + nameColumn + " FROM " + table + " WHERE "
            + codeColumn + " IN (" + literals.join(QLatin1Char(',')) + ")",
        Retry::Yes);
    for (const QVariantList &row : found.rows())
        names.insert(codeKey(row.at(0).toString()), row.at(1).toString());
    return names;
}

// Where the row of a code is in rows, a new row added for a new code.
template <typename Row> qsizetype indexOf(QHash<QString, qsizetype> &index, QList<Row> &rows, const QString &code)
{
    const QString key = codeKey(code);
    const auto found = index.constFind(key);
    if (found != index.cend())
        return *found;
    index.insert(key, rows.size());
    rows.append({code});
    return rows.size() - 1;
}

// The product and canvaser grids from one pass over the lines: summed per
// canvaser and product, with each canvaser's distinct notas on its rollup
// row (a nota counts once however many products it holds).
void reportProductsAndCanvasers(Connection &connection, const QString &range, DailyReport &report)
{
    const ResultSet sums
        = connection.select("SELECT idcanvaser,kodeproduk,COUNT(DISTINCT nota),SUM(qty),SUM(totalharga) FROM penjualan"
                + range + " GROUP BY idcanvaser,kodeproduk WITH ROLLUP",
            Retry::Yes);
    QList<ProductSales> products;
    QHash<QString, qsizetype> productAt;
    QList<CanvaserSales> canvasers;
    QHash<QString, qsizetype> canvaserAt;
    const auto canvaser
        = [&](const QString &id) -> CanvaserSales & { return canvasers[indexOf(canvaserAt, canvasers, id)]; };
    for (const QVariantList &row : sums.rows()) {
        if (row.at(0).isNull())
            continue; // the range's total
        if (row.at(1).isNull()) {
            CanvaserSales &sold = canvaser(row.at(0).toString());
            sold.notas += row.at(2).toLongLong();
            sold.sales += row.at(4).toDouble();
            continue;
        }
        ProductSales &product = products[indexOf(productAt, products, row.at(1).toString())];
        product.qty += row.at(3).toDouble();
        product.value += row.at(4).toDouble();
    }
    const ResultSet deposits = connection.select(
        "SELECT idcanvaser,SUM(nominal) FROM transferdeposit" + range + " GROUP BY idcanvaser", Retry::Yes);
    for (const QVariantList &row : deposits.rows())
        canvaser(row.at(0).toString()).deposits += row.at(1).toDouble();

    const auto byCode = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    std::sort(products.begin(), products.end(), [&](const ProductSales &a, const ProductSales &b) {
        return a.value != b.value ? a.value > b.value : byCode(a.code, b.code);
    });
    std::sort(canvasers.begin(), canvasers.end(), [&](const CanvaserSales &a, const CanvaserSales &b) {
        if (a.sales != b.sales)
            return a.sales > b.sales;
        return a.deposits != b.deposits ? a.deposits > b.deposits : byCode(a.code, b.code);
    });

    const QHash<QString, QString> productNames = namesOf(
        connection, QStringLiteral("produk"), QStringLiteral("kodeproduk"), QStringLiteral("namaproduk"), products);
    QList<QVariantList> productRows;
    for (const ProductSales &product : products)
        productRows.append({product.code, productNames.value(codeKey(product.code)), product.qty, product.value});
    const QMetaType text = QMetaType::fromType<QString>();
    const QMetaType real = QMetaType::fromType<double>();
    report.products = ResultSet(
        {QStringLiteral("Kode Produk"), QStringLiteral("Nama Produk"), QStringLiteral("Qty"), QStringLiteral("Nilai")},
        productRows, {text, text, real, real});

    const QHash<QString, QString> canvaserNames = namesOf(
        connection, QStringLiteral("canvaser"), QStringLiteral("idcanvaser"), QStringLiteral("namacanvas"), canvasers);
    QList<QVariantList> canvaserRows;
    for (const CanvaserSales &sold : canvasers)
        canvaserRows.append(
            {sold.code, canvaserNames.value(codeKey(sold.code)), sold.notas, sold.sales, sold.deposits});
    report.canvasers = ResultSet({QStringLiteral("ID Canvaser"), QStringLiteral("Nama"), QStringLiteral("Nota"),
                                     QStringLiteral("Nilai Penjualan"), QStringLiteral("Nilai Deposit")},
        canvaserRows, {text, text, QMetaType::fromType<qint64>(), real, real});
}

} // namespace

DailyReport dailyReport(Connection &connection, const QDate &from, const QDate &to)
{
    DailyReport report{from, to, {}, {}, {}};
    report.days = reportDays(connection, from, to);
    reportProductsAndCanvasers(connection, inRange(from, to), report);
    return report;
}

} // namespace kalawa
