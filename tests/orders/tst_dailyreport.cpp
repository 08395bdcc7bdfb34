/*
 * Checks the daily report against figures the test works out itself from the same sales
 * (penjualan) and deposit rows. It also checks that the stored day summary always equals one
 * summed again from the orders. storeFixture writes the constant lists kLines and kDeposits, and
 * the first test rebuilds every expected figure from those same lists, so editing a list changes
 * both sides together. The later tests drive saving, changing, deleting and approving orders,
 * modem claims and replies, direct table writes, changed reply patterns and two concurrent
 * writers, and then compare summaryRows with summedAgain.
 */
#include "base/session.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"
#include "modem/dispatchstore.h"
#include "orders/dailyreport.h"
#include "orders/deposits.h"
#include "orders/sales.h"
#include "support/daysummarycheck.h"
#include "support/testdatabase.h"

#include <QtTest>

#include <map>
#include <set>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// One sales line as stored in penjualan; several lines can share a nota, and the report counts
// notas, not lines.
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

// One deposit row; table picks transferdeposit, where party is a canvaser id, or depositagen,
// where party is an agent id.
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

// First reported day; most tests report from here through the next two days.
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
// The agent deposit one day before kFirst falls outside the range, like sale J6 nine days after
// it.
const QList<Deposit> kDeposits{
    {"transferdeposit", kFirst, "CV01", 100000, 1, "a|PC", "sukses"},
    {"transferdeposit", kFirst.addDays(1), "CV02", 50000, 1, "a|PC", "ditolak"},
    {"depositagen", kFirst.addDays(1), "AG01", 70000, 1, "a|PC", "berhasil"},
    {"depositagen", kFirst.addDays(1), "AG01", 30000, 0, "", ""},
    {"depositagen", kFirst.addDays(-1), "AG01", 30000, 1, "a|PC", "berhasil"},
};

// Stores products, canvasers and every fixture row, using the column idagen for depositagen and
// idcanvaser otherwise; classifyStoredReplies runs last, once every reply is stored.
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
    classifyStoredReplies(c);
}

// Inclusive: kFirst, kFirst+1 and kFirst+2.
bool inRange(const QDate &day)
{
    return day >= kFirst && day <= kFirst.addDays(2);
}

// The outcome as a person reads the fixture's replies.
QString outcomeOf(int flag, const QString &approval, const QString &respond)
{
    // Approval is tested first, so an empty approval reads "-" even with flag 0; J4 and the
    // unapproved agent deposit count as neither success nor failure, not as ANTRI.
    if (approval.isEmpty())
        return "-";
    if (flag == 0)
        return "ANTRI";
    // Any flag other than 0 or 1, such as J3's -1, is a failure whatever the reply says.
    if (flag != 1)
        return "GAGAL";
    // Failure words are tested before success words, so a reply holding both reads as failed;
    // "pesan lain" matches none and gives "?", which is counted nowhere.
    if (respond.contains("gagal") || respond.contains("ditolak"))
        return "GAGAL";
    return respond.contains("berhasil") || respond.contains("sukses") ? "SUKSES" : "?";
}

// Turns every non-string cell into a double, so whole numbers read from the database compare equal
// to the double expectations; dates, codes and names stay strings.
QVariantList numbers(const ResultSet &rows, int row)
{
    QVariantList values = rows.rows().at(row);
    for (QVariant &value : values) {
        if (value.typeId() != QMetaType::QString)
            value = value.toDouble();
    }
    return values;
}

// A cash (TUNAI) order at a fixed time for canvaser CV01; only the day, nota and lines vary.
SalesOrder sale(const QDate &day, const QString &nota, const QList<SalesLine> &lines)
{
    return {day, "10:00:00", nota, "081234500001", "CV01", "TUNAI", "", lines};
}

