/*
 * Checks the text and HTML receipt builders for sales orders and partner deposits against a
 * database seeded per test. Each test writes setting, outlet, product and penjualan or deposit
 * rows, then calls salesReceiptText, depositReceiptText, salesReceiptHtml or depositReceiptHtml.
 * The result is compared, line by line or by fragments, with an expected receipt built from
 * blanks(), nbsp() and crlf. The text forms take a page length and a line width of 29. The HTML
 * forms pad with &nbsp; entities and escape the shop's and outlet's text. Missing rows must still
 * yield a receipt with empty or default values.
 */
#include "orders/deposits.h"
#include "orders/receiptdata.h"
#include "shop/shopsettings.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

// Registers PartnerKind with Qt's meta-type system so it can serve as a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(kalawa::PartnerKind)

namespace {

// Line end of the text receipts; the expected texts join their lines with it.
const QString crlf = "\r\n";
// Deposit flows of both partner kinds, looked up once and shared by the tests; canvasers serves
// the missing-row checks, agents the deposit text test.
const DepositFlow &canvasers = depositFlow(PartnerKind::Canvaser);
const DepositFlow &agents = depositFlow(PartnerKind::Agent);

// HTML padding: the HTML receipts pad with these entities where the text receipts use blanks.
QString nbsp(int count)
{
    return QString("&nbsp;").repeated(count);
}

// Text padding; for example blanks(8) brings "081234567890" up to the 20-character value field.
QString blanks(int count)
{
    return QString(count, ' ');
}

// One order (nota 0007) of two lines for the outlet 081234567890, a
// three-line header and a one-line footer.
void storeSalesOrder(Connection &c)
{
    // The header holds an escaped line break pair, an &nbsp; entity and an ampersand, so both
    // forms show how a header is split into lines and escaped; ukuranfont=3 reappears as the HTML
    // font size.
    c.exec("UPDATE setting SET headernota=\"TOKO PULSA\\r\\nJl.&nbsp;Merdeka 1\\r\\nA & B\", "
           "footernota=\"Terima kasih\", ukuranfont=3, jumbaris=30");
    // The outlet name has angle brackets: the text form keeps them as they are, the HTML form must
    // escape them.
    c.exec("INSERT INTO rs (msisdn,namars,alamat) VALUES (\"081234567890\",\"Toko <Ani>\",\"\")");
    // "Simpati 5 Ribu" has 14 characters, one more than the 13-character name column of the text
    // form; "S10rb" is short.
    c.exec("INSERT INTO produk (kodeproduk,namaproduk) VALUES (\"S5\",\"Simpati 5 Ribu\"),(\"S10\",\"S10rb\")");
    // Both lines carry the same grand total, 55000 + 1234.5 = 56234.5; the prices 617.25 and
    // 1234.5 test fractions in both forms.
    c.exec("INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,grandtotal) VALUES "
           "(\"2024-03-05\",\"10:15:00\",\"0007\",\"081234567890\",\"S5\",10,5500,55000,56234.5),"
           "(\"2024-03-05\",\"10:15:00\",\"0007\",\"081234567890\",\"S10\",2,617.25,1234.5,56234.5)");
}

} // namespace

class TestReceiptData : public QObject
{
    Q_OBJECT
private slots:
    void textSalesReceiptLineByLine()
    {
        TestDatabase db;
        Connection &c = db.connection();
        storeSalesOrder(c);
        // Columns add up to 29: name padded to 13, quantity right-aligned in 6, subtotal in 10, so
        // "S10rb" + 8 blanks, then "     2", then "   1.234,5".
        const QString text = salesReceiptText(c, loadShopSettings(c), "kasir1", "0007", 30, 29);
        // Values after the 12-character labels are padded to 20 ("0007" gets 16 blanks), but the
        // date and name lines are not; TOTAL is padded to 13, then "=", then the amount
        // right-aligned in 15.
        const QStringList body{
            "TOKO PULSA",
            "Jl. Merdeka 1",
            "A & B",
            "Tanggal   : 05/03/2024",
            "ID        : 081234567890" + blanks(8),
            "Nama      : Toko <Ani>",
            "No.Nota   : 0007" + blanks(16),
            "Kasir     : kasir1" + blanks(14),
            "NamaProduk" + blanks(6) + "Qty" + blanks(2) + "SubTotal",
            QString(29, '-'),
            // A name longer than 13 characters pushes its line past the width; nothing is cut.
            "Simpati 5 Ribu" + blanks(4) + "10" + blanks(4) + "55.000",
            // Amounts with a fraction keep it after the comma, grouped in the whole part only.
            "S10rb" + blanks(13) + "2" + blanks(3) + "1.234,5",
            QString(29, '-'),
            "TOTAL" + blanks(8) + "=" + blanks(7) + "56.234,5",
            "Terima kasih",
        };
        // 15 lines and 1 footer line on a page of 30: 30 - 16 - 2 = 12 empty lines, then two line ends.
        QCOMPARE(text, body.join(crlf) + crlf + crlf.repeated(12) + crlf + crlf);
    }

