/*
 * Tests saving, numbering, loading, approving, settling, deleting and searching sales orders, each
 * test on a database of its own. Orders are built with order() and line lists such as
 * threeAndTwo(), then saved through saveSalesOrder in New, Change or PrintOnly mode. The stored
 * penjualan rows are read back through lines() or direct selects. Some refusals come back as a
 * SalesSave result with a message, others as a thrown InputError or DbError, and each refusal test
 * also checks that no row was written or changed. For some payment methods approval waits on
 * settlement, and an approved nota refuses any later save or deletion.
 */
#include "base/session.h"
#include "db/dberror.h"
#include "ledger/replyoutcome.h"
#include "orders/sales.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Outlet 081234500001 and canvaser CV01 must exist in the test database; refusedSaves swaps them
// for absent ones. The note holds double quotes, and a save followed by a load shows that they
// survive.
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
    // 3 × 5500 = 16500 and 2 × 10500 = 21000, grand total 37500; the S20 line has quantity 0 and
    // is not stored, so two rows remain.
    return {{"S5", "", "3", "5500", ""}, {"S20", "", "0", "20250", ""}, {"S10", "", "2", "10500", ""}};
}

// Reads a nota's rows in saved order by idx; positions 4 to 8 are user, payment status, approval,
// command and flag.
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

// Stores a minimal one-line order under the given nota, just enough for numbering to see it.
void storeNota(Connection &c, const QString &nota)
{
    c.exec("INSERT INTO penjualan (tanggal,nota,kodeproduk,qty) VALUES (\"2026-01-01\",\"" + nota + "\",\"S5\",1)");
}

} // namespace