// A cash transfer whose nota is to be assigned (kAutoNota), for the given partner id and amount
// text.
DepositTransfer transfer(const QDate &day, const QString &id, const QString &amount)
{
    return {day, "10:00:00", kAutoNota, id, amount, "", "TUNAI"};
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
            // succeeded and failed hold notas, not lines, so J1's two successful lines count once.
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
            // Each bool adds 0 or 1, so "-" and "?" deposits add to neither count.
            d.depositsSucceeded += outcome == "SUKSES";
            d.depositsFailed += outcome == "GAGAL";
        }
        // Worked result: kFirst has 2 notas, qty 4, sales 27000, a 100000 transfer, 2 successes
        // (J1 and the "sukses" transfer) and 1 failure (J2); kFirst+1 has a failed 50000 transfer,
        // two agent deposits worth 100000, 1 success and 1 failure; kFirst+2 has 3 notas, qty 8,
        // sales 108250 and 1 failure (J3).
        QList<QVariantList> expected;
        QVariantList total{"TOTAL", 0., 0., 0., 0., 0., 0., 0., 0., 0.};
        // Rows run newest day first, then a TOTAL row that sums each numeric column.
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
        // Three days plus TOTAL; kFirst+1 gets a row from its deposits alone.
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
        // Only transfers count as canvaser deposits (CV01 100000, CV02 50000); agent deposits are
        // left out.
        for (const Deposit &dep : kDeposits) {
            if (inRange(dep.day) && dep.table == "transferdeposit")
                std::get<2>(canvasers[dep.party]) += dep.nominal;
        }
        const QMap<QString, QString> names{
            {"S5", "Simpati 5"}, {"S10", "Simpati 10"}, {"S20", "Simpati 20"}, {"CV01", "Asep"}, {"CV02", "Dedi"}};
        // The expected order is S20 (60750), S10 (52500), S5 (22000); the loop takes the code from
        // each row and checks that values never rise.
        QCOMPARE(report.products.rowCount(), int(products.size()));
        double previous = std::numeric_limits<double>::max();
        for (int row = 0; row < report.products.rowCount(); ++row) {
            const QString code = report.products.value(row, 0).toString();
            QCOMPARE(numbers(report.products, row),
                (QVariantList{code, names[code], products[code].first, products[code].second}));
            QVERIFY(products[code].second <= previous);
            previous = products[code].second;
        }
        // Canvaser rows are looked up by id, so their order is not checked: CV01 expects 3 notas
        // (J1, J4, J5), 69000 in sales and 100000 in deposits; CV02 expects 2 notas, 66250 and
        // 50000.
        QCOMPARE(report.canvasers.rowCount(), int(canvasers.size()));
        for (int row = 0; row < report.canvasers.rowCount(); ++row) {
            const QString id = report.canvasers.value(row, 0).toString();
            const auto &[notas, sales, deposits] = canvasers[id];
            QCOMPARE(
                numbers(report.canvasers, row), (QVariantList{id, names[id], double(notas.size()), sales, deposits}));
        }
    }

    // With no rows stored, days still holds one all-zero TOTAL row, while products and canvasers
    // hold none.
    void emptyRangeHasOnlyTheTotal()
    {
        TestDatabase db;
        const DailyReport report = dailyReport(db.connection(), kFirst, kFirst);
        QCOMPARE(numbers(report.days, 0), (QVariantList{"TOTAL", 0., 0., 0., 0., 0., 0., 0., 0., 0.}));
        QCOMPARE(report.days.rowCount(), 1);
        QVERIFY(report.products.isEmpty());
        QVERIFY(report.canvasers.isEmpty());
    }

    // Saves, a change that moves an order to another day, a delete, approvals
    // and the worker's claim and reply: the summary kept along the way is the
    // one summed again from the orders.
    void everyChangeOfAnOrderKeepsTheSummary()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        const Session approver{"boss", "0A0B0C0D"};
        const auto save
            = [&](const SalesOrder &order, SalesMode mode) { return saveSalesOrder(c, order, mode, "kasir").nota; };
        // Automatic notas run 0001, 0002, 0003 in the order the orders are saved.
        QCOMPARE(
            save(sale(today, kAutoNota, {{"S5", "", "3", "5500", ""}, {"S10", "", "2", "10500", ""}}), SalesMode::New),
            QString("0001"));
        QCOMPARE(
            save(sale(today.addDays(-3), kAutoNota, {{"S5", "", "1", "5500", ""}}), SalesMode::New), QString("0002"));
        QCOMPARE(save(sale(today, kAutoNota, {{"S20", "", "1", "20250", ""}}), SalesMode::New), QString("0003"));
        // The change moves 0002 from three days ago to two days ago and replaces its single line
        // with two.
        save(sale(today.addDays(-2), "0002", {{"S10", "", "4", "10500", ""}, {"S20", "", "1", "20250", ""}}),
            SalesMode::Change);
        // With 0003 deleted, today keeps only 0001.
        QVERIFY(deleteSalesOrder(c, "0003"));
        QCOMPARE(approveSalesOrder(c, "0001", approver), QString());

        const DepositFlow &transfers = depositFlow(PartnerKind::Canvaser);
        QCOMPARE(
            saveDeposit(c, transfers, transfer(today, "CV01", "150000"), false, "kasir").result, DepositSave::Saved);
        QCOMPARE(saveDeposit(
                     c, depositFlow(PartnerKind::Agent), transfer(today.addDays(-1), "AG01", "70000"), false, "kasir")
                     .result,
            DepositSave::Saved);
        QCOMPARE(approveDeposit(c, transfers, "0001", approver), QString());
        DispatchStore store(c, approver.workstation);
        // Each queue must have exactly one pending command today; it is claimed first and then
        // given its reply.
        const QList<std::pair<CommandQueue, QString>> replies{
            {CommandQueue::Sales, "Transaksi gagal, saldo tidak cukup"},
            {CommandQueue::CanvaserDeposit, "Deposit berhasil"}};
        for (const auto &[queue, reply] : replies) {
            const QList<QueuedCommand> pending = store.pendingCommands(queue, today);
            QCOMPARE(pending.size(), 1);
            QVERIFY(store.claim(queue, pending.first(), today));
            store.storeResult(queue, pending.first().nota, today, true, reply);
        }

        // A result of 0 means every step above already kept the summary up to date, so no day in
        // the last thirty needed counting again.
        QCOMPARE(refreshDaySummary(c, today.addDays(-30), today), 0);
        const QList<QVariantList> kept = summaryRows(c);
        QCOMPARE(kept.size(), 9);
        QCOMPARE(kept, summedAgain(c));
        const DailyReport report = dailyReport(c, today.addDays(-3), today);
        // Today: one nota (0001), qty 3+2 = 5, sales 3×5500 + 2×10500 = 37500, the 150000
        // transfer, one success (the "Deposit berhasil" reply) and one failure (the sales reply).
        QCOMPARE(numbers(report.days, 0),
            (QVariantList{today.toString("dd/MM/yyyy"), 1., 5., 37500., 1., 150000., 0., 0., 1., 1.}));
        QCOMPARE(report.days.rowCount(), 4); // today, yesterday's agent deposit, the changed order, TOTAL
    }

    // Orders written by other means, and reply patterns changed since a day
    // was counted: the next report counts those days again.
    void daysThatDoNotAddUpAreCountedAgain()
    {
        TestDatabase db;
        Connection &c = db.connection();
        storeFixture(c);
        const QDate last = kFirst.addDays(2);
        // The first call counts the three fixture days; the second finds them all matching and
        // returns 0.
        QCOMPARE(refreshDaySummary(c, kFirst, last), 3);
        QCOMPARE(refreshDaySummary(c, kFirst, last), 0);

        // This direct insert and the delete below bypass the summary, so kFirst+2 and kFirst+1
        // stop adding up, and the next refresh recounts those 2 days.
        c.exec("INSERT INTO penjualan (tanggal,nota,kodeproduk,qty,totalharga,idcanvaser) VALUES (" + sql::date(last)
            + ",\"J9\",\"S5\",1,5500,\"CV02\")");
        c.exec("DELETE FROM depositagen WHERE flag=0");
        QCOMPARE(refreshDaySummary(c, kFirst, last), 2);
        // kFirst+2 now has notas J3, J4, J5 and J9 = 4, qty 3+4+1+1 = 9, and sales 108250+5500 =
        // 113750.
        QCOMPARE(numbers(dailyReport(c, last, last).days, 0),
            (QVariantList{last.toString("dd/MM/yyyy"), 4., 9., 113750., 0., 0., 0., 0., 0., 1.}));

        // Only "berhasil" is known now, and it means refused.
        QCOMPARE(saveReplyPatterns(c, {{"1", "berhasil", kGagal}}), QString());
        // With only that pattern, J1's "Transaksi berhasil" becomes the day's one failure, while
        // J2's reply and the "sukses" transfer match nothing and count as neither.
        const DailyReport report = dailyReport(c, kFirst, kFirst);
        QCOMPARE(numbers(report.days, 0),
            (QVariantList{kFirst.toString("dd/MM/yyyy"), 2., 4., 27000., 1., 100000., 0., 0., 0., 1.}));
        // Days counted under the old patterns are stale again; after this refresh the kept summary
        // matches a fresh sum.
        QCOMPARE(refreshDaySummary(c, kFirst, last), 2);
        QCOMPARE(summaryRows(c), summedAgain(c));
    }

    // Two workstations writing the same day at once, each through its own
    // connection: sales on one, transfers on the other.
    void writesOfOneDayAtOnceKeepTheSummaryExact()
    {
        TestDatabase db(true, true);
        const QDate today = QDate::currentDate();
        // Connection 0 saves ten sales with qty 1 to 10 and connection 1 saves ten transfers of
        // 1000 to 10000; an empty failure text is expected from each.
        const auto failures = db.onTwoConnections([&](Connection &c, int which) {
            for (int i = 1; i <= 10; ++i) {
                if (which == 0)
                    saveSalesOrder(c, sale(today, kAutoNota, {{"S5", "", QString::number(i), "5500", ""}}),
                        SalesMode::New, "kasir");
                else
                    saveDeposit(c, depositFlow(PartnerKind::Canvaser),
                        transfer(today, "CV01", QString::number(i * 1000)), false, "kasir");
            }
        });
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        Connection &c = db.connection();
        const QList<QVariantList> kept = summaryRows(c);
        QCOMPARE(kept.size(), 3); // the day, its product, its canvaser
        // qty 1+…+10 = 55 and value 55 × 5500 = 302500, from ten rows, ten notas and ten canvaser
        // deposits.
        QCOMPARE(kept.first().mid(3, 5), (QVariantList{10, 10, 55., 302500., 10})); // baris, nota, qty, nilai, dc
        QCOMPARE(kept, summedAgain(c));
    }
};

QTEST_GUILESS_MAIN(TestDailyReport)
#include "tst_dailyreport.moc"
