#include "base/session.h"
#include "db/dberror.h"
#include "orders/sales.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

SalesOrder order(const QString &nota, const QList<SalesLine> &lines, const QString &method = "TUNAI")
{
    SalesOrder o;
    o.date = QDate(2026, 3, 14);
    o.time = "10:20:30";
    o.nota = nota;
    o.msisdn = "081234500001";
    o.canvaser = "CV01";
    o.paymentMethod = method;
    o.note = "catatan \"satu\"";
    o.lines = lines;
    return o;
}

// 3 of S5 and 2 of S10, with one untouched catalogue row between them.
QList<SalesLine> threeAndTwo()
{
    return {{"S5", "", "3", "5500", ""}, {"S20", "", "0", "20250", ""}, {"S10", "", "2", "10500", ""}};
}

QList<QVariantList> lines(Connection &c, const QString &nota)
{
    return c
        .select("SELECT kodeproduk,qty,totalharga,grandtotal,userid,statusbayar,approval,formatsms,flag FROM "
                "penjualan WHERE nota=\""
            + nota + "\" ORDER BY idx")
        .rows();
}

int rowCount(Connection &c)
{
    return c.select("SELECT COUNT(*) FROM penjualan").value(0, 0).toInt();
}

void storeNota(Connection &c, const QString &nota)
{
    c.exec("INSERT INTO penjualan (tanggal,nota,kodeproduk,qty) VALUES (\"2026-01-01\",\"" + nota + "\",\"S5\",1)");
}

} // namespace