class TestSales : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the notas stored before the save, the nota expected next, and whether the
    // table has its nota length column and index.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("converted"); // the table has its nota length index
        QTest::newRow("empty table") << QStringList{} << "0001" << true;
        // The highest numeric nota plus one, zero-padded to four digits: 0041 gives 0042 whatever
        // order the rows were stored in.
        QTest::newRow("after 0041") << QStringList{"0007", "0041", "0039"} << "0042" << true;
        // Past 9999 the nota grows to five digits.
        QTest::newRow("after 9999") << QStringList{"9999", "0100"} << "10000" << true;
        QTest::newRow("after 10000") << QStringList{"9999", "10000"} << "10001" << true;
        // A short nota typed by hand would otherwise give "01" at every save.
        QTest::newRow("only short notas") << QStringList{"12", "7"} << "0001" << true;
        // An old table numbers the same before a setting user converts it.
        QTest::newRow("old table, after 10000") << QStringList{"9999", "10000", "12"} << "10001" << false;
        QTest::newRow("old table, empty") << QStringList{} << "0001" << false;
    }

    void numbering()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, next);
        QFETCH(bool, converted);
        TestDatabase db(true, true);
        // Dropping notalen and its index gives the old table layout; the expected notas must not
        // change.
        if (!converted)
            db.connection().exec("ALTER TABLE penjualan DROP INDEX notalen, DROP COLUMN notalen");
        for (const QString &nota : stored)
            storeNota(db.connection(), nota);
        // nextNota predicts the nota, and the save must take exactly that one.
        QCOMPARE(nextNota(db.connection(), OrderTable::Sales), next);
        const SalesSave saved
            = saveSalesOrder(db.connection(), order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
        QCOMPARE(saved.result, SalesSave::Saved);
        QCOMPARE(saved.nota, next);
        QCOMPARE(lines(db.connection(), next).size(), 2);
    }

    // Notas stored by an older version that are no numbers never block numbering.
    void notasThatAreNoNumbersArePassedOver()
    {
        TestDatabase db(true, true);
        // Only "0001" is digits alone; " 0003" with its leading blank is passed over too,
        // otherwise the next nota would be 0004.
        for (const char *nota : {"0001", "A002", " 0003", "ABCDEFGHIJ"})
            storeNota(db.connection(), nota);
        const SalesSave saved
            = saveSalesOrder(db.connection(), order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
        QCOMPARE(saved.result, SalesSave::Saved);
        QCOMPARE(saved.nota, QString("0002"));
    }

    // A typed nota is digits alone: one with a blank would look like another
    // one in every list, one with letters stood in the way of numbering.
    void typedNotaIsDigitsAlone_data()
    {
        QTest::addColumn<QString>("nota");
        QTest::addColumn<bool>("stored");
        QTest::newRow("letters") << "ABCD" << false;
        QTest::newRow("leading blank") << " 0002" << false;
        QTest::newRow("trailing blank") << "0002 " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sign") << "-12" << false;
        QTest::newRow("decimal") << "12,5" << false;
        QTest::newRow("digits") << "0002" << true;
        QTest::newRow("short") << "7" << true;
    }

    void typedNotaIsDigitsAlone()
    {
        QFETCH(QString, nota);
        QFETCH(bool, stored);
        TestDatabase db(true, true);
        const SalesSave saved = saveSalesOrder(db.connection(), order(nota, threeAndTwo()), SalesMode::New, "kasir");
        QCOMPARE(saved.result, stored ? SalesSave::Saved : SalesSave::InvalidNota);
        // The message quotes the nota as typed, blanks included; a refused nota writes nothing, an
        // accepted one writes the two non-zero lines.
        QCOMPARE(saved.message, stored ? QString() : "Nota hanya boleh angka, tanpa spasi: \"" + nota + "\"");
        QCOMPARE(rowCount(db.connection()), stored ? 2 : 0);
    }

    void savedLines()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Quantities of 0 are not stored; every line carries the grand total.
        QCOMPARE(saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir").nota, QString("0001"));
        // Each row holds its own line total and the order's grand total; the saving user, BELUM
        // BAYAR, empty approval and command, and flag 0 are what a new line starts with.
        QCOMPARE(lines(c, "0001"),
            (QList<QVariantList>{{"S5", 3.0, 16500.0, 37500.0, "kasir", "BELUM BAYAR", "", "", 0},
                {"S10", 2.0, 21000.0, 37500.0, "kasir", "BELUM BAYAR", "", "", 0}}));
        const std::optional<SalesOrder> loaded = loadSalesOrder(c, "0001");
        QVERIFY(loaded);
        QCOMPARE(loaded->note, QString("catatan \"satu\""));
        QCOMPARE(loaded->date, QDate(2026, 3, 14));
        QCOMPARE(loaded->time, QString("10:20:30"));
        QCOMPARE(loaded->lines.size(), 2);
        // The saved order never gave this name; it is loaded from the product data. The subtotal
        // reads back as 2 × 10500 in plain digits.
        QCOMPARE(loaded->lines.at(1).name, QString("Simpati 10.000"));
        QCOMPARE(loaded->lines.at(1).subtotal, QString("21000"));
        // A nota with no rows loads as empty.
        QVERIFY(!loadSalesOrder(c, "0002"));

        // Every quantity 0: nothing stored, yet the save goes on to its receipt.
        const SalesSave empty
            = saveSalesOrder(c, order(kAutoNota, {{"S5", "", "0", "5500", ""}}), SalesMode::New, "kasir");
        QCOMPARE(empty.result, SalesSave::Saved);
        QCOMPARE(rowCount(c), 2);

        // A typed nota that is stored already would join that order: refused, nothing written.
        const QList<QVariantList> before = lines(c, "0001");
        const SalesSave taken
            = saveSalesOrder(c, order("0001", {{"AS25", "", "1", "25000", ""}}), SalesMode::New, "kasir");
        QCOMPARE(taken.result, SalesSave::NotaExists);
        QCOMPARE(taken.message, QString("Nota 0001 sudah ada, gunakan AUTO untuk nota baru"));
        QCOMPARE(lines(c, "0001"), before);
        // 0002 is still free because the all-zero save before it stored nothing.
        QCOMPARE(saveSalesOrder(c, order("0002", {{"AS25", "", "1", "25000", ""}}), SalesMode::New, "kasir").nota,
            QString("0002"));
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("msisdn");
        QTest::addColumn<QString>("canvaser");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // "0800" is no stored outlet and CV9 no stored canvaser; both messages end in a blank.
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
        // Only what the DOUBLE columns hold exactly: whole quantities, prices
        // in hundredths, every value and total at most 2^53.
        const auto exact = [](const char *name, const QString &quantity, const QString &price, const QString &message) {
            QTest::newRow(name) << "081234500001"
                                << "CV01" << quantity << price << int(SalesSave::InvalidNumber) << message;
        };
        exact("fractional quantity", "1,5", "10500", "Qty baris 2 (S10) harus bilangan bulat: \"1,5\"");
        exact(
            "three decimals", "1", "10500,125", "Harga Satuan baris 2 (S10) paling banyak dua desimal: \"10500,125\"");
        // 2^53 + 1.
        exact("quantity beyond 2^53", "9007199254740993", "1", "Qty baris 2 (S10) terlalu besar: 9007199254740993");
        // 2^53 plus one hundredth.
        exact("price beyond 2^53", "1", "9007199254740992,01",
            "Harga Satuan baris 2 (S10) terlalu besar: 9007199254740992,01");
        // 999999999999 × 10500 = 10499999999989500, above 2^53 = 9007199254740992 although each
        // value fits.
        exact("line total beyond 2^53", "999999999999", "10500", "Total baris 2 (S10) terlalu besar");
        // 5500 + 9007199254740992: only the grand total passes 2^53.
        exact("grand total beyond 2^53", "1", "9007199254740992", "Total Harga terlalu besar");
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
        // Not even the valid S5 line is written: every check runs before any row is stored.
        QCOMPARE(rowCount(db.connection()), 0);
    }

    void valuesAreStoredExactly()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // 857000000000 x 10500 = 8998500000000000, just below 2^53; 3 x 1234,5 in hundredths.
        saveSalesOrder(c, order(kAutoNota, {{"S10", "", "857000000000", "10500", ""}, {"S5", "", "3", "1234,5", ""}}),
            SalesMode::New, "kasir");
        // Casting to DECIMAL shows that the stored doubles are exact: 8998500000000000 + 3703.5
        // gives 8998500000003703.50 on both rows.
        QCOMPARE(c.select("SELECT CAST(qty AS DECIMAL(30,2)),CAST(harga AS DECIMAL(30,2)),CAST(totalharga AS "
                          "DECIMAL(30,2)),CAST(grandtotal AS DECIMAL(30,2)) FROM penjualan ORDER BY idx")
                     .rows(),
            (QList<QVariantList>{{"857000000000.00", "10500.00", "8998500000000000.00", "8998500000003703.50"},
                {"3.00", "1234.50", "3703.50", "8998500000003703.50"}}));
        // lineSubtotal does not cap at 2^53; it returns hundredths, printed without grouping and
        // with a decimal comma, and the size check comes with the save.
        QCOMPARE(hundredthsText(lineSubtotal("999999999999", "10500").value()), QString("10499999999989500"));
        QCOMPARE(hundredthsText(lineSubtotal("3", "1234,5").value()), QString("3703,5"));
        // Nothing is returned for a fractional quantity or a third decimal.
        QVERIFY(!lineSubtotal("1,5", "10"));
        QVERIFY(!lineSubtotal("1", "10,001"));
    }

    // Values that travel in the approval's command must not hold its separators.
    void commandValuesAreChecked_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("msisdn");
        QTest::addColumn<QString>("canvaser");
        QTest::addColumn<QString>("product");
        QTest::newRow("outlet") << "INSERT INTO rs (msisdn,namars,alamat) VALUES (\"08abc12\",\"Toko Uji\",\"\")"
                                << "MSISDN RS hanya boleh angka: \"08abc12\""
                                << "08abc12"
                                << "CV01"
                                << "S5";
        QTest::newRow("canvaser") << "INSERT INTO canvaser (idcanvaser,namacanvas) VALUES (\"CV 7\",\"Uji\")"
                                  << "CANVASER hanya boleh huruf dan angka: \"CV 7\""
                                  << "081234500001"
                                  << "CV 7"
                                  << "S5";
        QTest::newRow("product") << "INSERT INTO produk (kodeproduk,namaproduk,harga) VALUES (\"S.5\",\"Uji\",1)"
                                 << "Kode Produk hanya boleh huruf dan angka: \"S.5\""
                                 << "081234500001"
                                 << "CV01"
                                 << "S.5";
    }

    void commandValuesAreChecked()
    {
        QFETCH(QString, insert);
        QFETCH(QString, message);
        QFETCH(QString, msisdn);
        QFETCH(QString, canvaser);
        QFETCH(QString, product);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // The value is stored first, so it passes the existence check and is refused only for its
        // characters; a blank or '.' could break a command, which uses '.' and ',' as separators
        // (see settleAndApprove).
        c.exec(insert);
        SalesOrder o = order(kAutoNota, {{product, "", "1", "5500", ""}});
        o.msisdn = msisdn;
        o.canvaser = canvaser;
        // These refusals are thrown as InputError, not returned in SalesSave.
        try {
            saveSalesOrder(c, o, SalesMode::New, "kasir");
            QFAIL("saved");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(rowCount(c), 0);
    }

    // Old data may hold notas whose lines disagree; approval would send every
    // line to the first line's outlet.
    void approvalRefusesMixedNota_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("caption");
        QTest::newRow("outlet") << "msisdnrs"
                                << "081234500002"
                                << "RS";
        QTest::newRow("canvaser") << "idcanvaser"
                                  << "CV02"
                                  << "Canvaser";
        QTest::newRow("payment method") << "carabayar"
                                        << "KREDIT"
                                        << "Cara Bayar";
    }

    void approvalRefusesMixedNota()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, caption);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
        // Changing one column on the S10 line alone makes the nota mixed.
        c.exec("UPDATE penjualan SET " + column + "=\"" + value + "\" WHERE kodeproduk=\"S10\"");
        const QList<QVariantList> before = lines(c, "0001");
        const QString refusal = "Nota 0001 berisi lebih dari satu " + caption + ", tidak dapat diapproval";
        // The check on its own and the approval both give the refusal, and the approval writes
        // nothing.
        QCOMPARE(salesApprovalRefusal(c, "0001"), refusal);
        QCOMPARE(approveSalesOrder(c, "0001", {"boss", "11112222"}), refusal);
        QCOMPARE(lines(c, "0001"), before);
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
        // The change must throw DbError and leave the old two lines, even though the delete ran
        // before the refused insert.
        QVERIFY_THROWS_EXCEPTION(DbError,
            saveSalesOrder(c, order("0001", {{"AS25", "", "1", "25000", ""}, {"AS50", "", "1", "49500", ""}}),
                SalesMode::Change, "kasir2"));
        QCOMPARE(lines(c, "0001"), before);

        c.exec("DROP TRIGGER refuse");
        // With the trigger gone, the change replaces both lines with one: 4 × 49500 = 198000,
        // saved under the new user kasir2.
        QCOMPARE(saveSalesOrder(c, order("0001", {{"AS50", "", "4", "49500", ""}}), SalesMode::Change, "kasir2").result,
            SalesSave::Saved);
        QCOMPARE(lines(c, "0001"),
            (QList<QVariantList>{{"AS50", 4.0, 198000.0, 198000.0, "kasir2", "BELUM BAYAR", "", "", 0}}));

        // Print-only checks and writes nothing.
        QCOMPARE(saveSalesOrder(c, order("0001", {{"S5", "", "9", "1", ""}}), SalesMode::PrintOnly, "x").result,
            SalesSave::Saved);
        // PrintOnly reports Saved, yet the nota keeps its single line.
        QCOMPARE(lines(c, "0001").size(), 1);
    }

    void concurrentSavesGetDistinctNotas()
    {
        TestDatabase db(true, true);
        constexpr int kEach = 25;
        QStringList notas[2];
        // Two connections each save 25 auto-numbered orders at the same time; failures holds one
        // message per connection, empty when its loop ran through.
        const auto failures = db.onTwoConnections([&](Connection &c, int which) {
            for (int i = 0; i < kEach; ++i)
                notas[which] << saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "k").nota;
        });
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        QStringList all = notas[0] + notas[1];
        all.sort();
        all.removeDuplicates();
        // 50 distinct notas from 0001 to 0050 means no nota was shared or skipped; each order
        // stores two lines, so 100 rows.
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
        // Whether the payment method needs settlement before approval.
        QTest::newRow("TIDAK") << "TUNAI" << false;
        QTest::newRow("YA") << "KREDIT" << true;
        // A method that is not in the table needs settlement, like KREDIT.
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
        // The refusal names the nota; a cash order gets an empty string and is approved at once.
        const QString settleFirst = needsSettlement ? "Mohon lakukan pelunasan dahulu untuk nota : 0001" : "";
        QCOMPARE(salesApprovalRefusal(c, "0001"), settleFirst);
        QCOMPARE(approveSalesOrder(c, "0001", session), settleFirst);
        if (needsSettlement) {
            // While refused, the approval column (position 6) stays empty.
            QCOMPARE(lines(c, "0001").at(0).at(6), QVariant(""));
            settleSalesOrder(c, "0001", "kasir2");
            QCOMPARE(salesApprovalRefusal(c, "0001"), QString());
            QCOMPARE(approveSalesOrder(c, "0001", session), QString());
        }
        // Settlement stores LUNAS and the settling user joined by '|'; approval stores the
        // session's user and PIN the same way, and fills in the command.
        const QString status = needsSettlement ? "LUNAS|kasir2" : "BELUM BAYAR";
        // Outlet, then each quantity with its product code, then the value the list masks.
        const QString command = "ORDER.081234500001.3.S5,2.S10.1234";
        QCOMPARE(lines(c, "0001"),
            (QList<QVariantList>{{"S5", 3.0, 16500.0, 37500.0, "kasir", status, "approver|0A0B0C0D", command, 0},
                {"S10", 2.0, 21000.0, 37500.0, "kasir", status, "approver|0A0B0C0D", command, 0}}));

        // Sent, then approved again elsewhere: queued again for that workstation.
        c.exec("UPDATE penjualan SET flag=1");
        // Approving again replaces the approval and resets flag to 0.
        QCOMPARE(approveSalesOrder(c, "0001", {"boss", "11112222"}), QString());
        QCOMPARE(c.select("SELECT DISTINCT approval,flag FROM penjualan").rows(),
            (QList<QVariantList>{{"boss|11112222", 0}}));
        // The list shows the command with the PIN masked; the stored one keeps it for the modem.
        const ResultSet listed = searchSales(c, {{"", "500", QDate(2026, 3, 14), QDate(2026, 3, 14)}, "SEMUA", ""});
        QCOMPARE(listed.rowCount(), 2);
        // The list masks the last field of the command, while the stored value keeps it.
        QCOMPARE(listed.value(0, "formatsms"), QVariant("ORDER.081234500001.3.S5,2.S10.****"));
        QCOMPARE(c.select("SELECT DISTINCT formatsms FROM penjualan").firstText(), command);

        // Approved: change and delete are refused, typed lines too; nothing changes.
        const QList<QVariantList> approvedLines = lines(c, "0001");
        // Once approved, both a new save under 0001 and a change are refused with Approved.
        for (SalesMode mode : {SalesMode::New, SalesMode::Change}) {
            const SalesSave refused = saveSalesOrder(c, order("0001", {{"S5", "", "1", "1", ""}}), mode, "kasir");
            QCOMPARE(refused.result, SalesSave::Approved);
            QCOMPARE(refused.message, QString("Tidak dapat diubah, sudah diapproval !"));
        }
        // Delete returns false and keeps the lines.
        QVERIFY(!deleteSalesOrder(c, "0001"));
        QCOMPARE(lines(c, "0001"), approvedLines);
        // Only the full word LUNAS counts as settled; "LUNA" does not.
        QVERIFY(isSettled("LUNAS|x") && !isSettled("LUNA") && !isSettled("BELUM BAYAR"));
    }

    void deleteRemovesEveryLine()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
        saveSalesOrder(c, order(kAutoNota, threeAndTwo()), SalesMode::New, "kasir");
        // Both lines of 0001 go, and 0002 stays.
        QVERIFY(deleteSalesOrder(c, "0001"));
        QCOMPARE(c.select("SELECT DISTINCT nota FROM penjualan").rows(), (QList<QVariantList>{{"0002"}}));
    }

    void searchAndTotals()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Orders: 0001 with S5 and S10 on the 14th, 0002 with 1000 AS50 on KREDIT for CV02, and
        // 0003 the same a day later, outside the filter.
        SalesOrder a = order(kAutoNota, threeAndTwo());
        saveSalesOrder(c, a, SalesMode::New, "kasir");
        a.paymentMethod = "KREDIT";
        a.canvaser = "CV02";
        a.lines = {{"AS50", "", "1000", "49500", ""}};
        saveSalesOrder(c, a, SalesMode::New, "kasir");
        a.date = a.date.addDays(1);
        saveSalesOrder(c, a, SalesMode::New, "kasir");

        // Key, limit, from and to dates, then payment method and canvaser; "SEMUA" lets every
        // method through.
        SalesFilter filter{{"", "500", QDate(2026, 3, 14), QDate(2026, 3, 14)}, "SEMUA", ""};
        ResultSet rows = searchSales(c, filter);
        QCOMPARE(rows.columns().size(), 20);
        QCOMPARE(rows.columns().last(), QString("hasil"));
        // An order with no result lists "-" in hasil, and flag 0 is listed as BELUM SMS.
        QCOMPARE(rows.value(0, "hasil"), QVariant("-"));
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.value(0, "kodeproduk"), QVariant("AS50"));
        QCOMPARE(rows.value(0, "flag"), QVariant("BELUM SMS"));
        // Qty 3 + 2 + 1000 = 1005 and SubTotal 16500 + 21000 + 49500000 = 49537500, grouped with
        // dots.
        QCOMPARE(salesTotals(c, filter), QString(" Qty = 1.005, SubTotal = 49.537.500, Sukses 0, Gagal 0"));

        filter.query.limit = "1";
        QCOMPARE(searchSales(c, filter).rowCount(), 1);
        // The limit cuts the listed rows but not the totals.
        QCOMPARE(salesTotals(c, filter), QString(" Qty = 1.005, SubTotal = 49.537.500, Sukses 0, Gagal 0"));
        filter.query.limit = "500";
        filter.paymentMethod = "TUNAI";
        QCOMPARE(searchSales(c, filter).rowCount(), 2);
        filter.paymentMethod = "SEMUA";
        // "02" matches CV02 as part of the ID.
        filter.canvaser = "02";
        QCOMPARE(searchSales(c, filter).rowCount(), 1);
        filter.canvaser.clear();
        filter.query.key = "S1";
        // "S1" finds only S10; neither S5 nor AS50 contains it.
        QCOMPARE(searchSales(c, filter).rowCount(), 1);
        filter.query.key = "tidak ada";
        QCOMPARE(salesTotals(c, filter), QString(" Qty = 0, SubTotal = 0, Sukses 0, Gagal 0"));
        filter.query.limit = "5 OR 1";
        // A limit that is not a plain number is refused with InputError.
        QVERIFY_THROWS_EXCEPTION(InputError, searchSales(c, filter));
    }

    // The totals count an order by the outcome the list shows it with, from
    // the indexed class of a converted table and from the rows of an old one.
    void totalsCountOrdersByTheirOutcome()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Each state becomes one nota of two lines at qty 1 and 5500: 11 notas, 22 units, 121000.
        const struct
        {
            const char *approval;
            int flag;
            const char *hasil;
        } states[] = {{"", 1, "SUKSES"}, {"spv", 0, "SUKSES"}, {"spv", 2, ""}, {"spv", 3, ""}, {"spv", -1, "SUKSES"},
            {"spv", 1, ""}, {"spv", 1, "SUKSES"}, {"spv", 1, "sukses"}, {"spv", 1, "GAGAL"}, {"spv", 1, "GAGAL KIRIM"},
            {"spv", 1, "TIDAK DIKENAL"}};
        int nota = 0;
        for (const auto &state : states) {
            ++nota;
            for (const char *product : {"S5", "S10"}) {
                c.exec(QString("INSERT INTO penjualan (tanggal,nota,kodeproduk,qty,totalharga,approval,flag,hasil) "
                               "VALUES (\"2026-03-14\",\"%1\",\"%2\",1,5500,\"%3\",%4,\"%5\")")
                           .arg(nota)
                           .arg(product, state.approval)
                           .arg(state.flag)
                           .arg(state.hasil));
            }
        }
        // Every row's indexed class must equal the class derived from orderOutcome(): 1 for
        // SUKSES, 2 for GAGAL and GAGAL KIRIM, 0 otherwise.
        QCOMPARE(c.select("SELECT COUNT(*) FROM penjualan WHERE kelashasil<>CASE " + orderOutcome()
                      + " WHEN \"SUKSES\" THEN 1 WHEN \"GAGAL\" THEN 2 WHEN \"GAGAL KIRIM\" THEN 2 ELSE 0 END")
                     .value(0, 0),
            QVariant(0));
        const SalesFilter filter{{"", "500", QDate(2026, 3, 14), QDate(2026, 3, 14)}, "SEMUA", ""};
        const QString expected(" Qty = 22, SubTotal = 121.000, Sukses 2, Gagal 4");
        // Successes and failures count notas, not lines: 2 and 4 of the 11.
        QCOMPARE(salesTotals(c, filter), expected);
        // Without the class column and its index, the totals worked out from the rows must be the
        // same.
        c.exec("ALTER TABLE penjualan DROP INDEX tanggalhasil, DROP COLUMN kelashasil");
        QCOMPARE(salesTotals(c, filter), expected);
    }

    // Newest first means entered last, whatever the date: a line back-dated
    // after two of the later day comes first, however the lines are chosen.
    void newestLinesComeFirst()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // Rows get idx 1, 2 and 3 in insert order; the third is back-dated to the 13th.
        for (const char *day : {"2026-03-14", "2026-03-14", "2026-03-13"})
            c.exec(
                QString("INSERT INTO penjualan (tanggal,nota,kodeproduk,qty) VALUES (\"%1\",\"1\",\"S5\",1)").arg(day));
        SalesFilter filter{{"", "2", QDate(2026, 3, 13), QDate(2026, 3, 14)}, "SEMUA", ""};
        for (const char *key : {"", "S5"}) {
            filter.query.key = key;
            const ResultSet rows = searchSales(c, filter);
            QCOMPARE(rows.rowCount(), 2);
            // With a limit of 2, idx 3 then 2 come back, whether or not a key is given.
            QCOMPARE(rows.value(0, "idx"), QVariant(3));
            QCOMPARE(rows.value(1, "idx"), QVariant(2));
        }
    }
};

QTEST_GUILESS_MAIN(TestSales)
#include "tst_sales.moc"
