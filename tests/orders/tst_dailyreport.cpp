#include "db/sql.h"
#include "orders/dailyreport.h"
#include "support/testdatabase.h"

#include <QtTest>

#include <map>
#include <set>

using namespace kalawa;
using namespace kalawa::test;

namespace {

struct Line
{
    QDate day;
    QString nota;
    QString product;
    double qty;
    double total;
    QString canvaser;
    int flag;
    QString approval;
    QString respond;
};

struct Deposit
{
    QString table;
    QDate day;
    QString party;
    double nominal;
    int flag;
    QString approval;
    QString respond;
};

const QDate kFirst(2026, 3, 1);

// Three days of sales and deposits, and some outside the range.
const QList<Line> kLines{
    {kFirst, "J1", "S5", 2, 11000, "CV01", 1, "a|PC", "Transaksi berhasil"},
    {kFirst, "J1", "S10", 1, 10500, "CV01", 1, "a|PC", "Transaksi berhasil"},
    {kFirst, "J2", "S5", 1, 5500, "CV02", 1, "a|PC", "Transaksi gagal, saldo tidak cukup"},
    {kFirst.addDays(2), "J3", "S20", 3, 60750, "CV02", -1, "a|PC", ""},
    {kFirst.addDays(2), "J4", "S10", 4, 42000, "CV01", 0, "", ""},
    {kFirst.addDays(2), "J5", "S5", 1, 5500, "CV01", 1, "a|PC", "pesan lain"},
    {kFirst.addDays(9), "J6", "S5", 9, 49500, "CV01", 1, "a|PC", "berhasil"},
};
const QList<Deposit> kDeposits{
    {"transferdeposit", kFirst, "CV01", 100000, 1, "a|PC", "sukses"},
    {"transferdeposit", kFirst.addDays(1), "CV02", 50000, 1, "a|PC", "ditolak"},
    {"depositagen", kFirst.addDays(1), "AG01", 70000, 1, "a|PC", "berhasil"},
    {"depositagen", kFirst.addDays(1), "AG01", 30000, 0, "", ""},
    {"depositagen", kFirst.addDays(-1), "AG01", 30000, 1, "a|PC", "berhasil"},
};

void storeFixture(Connection &c)
{
    c.exec("INSERT INTO produk (kodeproduk,namaproduk) VALUES (\"S5\",\"Simpati 5\"),(\"S10\",\"Simpati 10\"),"
           "(\"S20\",\"Simpati 20\")");
    c.exec("INSERT INTO canvaser (idcanvaser,namacanvas) VALUES (\"CV01\",\"Asep\"),(\"CV02\",\"Dedi\")");
    for (const Line &l : kLines) {
        c.exec(
            "INSERT INTO penjualan (tanggal,nota,kodeproduk,qty,totalharga,idcanvaser,flag,approval,respond) VALUES ("
            + sql::date(l.day) + "," + sql::text(l.nota) + "," + sql::text(l.product) + "," + sql::number(l.qty) + ","
            + sql::number(l.total) + "," + sql::text(l.canvaser) + "," + sql::integer(l.flag) + ","
            + sql::text(l.approval) + "," + sql::text(l.respond) + ")");
    }
    for (const Deposit &d : kDeposits) {
        c.exec("INSERT INTO " + d.table + " (tanggal," + (d.table == "depositagen" ? "idagen" : "idcanvaser")
            + ",nominal,flag,approval,respond) VALUES (" + sql::date(d.day) + "," + sql::text(d.party) + ","
            + sql::number(d.nominal) + "," + sql::integer(d.flag) + "," + sql::text(d.approval) + ","
            + sql::text(d.respond) + ")");
    }
}

bool inRange(const QDate &day)
{
    return day >= kFirst && day <= kFirst.addDays(2);
}

// The outcome as a person reads the fixture's replies.
QString outcomeOf(int flag, const QString &approval, const QString &respond)
{
    if (approval.isEmpty())
        return "-";
    if (flag == 0)
        return "ANTRI";
    if (flag != 1)
        return "GAGAL";
    if (respond.contains("gagal") || respond.contains("ditolak"))
        return "GAGAL";
    return respond.contains("berhasil") || respond.contains("sukses") ? "SUKSES" : "?";
}

QVariantList numbers(const ResultSet &rows, int row)
{
    QVariantList values = rows.rows().at(row);
    for (QVariant &value : values) {
        if (value.typeId() != QMetaType::QString)
            value = value.toDouble();
    }
    return values;
}

} // namespace

