/*
 * Checks two receipt layouts: how layoutTextReceipt pads a text receipt with empty lines to its
 * page length, and the exact markup layoutNotaDeposit builds for a deposit receipt, including how
 * header and name text are escaped.
 */
#include "output/receipts.h"

#include <QtTest>

using namespace kalawa;

namespace {

const QString crlf = "\r\n";

// A text receipt of 20 lines, two of them the footer.
TextReceipt twentyLines()
{
    TextReceipt r;
    // The header is three CR LF-separated lines and the footer two; the laid-out receipt ends at
    // F2 on its 20th CR LF.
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
    void pageFill_data()
    {
        QTest::addColumn<int>("pageLines");
        QTest::addColumn<int>("emptyLines");
        // All cases fit fill = pageLines − (22 mod pageLines) − 2, floored at zero, with 0 for a
        // page length of zero or less. For example, 21 gives 21 − 1 − 2 = 18, 22 gives 22 − 0 − 2
        // = 20, and 23 gives −1, so 0.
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
        // Everything up to the end of F2\r\n is the receipt itself. Everything after it must be
        // bare CR LF pairs, two more than the fill.
        const qsizetype end = text.indexOf("F2\r\n") + 4;
        QCOMPARE(text.left(end).count(crlf), 20);
        QCOMPARE(text.mid(end), crlf.repeated(emptyLines + 2));
    }

    void htmlDepositFragments()
    {
        HtmlDepositReceipt r;
        // Shops write "&nbsp;" for a blank; any other markup shows as text.
        r.header = "TOKO&nbsp;A & <b>B</b>\r\nJl. C";
        r.footer = "Terima kasih";
        r.date = QDate(2024, 2, 29);
        r.id = "C01";
        // The name is written after "&nbsp; " and escaped, so <C> shows as text.
        r.name = "Budi <C>";
        r.nota = "0012";
        r.cashier = "op";
        r.time = "10:11:12";
        // 1234.5 appears grouped as 1.234,5 in both the item row and the total.
        r.nominal = 1234.5;
        const QString c = "bgcolor=#cccccc align=center";
        // Header CR LF becomes <br> and its spaces become &nbsp;. An existing &nbsp; stays, while
        // & and tags are escaped. The date prints as dd/MM/yyyy, here the leap day.
        const QStringList fragments{
            "<table width=\"80%\"  border=\"0\" cellspacing=\"0\" cellpadding=\"0\">",
            "  <tr>",
            "    <td colspan=5 align=\"left\">TOKO&nbsp;A&nbsp;&amp;&nbsp;&lt;b&gt;B&lt;/b&gt;<br>Jl.&nbsp;C </td>",
            "  </tr>",
            "<tr>",
            "<td width=\"8%\" style=\"white-space:nowrap\">Tanggal</td>",
            "    <td>:</td>",
            "    <td width=\"42%\">&nbsp;29/02/2024  </td>",
            "  </tr>",
            "  <tr>",
            "    <td style=\"white-space:nowrap\">IDCanvaser</td>",
            "    <td>:</td>",
            "    <td>&nbsp;C01 </td>",
            "</tr><tr>    <td style=\"white-space:nowrap\">Nama </td>",
            "    <td>:</td>",
            "    <td>&nbsp; Budi &lt;C&gt; </td>",
            "  </tr>",
            "  <tr>",
            "    <td style=\"white-space:nowrap\">No.Nota </td>",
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
            "    <td style=\"white-space:nowrap\">Op</td>",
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
        // Fragments join with nothing between them, so every space inside a fragment, trailing
        // ones included, must match exactly.
        QCOMPARE(layoutNotaDeposit(r), fragments.join(QString()));
    }
};

QTEST_GUILESS_MAIN(TestReceipts)
#include "tst_receipts.moc"