class TestSales : public QObject
{
    Q_OBJECT
private slots:
    void numbering_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty table") << QStringList{} << "0001";
        QTest::newRow("after 0041") << QStringList{"0007", "0041", "0039"} << "0042";
        QTest::newRow("after 9999") << QStringList{"9999", "0100"} << "10000";
        QTest::newRow("after 10000") << QStringList{"9999", "10000"} << "10001";
        // A short nota typed by hand would otherwise give "01" at every save.
        QTest::newRow("only short notas") << QStringList{"12", "7"} << "0001";
    }

    void numbering()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, next);
        TestDatabase db(true, true);
        for (const QString &nota : stored)
            storeNota(db.connection(), nota);
        QCOMPARE(nextNota(db.connection(), "penjualan"), next);
        const SalesSave saved
            = saveSalesOrder(db.connection(), order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
        QCOMPARE(saved.result, SalesSave::Saved);
        QCOMPARE(saved.nota, next);
        QCOMPARE(lines(db.connection(), next).size(), 2);
    }

    void nonNumericNotaStopsTheSave()
    {
        TestDatabase db(true, true);
        storeNota(db.connection(), "0001");
        storeNota(db.connection(), "A002");
        try {
            saveSalesOrder(db.connection(), order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
            QFAIL("saved");
        } catch (const InputError &e) {
            QVERIFY(e.message().contains("A002"));
        }
        QCOMPARE(rowCount(db.connection()), 2);
    }

    void savedLines()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Quantities of 0 are not stored; every line carries the grand total.
        QCOMPARE(saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir").nota, QString("0001"));
        QCOMPARE(lines(c, "0001"),
            (QList<QVariantList>{{"S5", 3.0, 16500.0, 37500.0, "kasir", "BELUM BAYAR", "", "", 0},
                {"S10", 2.0, 21000.0, 37500.0, "kasir", "BELUM BAYAR", "", "", 0}}));
        const std::optional<SalesOrder> loaded = loadSalesOrder(c, "0001");
        QVERIFY(loaded);
        QCOMPARE(loaded->note, QString("catatan \"satu\""));
        QCOMPARE(loaded->date, QDate(2026, 3, 14));
        QCOMPARE(loaded->time, QString("10:20:30"));
        QCOMPARE(loaded->lines.size(), 2);
        QCOMPARE(loaded->lines.at(1).name, QString("Simpati 10.000"));
        QCOMPARE(loaded->lines.at(1).subtotal, QString("21000"));
        QVERIFY(!loadSalesOrder(c, "0002"));

        // Every quantity 0: nothing stored, yet the save goes on to its receipt.
        const SalesSave empty
            = saveSalesOrder(c, order(kAutoNota, {{"S5", "", "0", "5500", ""}}), SalesMode::New, "kasir");
        QCOMPARE(empty.result, SalesSave::Saved);
        QCOMPARE(rowCount(c), 2);

        // A typed nota that exists and is not approved gets the lines beside the old ones.
        QCOMPARE(saveSalesOrder(c, order("0001", {{"AS25", "", "1", "25000", ""}}), SalesMode::New, "kasir").result,
            SalesSave::Saved);
        QCOMPARE(lines(c, "0001").size(), 3);
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("msisdn");
        QTest::addColumn<QString>("canvaser");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("no outlet") << "0800"
                                   << "CV01"
                                   << "1"
                                   << "1" << int(SalesSave::MissingOutlet) << "RS belum diisi ";
        QTest::newRow("no canvaser") << "081234500001"
                                     << "CV9"
                                     << "1"
                                     << "1" << int(SalesSave::MissingCanvaser) << "Canvaser belum diisi ";
        QTest::newRow("quantity") << "081234500001"
                                  << "CV01"
                                  << "2x"
                                  << "1" << int(SalesSave::InvalidNumber) << "Qty baris 2 (S10) bukan angka: \"2x\"";
        QTest::newRow("price") << "081234500001"
                               << "CV01"
                               << "1"
                               << "" << int(SalesSave::InvalidNumber) << "Harga Satuan baris 2 (S10) bukan angka: \"\"";
    }

    void refusedSaves()
    {
        QFETCH(QString, msisdn);
        QFETCH(QString, canvaser);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(int, result);
        QFETCH(QString, message);
        TestDatabase db(true, true);
        SalesOrder o = order(kAutoNota, {{"S5", "", "1", "5500", ""}, {"S10", "", quantity, price, ""}});
        o.msisdn = msisdn;
        o.canvaser = canvaser;
        const SalesSave saved = saveSalesOrder(db.connection(), o, SalesMode::New, "kasir");
        QCOMPARE(int(saved.result), result);
        QCOMPARE(saved.message, message);
        QCOMPARE(rowCount(db.connection()), 0);
    }

    void changeReplacesTheLinesAtomically()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
        const QList<QVariantList> before = lines(c, "0001");

        // The server refuses the second new line after the delete has run.
        c.exec("CREATE TRIGGER refuse BEFORE INSERT ON penjualan FOR EACH ROW BEGIN IF NEW.kodeproduk=\"AS50\" THEN "
               "SIGNAL SQLSTATE \"45000\" SET MESSAGE_TEXT=\"ditolak\"; END IF; END");
        QVERIFY_THROWS_EXCEPTION(DbError,
            saveSalesOrder(c, order("0001", {{"AS25", "", "1", "25000", ""}, {"AS50", "", "1", "49500", ""}}),
                SalesMode::Change, "kasir2"));
        QCOMPARE(lines(c, "0001"), before);

        c.exec("DROP TRIGGER refuse");
        QCOMPARE(saveSalesOrder(c, order("0001", {{"AS50", "", "4", "49500", ""}}), SalesMode::Change, "kasir2").result,
            SalesSave::Saved);
        QCOMPARE(lines(c, "0001"),
            (QList<QVariantList>{{"AS50", 4.0, 198000.0, 198000.0, "kasir2", "BELUM BAYAR", "", "", 0}}));

        // Print-only checks and writes nothing.
        QCOMPARE(saveSalesOrder(c, order("0001", {{"S5", "", "9", "1", ""}}), SalesMode::PrintOnly, "x").result,
            SalesSave::Saved);
        QCOMPARE(lines(c, "0001").size(), 1);
    }

    void concurrentSavesGetDistinctNotas()
    {
        TestDatabase db(true, true);
        constexpr int kEach = 25;
        QStringList notas[2];
        const auto failures = db.onTwoConnections([&](Connection &c, int which) {
            for (int i = 0; i < kEach; ++i)
                notas[which] << saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "k").nota;
        });
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        QStringList all = notas[0] + notas[1];
        all.sort();
        all.removeDuplicates();
        QCOMPARE(all.size(), 2 * kEach);
        QCOMPARE(all.first(), QString("0001"));
        QCOMPARE(all.last(), QString("0050"));
        Connection &c = db.connection();
        QCOMPARE(c.select("SELECT COUNT(*),COUNT(DISTINCT nota) FROM penjualan").rows(),
            (QList<QVariantList>{{4 * kEach, 2 * kEach}}));
    }

    void settleAndApprove_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("needsSettlement");
        QTest::newRow("TIDAK") << "TUNAI" << false;
        QTest::newRow("YA") << "KREDIT" << true;
        QTest::newRow("not in the table") << "GIRO" << true;
    }

    void settleAndApprove()
    {
        QFETCH(QString, method);
        QFETCH(bool, needsSettlement);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        saveSalesOrder(c, order(kAutoNota, threeAndTwo(), method), SalesMode::New, "kasir");
        const Session session{"approver", "0A0B0C0D"};
        QCOMPARE(approvalNeedsSettlement(c, "0001"), needsSettlement);
        QCOMPARE(approveSalesOrder(c, "0001", session), !needsSettlement);
        if (needsSettlement) {
            QCOMPARE(lines(c, "0001").at(0).at(6), QVariant(""));
            settleSalesOrder(c, "0001", "kasir2");
            QVERIFY(!approvalNeedsSettlement(c, "0001"));
            QVERIFY(approveSalesOrder(c, "0001", session));
        }
        const QString status = needsSettlement ? "LUNAS|kasir2" : "BELUM BAYAR";
        const QString command = "ORDER.081234500001.3.S5,2.S10.1234";
        QCOMPARE(lines(c, "0001"),
            (QList<QVariantList>{{"S5", 3.0, 16500.0, 37500.0, "kasir", status, "approver|0A0B0C0D", command, 0},
                {"S10", 2.0, 21000.0, 37500.0, "kasir", status, "approver|0A0B0C0D", command, 0}}));

        // Sent, then approved again elsewhere: queued again for that workstation.
        c.exec("UPDATE penjualan SET flag=1");
        QVERIFY(approveSalesOrder(c, "0001", {"boss", "11112222"}));
        QCOMPARE(c.select("SELECT DISTINCT approval,flag FROM penjualan").rows(),
            (QList<QVariantList>{{"boss|11112222", 0}}));
        // The list shows the command with the PIN masked; the stored one keeps it for the modem.
        const ResultSet listed = searchSales(c, {{"", "500", QDate(2026, 3, 14), QDate(2026, 3, 14)}, "SEMUA", ""});
        QCOMPARE(listed.rowCount(), 2);
        QCOMPARE(listed.value(0, "formatsms"), QVariant("ORDER.081234500001.3.S5,2.S10.****"));
        QCOMPARE(c.select("SELECT DISTINCT formatsms FROM penjualan").firstText(), command);

        // Approved: change and delete are refused, typed lines too; nothing changes.
        const QList<QVariantList> approvedLines = lines(c, "0001");
        for (SalesMode mode : {SalesMode::New, SalesMode::Change}) {
            const SalesSave refused = saveSalesOrder(c, order("0001", {{"S5", "", "1", "1", ""}}), mode, "kasir");
            QCOMPARE(refused.result, SalesSave::Approved);
            QCOMPARE(refused.message, QString("Tidak dapat diubah, sudah diapproval !"));
        }
        QVERIFY(!deleteSalesOrder(c, "0001"));
        QCOMPARE(lines(c, "0001"), approvedLines);
        QVERIFY(isSettled("LUNAS|x") && !isSettled("LUNA") && !isSettled("BELUM BAYAR"));
    }

    void deleteRemovesEveryLine()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
        saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
        QVERIFY(deleteSalesOrder(c, "0001"));
        QCOMPARE(c.select("SELECT DISTINCT nota FROM penjualan").rows(), (QList<QVariantList>{{"0002"}}));
    }

    void searchAndTotals()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        SalesOrder a = order(kAutoNota, threeAndTwo());
        saveSalesOrder(c, a, SalesMode::New, "kasir");
        a.paymentMethod = "KREDIT";
        a.canvaser = "CV02";
        a.lines = {{"AS50", "", "1000", "49500", ""}};
        saveSalesOrder(c, a, SalesMode::New, "kasir");
        a.date = a.date.addDays(1);
        saveSalesOrder(c, a, SalesMode::New, "kasir");

        SalesFilter filter{{"", "500", QDate(2026, 3, 14), QDate(2026, 3, 14)}, "SEMUA", ""};
        ResultSet rows = searchSales(c, filter);
        QCOMPARE(rows.columns().size(), 19);
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.value(0, "kodeproduk"), QVariant("AS50"));
        QCOMPARE(rows.value(0, "flag"), QVariant("BELUM SMS"));
        QCOMPARE(salesTotals(c, filter), QString(" Qty = 1.005, SubTotal = 49.537.500"));

        filter.query.limit = "1";
        QCOMPARE(searchSales(c, filter).rowCount(), 1);
        QCOMPARE(salesTotals(c, filter), QString(" Qty = 1.005, SubTotal = 49.537.500"));
        filter.query.limit = "500";
        filter.paymentMethod = "TUNAI";
        QCOMPARE(searchSales(c, filter).rowCount(), 2);
        filter.paymentMethod = "SEMUA";
        filter.canvaser = "02";
        QCOMPARE(searchSales(c, filter).rowCount(), 1);
        filter.canvaser.clear();
        filter.query.key = "S1";
        QCOMPARE(searchSales(c, filter).rowCount(), 1);
        filter.query.key = "tidak ada";
        QCOMPARE(salesTotals(c, filter), QString(" Qty = 0, SubTotal = 0"));
        filter.query.limit = "5 OR 1";
        QVERIFY_THROWS_EXCEPTION(InputError, searchSales(c, filter));
    }
};

QTEST_GUILESS_MAIN(TestSales)
#include "tst_sales.moc"