class TestDailyReport : public QObject
{
    Q_OBJECT
private slots:
    void sumsOfTheRange()
    {
        TestDatabase db;
        Connection &c = db.connection();
        storeFixture(c);
        const DailyReport report = dailyReport(c, kFirst, kFirst.addDays(2));

        // Computed here from the fixture, day by day.
        struct Day
        {
            std::set<QString> notas, succeeded, failed;
            double qty = 0, sales = 0, canvaserDeposits = 0, canvaserValue = 0, agentDeposits = 0, agentValue = 0;
            int depositsSucceeded = 0, depositsFailed = 0;
        };
        std::map<QDate, Day> days;
        for (const Line &l : kLines) {
            if (!inRange(l.day))
                continue;
            Day &d = days[l.day];
            d.notas.insert(l.nota);
            d.qty += l.qty;
            d.sales += l.total;
            const QString outcome = outcomeOf(l.flag, l.approval, l.respond);
            if (outcome == "SUKSES")
                d.succeeded.insert(l.nota);
            if (outcome == "GAGAL")
                d.failed.insert(l.nota);
        }
        for (const Deposit &dep : kDeposits) {
            if (!inRange(dep.day))
                continue;
            Day &d = days[dep.day];
            const bool agent = dep.table == "depositagen";
            (agent ? d.agentDeposits : d.canvaserDeposits) += 1;
            (agent ? d.agentValue : d.canvaserValue) += dep.nominal;
            const QString outcome = outcomeOf(dep.flag, dep.approval, dep.respond);
            d.depositsSucceeded += outcome == "SUKSES";
            d.depositsFailed += outcome == "GAGAL";
        }
        QList<QVariantList> expected;
        QVariantList total{"TOTAL", 0., 0., 0., 0., 0., 0., 0., 0., 0.};
        for (auto it = days.rbegin(); it != days.rend(); ++it) {
            const Day &d = it->second;
            const QVariantList row{it->first.toString("dd/MM/yyyy"), double(d.notas.size()), d.qty, d.sales,
                d.canvaserDeposits, d.canvaserValue, d.agentDeposits, d.agentValue,
                double(d.succeeded.size() + d.depositsSucceeded), double(d.failed.size() + d.depositsFailed)};
            expected << row;
            for (int i = 1; i < row.size(); ++i)
                total[i] = total[i].toDouble() + row[i].toDouble();
        }
        expected << total;
        QCOMPARE(report.days.columns(),
            (QStringList{"Tanggal", "Nota Penjualan", "Qty", "Nilai Penjualan", "Deposit Canvaser",
                "Nilai Deposit Canvaser", "Deposit Agen", "Nilai Deposit Agen", "Sukses", "Gagal"}));
        QCOMPARE(report.days.rowCount(), 4);
        for (int row = 0; row < expected.size(); ++row)
            QCOMPARE(numbers(report.days, row), expected.at(row));

        // Per product and per canvaser, highest value first.
        std::map<QString, std::pair<double, double>> products;
        std::map<QString, std::tuple<std::set<QString>, double, double>> canvasers;
        for (const Line &l : kLines) {
            if (!inRange(l.day))
                continue;
            products[l.product].first += l.qty;
            products[l.product].second += l.total;
            std::get<0>(canvasers[l.canvaser]).insert(l.nota);
            std::get<1>(canvasers[l.canvaser]) += l.total;
        }
        for (const Deposit &dep : kDeposits) {
            if (inRange(dep.day) && dep.table == "transferdeposit")
                std::get<2>(canvasers[dep.party]) += dep.nominal;
        }
        const QMap<QString, QString> names{
            {"S5", "Simpati 5"}, {"S10", "Simpati 10"}, {"S20", "Simpati 20"}, {"CV01", "Asep"}, {"CV02", "Dedi"}};
        QCOMPARE(report.products.rowCount(), int(products.size()));
        double previous = std::numeric_limits<double>::max();
        for (int row = 0; row < report.products.rowCount(); ++row) {
            const QString code = report.products.value(row, 0).toString();
            QCOMPARE(numbers(report.products, row),
                (QVariantList{code, names[code], products[code].first, products[code].second}));
            QVERIFY(products[code].second <= previous);
            previous = products[code].second;
        }
        QCOMPARE(report.canvasers.rowCount(), int(canvasers.size()));
        for (int row = 0; row < report.canvasers.rowCount(); ++row) {
            const QString id = report.canvasers.value(row, 0).toString();
            const auto &[notas, sales, deposits] = canvasers[id];
            QCOMPARE(
                numbers(report.canvasers, row), (QVariantList{id, names[id], double(notas.size()), sales, deposits}));
        }
    }

    void emptyRangeHasOnlyTheTotal()
    {
        TestDatabase db;
        const DailyReport report = dailyReport(db.connection(), kFirst, kFirst);
        QCOMPARE(numbers(report.days, 0), (QVariantList{"TOTAL", 0., 0., 0., 0., 0., 0., 0., 0., 0.}));
        QCOMPARE(report.days.rowCount(), 1);
        QVERIFY(report.products.isEmpty());
        QVERIFY(report.canvasers.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDailyReport)
#include "tst_dailyreport.moc"
