#include "output/receipts.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

const QString crlf = "\r\n";

QString nbsp(int count)
{
    return QString("&nbsp;").repeated(count);
}

QString blanks(int count)
{
    return QString(count, ' ');
}

// One order (nota 0007) of two lines for the outlet 081234567890, a
// three-line header and a one-line footer.
void storeSalesOrder(Connection &c)
{
    c.exec("UPDATE setting SET headernota=\"TOKO PULSA\\r\\nJl.&nbsp;Merdeka 1\\r\\nA & B\", "
           "footernota=\"Terima kasih\", ukuranfont=3, jumbaris=30");
    c.exec("INSERT INTO rs (msisdn,namars,alamat) VALUES (\"081234567890\",\"Toko <Ani>\",\"\")");
    c.exec("INSERT INTO produk (kodeproduk,namaproduk) VALUES (\"S5\",\"Simpati 5 Ribu\"),(\"S10\",\"S10rb\")");
    c.exec("INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,grandtotal) VALUES "
           "(\"2024-03-05\",\"10:15:00\",\"0007\",\"081234567890\",\"S5\",10,5500,55000,56234.5),"
           "(\"2024-03-05\",\"10:15:00\",\"0007\",\"081234567890\",\"S10\",2,617.25,1234.5,56234.5)");
}

// A text receipt of 20 lines, two of them the footer.
TextReceipt twentyLines()
{
    TextReceipt r;
    r.header = "A\r\nB\r\nC";
    r.footer = "F1\r\nF2";
    r.date = QDate(2024, 1, 2);
    for (int i = 0; i < 6; ++i)
        r.lines.append({"P" + QString::number(i), 1, 1000});
    r.total = 6000;
    return r;
}

} // namespace

class TestReceipts : public QObject
{
    Q_OBJECT
private slots:
    void textSalesReceiptLineByLine()
    {
        TestDatabase db;
        Connection &c = db.connection();
        storeSalesOrder(c);
        const QString text = getnotajuallx(c, "kasir1", "0007", 30, 29);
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

    void pageFill_data()
    {
        QTest::addColumn<int>("pageLines");
        QTest::addColumn<int>("emptyLines");
        QTest::newRow("66 lines: 66 - 22 - 2") << 66 << 42;
        QTest::newRow("page as long as text and footer") << 22 << 20;
        QTest::newRow("one line shorter") << 21 << 18;
        QTest::newRow("fill would be negative") << 23 << 0;
        QTest::newRow("no page length") << 0 << 0;
        QTest::newRow("negative page length") << -5 << 0;
    }
    void pageFill()
    {
        QFETCH(int, pageLines);
        QFETCH(int, emptyLines);
        const QString text = layoutTextReceipt(twentyLines(), pageLines, 29);
        const qsizetype end = text.indexOf("F2\r\n") + 4;
        QCOMPARE(text.left(end).count(crlf), 20);
        QCOMPARE(text.mid(end), crlf.repeated(emptyLines + 2));
    }

    void textDepositReceipt()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("UPDATE setting SET headernota=\"\", footernota=\"\"");
        c.exec("INSERT INTO agenpulsa (idagen,nama) VALUES (\"A01\",\"Agen Satu\")");
        c.exec(
            "INSERT INTO depositagen (nota,tanggal,idagen,nominal) VALUES (\"0003\",\"2024-02-29\",\"A01\",1500000)");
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
        QCOMPARE(getnotadepositlx(c, "op", "0003", 0, "DEPOSITAGEN", 29), body.join(crlf) + crlf + crlf + crlf);
    }

    void missingRowsGiveEmptyValues()
    {
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("DELETE FROM setting");
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        const QString sales = getnotajuallx(c, "op", "404", readReceiptSettings(c).pageLines, 29);
        QVERIFY(sales.startsWith(
            crlf + "Tanggal   : " + today + crlf + "ID        : " + blanks(20) + crlf + "Nama      : " + crlf));
        QVERIFY(sales.contains("TOTAL        =" + blanks(14) + "0" + crlf));
        // No setting row: page length 0, so nothing is filled.
        QVERIFY(sales.endsWith("0" + crlf + crlf + crlf + crlf));

        QVERIFY(getnotadepositlx(c, "op", "404", 0, "transferdeposit", 29).contains("Tanggal   : " + today));
        const QString html = getnotadeposit(c, "op", "404", "transferdeposit");
        QVERIFY(html.contains("<td width=\"42%\">&nbsp;30/12/1899  </td>"));
        QVERIFY(html.contains("<td align=right>0 &nbsp;</td>"));

        const QString notajual = getnotajual(c, "op", "2024-01-01", "10:00:00", "404");
        QVERIFY(notajual.startsWith("<font face=\"Lucida Console\" size=0>No.Nota" + nbsp(3) + ": <br>"));
    }