    void textDepositReceipt()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("UPDATE setting SET headernota=\"\", footernota=\"\"");
        c.exec("INSERT INTO agenpulsa (idagen,nama) VALUES (\"A01\",\"Agen Satu\")");
        c.exec(
            "INSERT INTO depositagen (nota,tanggal,idagen,nominal) VALUES (\"0003\",\"2024-02-29\",\"A01\",1500000)");
        // Empty header and footer still give one empty line each. "DEPOSIT" + 13 blanks is 6 to
        // fill the name column, 6 for the empty quantity column and 1 to right-align "1.500.000"
        // in 10.
        const QStringList body{
            "",
            "Tanggal   : 29/02/2024",
            "ID        : A01" + blanks(17),
            "Nama      : Agen Satu",
            "No.Nota   : 0003" + blanks(16),
            "Kasir     : op" + blanks(18),
            "NamaProduk" + blanks(11) + "SubTotal",
            QString(29, '-'),
            "DEPOSIT" + blanks(13) + "1.500.000",
            QString(29, '-'),
            "TOTAL" + blanks(8) + "=" + blanks(6) + "1.500.000",
            "",
        };
        // Page length 0: no fill, the two final line ends stay.
        QCOMPARE(depositReceiptText(c, loadShopSettings(c), agents, "op", "0003", 0, 29),
            body.join(crlf) + crlf + crlf + crlf);
    }

    void missingRowsGiveEmptyValues()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("DELETE FROM setting");
        // The text forms fall back to today's date when no row is found, so the expected date is
        // taken at run time.
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        const ShopSettings shop = loadShopSettings(c);
        // With no order 404 the header values are empty but still padded to 20, and the total is 0
        // right-aligned in 15.
        const QString sales = salesReceiptText(c, shop, "op", "404", shop.pageLines(), 29);
        QVERIFY(sales.startsWith(
            crlf + "Tanggal   : " + today + crlf + "ID        : " + blanks(20) + crlf + "Nama      : " + crlf));
        QVERIFY(sales.contains("TOTAL        =" + blanks(14) + "0" + crlf));
        // No setting row: page length 0, so nothing is filled.
        QVERIFY(sales.endsWith("0" + crlf + crlf + crlf + crlf));

        QVERIFY(depositReceiptText(c, shop, canvasers, "op", "404", 0, 29).contains("Tanggal   : " + today));
        const QString html = depositReceiptHtml(c, shop, canvasers, "op", "404");
        // Where the text form shows today, the HTML deposit form shows 30/12/1899 for the missing
        // date.
        QVERIFY(html.contains("<td width=\"42%\">&nbsp;30/12/1899  </td>"));
        QVERIFY(html.contains("<td align=right>0 &nbsp;</td>"));

        const QString notajual = salesReceiptHtml(c, shop, "op", "404");
        // Without a setting row the font size is 0, and with no header the receipt opens straight
        // at the nota line.
        QVERIFY(notajual.startsWith("<font face=\"Lucida Console\" size=0>No.Nota" + nbsp(3) + ": <br>"));
    }

    void htmlSalesReceiptLineByLine()
    {
        TestDatabase db;
        Connection &c = db.connection();
        storeSalesOrder(c);
        // Splitting on <br> gives one entry per line; the last entry is empty because the receipt
        // ends with <br>.
        const QStringList lines = salesReceiptHtml(c, loadShopSettings(c), "kasir1", "0007").split("<br>");
        // Header and footer are padded to 30 characters counted before escaping: "A & B" is 5
        // characters, so 25 entities follow, and "&" then becomes "&amp;". The stored &nbsp;
        // counts as one character, so "Jl. Merdeka 1" gets 17. Each item name stands on its own
        // line, followed by quantity, unit price and subtotal, each right-aligned in 10, such as
        // nbsp(8) + "10".
        const QStringList expected{
            "<font face=\"Lucida Console\" size=3>TOKO PULSA" + nbsp(20),
            "Jl. Merdeka 1" + nbsp(17),
            "A &amp; B" + nbsp(25),
            "No.Nota" + nbsp(3) + ": 0007",
            "Kasir" + nbsp(5) + ": kasir1",
            "Tanggal" + nbsp(3) + ": 2024-03-05&nbsp;10:15:00",
            "Tujuan/RS" + nbsp(1) + ": 081234567890",
            "Nama RS" + nbsp(3) + ": Toko &lt;Ani&gt;",
            QString(30, '-'),
            "Produk/Qty" + nbsp(1) + "@Harga" + nbsp(2) + nbsp(1) + "SubTotal" + nbsp(2),
            "Simpati 5 Ribu",
            nbsp(8) + "10" + nbsp(5) + "5.500" + nbsp(4) + "55.000",
            "S10rb",
            nbsp(9) + "2" + nbsp(4) + "617,25" + nbsp(3) + "1.234,5",
            QString(30, '-'),
            "Grand Total" + nbsp(7) + ": " + nbsp(2) + "56.234,5",
            "Terima kasih" + nbsp(18),
            "",
        };
        QCOMPARE(lines, expected);
    }

    void htmlSalesReceiptShowsOnlyItsNota()
    {
        TestDatabase db;
        Connection &c = db.connection();
        storeSalesOrder(c);
        // A second order of the same outlet saved in the same second.
        c.exec("INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,grandtotal) VALUES "
               "(\"2024-03-05\",\"10:15:00\",\"0008\",\"081234567890\",\"S10\",3,700,2100,2100)");
        const ShopSettings shop = loadShopSettings(c);
        const QString first = salesReceiptHtml(c, shop, "kasir1", "0007");
        QVERIFY(first.contains("No.Nota" + nbsp(3) + ": 0007<br>"));
        QVERIFY(first.contains("Simpati 5 Ribu<br>"));
        // Order 0008 has the same outlet, date and time, so only the nota tells the two apart; a
        // single "S10rb" line shows the S10 line of 0008 did not join 0007.
        QCOMPARE(first.count("S10rb<br>"), 1);
        QVERIFY(first.contains("Grand Total" + nbsp(7) + ": " + nbsp(2) + "56.234,5<br>"));
        const QString second = salesReceiptHtml(c, shop, "kasir1", "0008");
        QVERIFY(second.contains("No.Nota" + nbsp(3) + ": 0008<br>"));
        QVERIFY(second.contains("Tanggal" + nbsp(3) + ": 2024-03-05&nbsp;10:15:00<br>"));
        QVERIFY(!second.contains("Simpati 5 Ribu"));
        // The grand total 2.100 is right-aligned in 10, hence five entities before it.
        QVERIFY(second.contains("Grand Total" + nbsp(7) + ": " + nbsp(5) + "2.100<br>"));
    }

    // Each row gives the partner kind, the ID label its HTML must show and the name expected from
    // that kind's own table.
    void htmlDepositForAgentAndCanvaser_data()
    {
        QTest::addColumn<PartnerKind>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("agent") << PartnerKind::Agent << "    <td style=\"white-space:nowrap\">IDAgen</td>"
                               << "Agen Satu";
        QTest::newRow("canvaser") << PartnerKind::Canvaser << "    <td style=\"white-space:nowrap\">IDCanvaser</td>"
                                  << "Canvas Dua";
    }

    void htmlDepositForAgentAndCanvaser()
    {
        QFETCH(PartnerKind, kind);
        QFETCH(QString, label);
        QFETCH(QString, name);
        TestDatabase db;
        Connection &c = db.connection();
        // The ID X1 and nota 0001 exist in both partner tables and both deposit tables, so only
        // the flow chosen by kind decides which rows are read.
        c.exec("INSERT INTO agenpulsa (idagen,nama) VALUES (\"X1\",\"Agen Satu\")");
        c.exec("INSERT INTO canvaser (idcanvaser,namacanvas) VALUES (\"X1\",\"Canvas Dua\")");
        c.exec("INSERT INTO depositagen (nota,tanggal,idagen,nominal) VALUES (\"0001\",\"2024-02-01\",\"X1\",250000)");
        c.exec("INSERT INTO transferdeposit (nota,tanggal,idcanvaser,nominal) "
               "VALUES (\"0001\",\"2024-02-01\",\"X1\",250000)");
        const QString html = depositReceiptHtml(c, loadShopSettings(c), depositFlow(kind), "op", "0001");
        QVERIFY(html.contains(label + "    <td>:</td>    <td>&nbsp;X1 </td>"));
        QVERIFY(html.contains("<td>&nbsp; " + name + " </td>"));
        QVERIFY(html.contains("<td width=\"42%\">&nbsp;01/02/2024  </td>"));
        QVERIFY(html.contains("<td align=right colspan=2>&nbsp;250.000 &nbsp;</td> "));
        QVERIFY(html.contains("<td>&nbsp;op ("));
        // The agent label appears once for the agent row and not at all for the canvaser row.
        QCOMPARE(html.count("IDAgen"), int(label.contains("IDAgen")));
    }
};

// Runs the tests without a GUI application; no widget is made here.
QTEST_GUILESS_MAIN(TestReceiptData)
#include "tst_receiptdata.moc"