    void htmlSalesReceiptLineByLine()
    {
        TestDatabase db;
        Connection &c = db.connection();
        storeSalesOrder(c);
        const QStringList lines = getnotajual(c, "kasir1", "2024-03-05", "10:15:00", "081234567890").split("<br>");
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

    void htmlDepositFragments()
    {
        HtmlDepositReceipt r;
        r.header = "TOKO A & B\r\nJl. C";
        r.footer = "Terima kasih";
        r.date = QDate(2024, 2, 29);
        r.id = "C01";
        r.name = "Budi <C>";
        r.nota = "0012";
        r.cashier = "op";
        r.time = "10:11:12";
        r.nominal = 1234.5;
        const QString c = "bgcolor=#cccccc align=center";
        const QStringList fragments{
            "<table width=\"80%\"  border=\"0\" cellspacing=\"0\" cellpadding=\"0\">",
            "  <tr>",
            "    <td colspan=5 align=\"left\">TOKO&nbsp;A&nbsp;&amp;&nbsp;B<br>Jl.&nbsp;C </td>",
            "  </tr>",
            "<tr>",
            "<td width=\"8%\">Tanggal</td>",
            "    <td>:</td>",
            "    <td width=\"42%\">&nbsp;29/02/2024  </td>",
            "  </tr>",
            "  <tr>",
            "    <td >IDCanvaser :</td>",
            "    <td>:</td>",
            "    <td>&nbsp;C01 </td>",
            "</tr><tr>    <td>Nama </td>",
            "    <td>:</td>",
            "    <td>&nbsp; Budi &lt;C&gt; </td>",
            "  </tr>",
            "  <tr>",
            "    <td >No.Nota </td>",
            "    <td>:</td>",
            "    <td>&nbsp;0012 </td>",
            "  </tr>",
            "  <tr>",
            "    <td colspan=\"5\" align=\"left\">",
            "      <table width=\"80%\"  border=\"1\" cellspacing=\"0\" cellpadding=\"0\">",
            "        <tr>",
            "          <td " + c + ">Nama Barang</td>",
            "          <td " + c + ">Nominal</td>",
            "        </tr>",
            "        <tr>",
            "          <td >DEPOSIT</td>",
            "          <td align=right>1.234,5 &nbsp;</td>",
            "        </tr>",
            "<tr>",
            "          <td align=center>Total</td>",
            "          <td align=right colspan=2>&nbsp;1.234,5 &nbsp;</td> ",
            "        </tr>",
            "      </table>",
            "    </td></tr>",
            "  <tr>",
            "    <td>Op</td>",
            "    <td>:</td>",
            "    <td>&nbsp;op (10:11:12) </td>",
            "    <td>&nbsp;</td> ",
            "    <td>&nbsp;  </td> ",
            "  </tr> ",
            "  <tr>",
            "    <td colspan=5 align=\"left\">Terima&nbsp;kasih </td>",
            "  </tr>",
            "</table><br><br>",
        };
        QCOMPARE(layoutNotaDeposit(r), fragments.join(QString()));
    }

    void htmlDepositForAgentAndCanvaser_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("agent") << "depositagen"
                               << "    <td >IDAgen :</td>"
                               << "Agen Satu";
        QTest::newRow("canvaser, table in any case") << "TransferDeposit"
                                                     << "    <td >IDCanvaser :</td>"
                                                     << "Canvas Dua";
    }
    void htmlDepositForAgentAndCanvaser()
    {
        QFETCH(QString, table);
        QFETCH(QString, label);
        QFETCH(QString, name);
        TestDatabase db;
        Connection &c = db.connection();
        c.exec("INSERT INTO agenpulsa (idagen,nama) VALUES (\"X1\",\"Agen Satu\")");
        c.exec("INSERT INTO canvaser (idcanvaser,namacanvas) VALUES (\"X1\",\"Canvas Dua\")");
        c.exec("INSERT INTO depositagen (nota,tanggal,idagen,nominal) VALUES (\"0001\",\"2024-02-01\",\"X1\",250000)");
        c.exec("INSERT INTO transferdeposit (nota,tanggal,idcanvaser,nominal) "
               "VALUES (\"0001\",\"2024-02-01\",\"X1\",250000)");
        const QString html = getnotadeposit(c, "op", "0001", table);
        QVERIFY(html.contains(label + "    <td>:</td>    <td>&nbsp;X1 </td>"));
        QVERIFY(html.contains("<td>&nbsp; " + name + " </td>"));
        QVERIFY(html.contains("<td width=\"42%\">&nbsp;01/02/2024  </td>"));
        QVERIFY(html.contains("<td align=right colspan=2>&nbsp;250.000 &nbsp;</td> "));
        QVERIFY(html.contains("<td>&nbsp;op ("));
        QCOMPARE(html.count("IDAgen"), int(label.contains("IDAgen")));
    }
};

QTEST_GUILESS_MAIN(TestReceipts)
#include "tst_receipts.moc"
