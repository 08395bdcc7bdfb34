/*
 * Builds the receipt texts: the sales and deposit receipts as HTML fragments, and one receipt as
 * plain text with CR LF line ends and a paper fill. Widths are counted in characters. The text
 * receipt pads with padText through L and R, and the HTML sales receipt pads with &nbsp; through
 * htmlL and htmlR, which measure a text before htmlText escapes it. Shop headers and footers
 * arrive with "&nbsp;" for blanks, so every layout turns those into plain blanks before measuring
 * or escaping. groupedAmount gives every amount its printed form.
 */
#include "receipts.h"

#include "base/helpers.h"
#include "db/connection.h"
#include "db/sql.h"

namespace kalawa {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNbsp = QStringLiteral("&nbsp;");
const QString kBr = QStringLiteral("<br>");

// The receipts pad with padText: L fills on the right, R on the left.
QString L(const QString &text, int width, const QString &fill = QStringLiteral(" "))
{
    return padText(-1, text, fill, width);
}

QString R(const QString &text, int width, const QString &fill = QStringLiteral(" "))
{
    return padText(1, text, fill, width);
}

// HTML padding counts the characters as shown, so the text is escaped after
// its width is measured.
QString htmlL(const QString &text, int width)
{
    // For example, "Kasir" at width 10 is five characters, so five &nbsp; follow it; an "&" in the
    // text counts as one character, though it is written as "&amp;".
    return htmlText(text) + repeatText(width - int(text.size()), kNbsp);
}

QString htmlR(const QString &text, int width)
{
    return repeatText(width - int(text.size()), kNbsp) + htmlText(text);
}

QString withoutNbsp(QString text)
{
    return text.replace(kNbsp, QStringLiteral(" "));
}

// Header and footer of the deposit page. Shops write "&nbsp;" for a blank (the LX
// receipt reads it so): it is a blank here too, and every blank is kept as "&nbsp;".
QString depositBlock(const QString &text)
{
    // The order matters. "&nbsp;" becomes a blank before htmlText, which would otherwise write it
    // as "&amp;nbsp;". Only then are blanks turned back into &nbsp; and CR LF into <br>.
    return htmlText(withoutNbsp(text)).replace(QLatin1Char(' '), kNbsp).replace(kCrLf, kBr);
}

// A label of the deposit page stays on one line however narrow the page ("Tangg / al").
const QString kNoWrap = QStringLiteral(" style=\"white-space:nowrap\"");

} // namespace

int htmlCopies(int jumlahprint)
{
    return jumlahprint == 2 ? 2 : 1;
}

QString groupedAmount(double value)
{
    return formatNumber(sqlNumber(value).replace(QLatin1Char('.'), QLatin1Char(',')));
}

QString htmlText(const QString &text)
{
    QString out = text;
    // The ampersand goes first, so the "&" of the "&lt;" and "&gt;" written after it is not
    // escaped again.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

QString layoutNotaJual(const HtmlSalesReceipt &r)
{
    // Sales lines are 30 characters wide: the header and footer lines are padded to 30, and each
    // label is padded to 10 before its colon.
    QString out = "<font face=\"Lucida Console\" size=" + QString::number(r.fontSize) + ">";
    for (const QString &line : splitText(withoutNbsp(r.header), kCrLf))
        out += htmlL(line, 30) + kBr;
    out += htmlL("No.Nota", 10) + ": " + htmlText(r.nota) + kBr;
    out += htmlL("Kasir", 10) + ": " + htmlText(r.cashier) + kBr;
    out += htmlL("Tanggal", 10) + ": " + htmlText(r.date) + kNbsp + htmlText(r.time) + kBr;
    out += htmlL("Tujuan/RS", 10) + ": " + htmlText(r.msisdn.trimmed()) + kBr;
    out += htmlL("Nama RS", 10) + ": " + htmlText(r.outletName) + kBr;
    out += repeatText(30, QStringLiteral("-")) + kBr;
    // 10 + &nbsp; + 8 + &nbsp; + 10 makes the heading 30 wide, the same as the three 10-wide
    // amount columns below it.
    out += htmlL("Produk/Qty", 10) + kNbsp + htmlL("@Harga", 8) + kNbsp + htmlL("SubTotal", 10) + kBr;
    double sum = 0;
    for (const HtmlSalesLine &line : r.lines) {
        // The total is summed from qty times price here, not read from the receipt. For example,
        // qty 2 at 5000 gives 10000, printed as "10.000" after four &nbsp; in its 10-wide column.
        const double subtotal = line.qty * line.price;
        sum += subtotal;
        out += htmlText(line.productName) + kBr;
        out += htmlR(groupedAmount(line.qty), 10) + htmlR(groupedAmount(line.price), 10)
            + htmlR(groupedAmount(subtotal), 10) + kBr;
    }
    out += repeatText(30, QStringLiteral("-")) + kBr;
    // The label and ": " take 18 + 2 = 20 characters, so the 10-wide total ends at 30, under the
    // subtotal column.
    out += htmlL("Grand Total", 18) + ": " + htmlR(groupedAmount(sum), 10) + kBr;
    for (const QString &line : splitText(withoutNbsp(r.footer), kCrLf))
        out += htmlL(line, 30) + kBr;
    return out;
}

QString layoutTextReceipt(const TextReceipt &r, int pageLines, int width)
{
    const QString footer = withoutNbsp(r.footer);
    // width only sets the dash rules; the columns below are fixed.
    const QString dashes = repeatText(width, QStringLiteral("-"));
    QString out = withoutNbsp(r.header) + kCrLf;
    out += L("Tanggal", 10) + ": " + r.date.toString(QStringLiteral("dd/MM/yyyy")) + kCrLf;
    out += L("ID", 10) + ": " + L(r.id, 20) + kCrLf;
    out += L("Nama", 10) + ": " + r.name + kCrLf;
    out += L("No.Nota", 10) + ": " + L(r.nota, 20) + kCrLf;
    out += L("Kasir", 10) + ": " + L(r.cashier, 20) + kCrLf;
    // Both headings span 29 characters: 13 + 16 for a deposit, 13 + 6 + 10 for product lines. This
    // matches the rows under them and the TOTAL line's 13 + 1 + 15.
    if (r.deposit)
        out += L("NamaProduk", 13) + R(" SubTotal", 16) + kCrLf;
    else
        out += L("NamaProduk", 13) + R(" Qty", 6) + R(" SubTotal", 10) + kCrLf;
    out += dashes + kCrLf;
    if (r.deposit)
        out += L("DEPOSIT", 13) + R(groupedAmount(r.total), 16) + kCrLf;
    else
        for (const TextReceiptLine &line : r.lines)
            out += L(line.productName, 13) + R(groupedAmount(line.qty), 6) + R(groupedAmount(line.subtotal), 10)
                + kCrLf;
    out += dashes + kCrLf;
    out += L("TOTAL", 13) + "=" + R(groupedAmount(r.total), 15) + kCrLf;
    out += footer + kCrLf;

    // The footer lines count twice (in n and again in f): the paper of the
    // LX printers is aligned to that fill.
    if (pageLines > 0) {
        const int n = int(splitText(out, kCrLf).size());
        const int f = int(splitText(footer, kCrLf).size());
        // For example, pageLines 40 with n 20 and f 2 gives 40 - 22 - 2 = 16 line ends, before the
        // two added on return.
        out += repeatText(pageLines - ((n + f) % pageLines) - 2, kCrLf);
    }
    return out + kCrLf + kCrLf;
}

QString layoutNotaDeposit(const HtmlDepositReceipt &r)
{
    const QString h = depositBlock(r.header);
    const QString f = depositBlock(r.footer);
    // These are the shared attributes of the two grey heading cells of the inner table.
    const QString c = QStringLiteral("bgcolor=#cccccc align=center");
    const QString nominal = groupedAmount(r.nominal);
    QString out;
    out += "<table width=\"80%\"  border=\"0\" cellspacing=\"0\" cellpadding=\"0\">";
    out += "  <tr>";
    out += "    <td colspan=5 align=\"left\">" + h + " </td>";
    out += "  </tr>";
    out += "<tr>";
    out += "<td width=\"8%\"" + kNoWrap + ">Tanggal</td>";
    out += "    <td>:</td>";
    // The date and the nominal are built from numbers here and go in unescaped; the stored texts
    // go through htmlText.
    out += "    <td width=\"42%\">&nbsp;" + r.date.toString(QStringLiteral("dd/MM/yyyy")) + "  </td>";
    out += "  </tr>";
    out += "  <tr>";
    // The label names the kind of depositor: agent or canvaser.
    out += "    <td" + kNoWrap + (r.agent ? QStringLiteral(">IDAgen</td>") : QStringLiteral(">IDCanvaser</td>"));
    out += "    <td>:</td>";
    out += "    <td>&nbsp;" + htmlText(r.id) + " </td>";
    out += "</tr><tr>    <td" + kNoWrap + ">Nama </td>";
    out += "    <td>:</td>";
    out += "    <td>&nbsp; " + htmlText(r.name) + " </td>";
    out += "  </tr>";
    out += "  <tr>";
    out += "    <td" + kNoWrap + ">No.Nota </td>";
    out += "    <td>:</td>";
    out += "    <td>&nbsp;" + htmlText(r.nota) + " </td>";
    out += "  </tr>";
    out += "  <tr>";
    out += "    <td colspan=\"5\" align=\"left\">";
    out += "      <table width=\"80%\"  border=\"1\" cellspacing=\"0\" cellpadding=\"0\">";
    out += "        <tr>";
    out += "          <td " + c + ">Nama Barang</td>";
    out += "          <td " + c + ">Nominal</td>";
    out += "        </tr>";
    out += "        <tr>";
    out += "          <td >DEPOSIT</td>";
    // The one DEPOSIT row and the Total row show the same nominal.
    out += "          <td align=right>" + nominal + " &nbsp;</td>";
    out += "        </tr>";
    out += "<tr>";
    out += "          <td align=center>Total</td>";
    out += "          <td align=right colspan=2>&nbsp;" + nominal + " &nbsp;</td> ";
    out += "        </tr>";
    out += "      </table>";
    out += "    </td></tr>";
    out += "  <tr>";
    out += "    <td" + kNoWrap + ">Op</td>";
    out += "    <td>:</td>";
    out += "    <td>&nbsp;" + htmlText(r.cashier) + " (" + htmlText(r.time) + ") </td>";
    out += "    <td>&nbsp;</td> ";
    out += "    <td>&nbsp; ";
    out += " </td> ";
    out += "  </tr> ";
    out += "  <tr>";
    out += "    <td colspan=5 align=\"left\">" + f + " </td>";
    out += "  </tr>";
    out += "</table><br><br>";
    return out;
}

QString receiptHead()
{
    // The head is fixed: an ISO-8859-1 content type, zero body margins and the two style classes
    // it declares.
    return QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
                          "<title></title>"
                          "<style type=\"text/css\">"
                          "<!--"
                          "body {"
                          "margin-left: 0px;"
                          "margin-top: 0px;"
                          "margin-right: 0px;"
                          "margin-bottom: 0px;"
                          "}"
                          "-->"
                          "</style>"
                          "<style type=\"text/css\">"
                          "<!--"
                          ".style1 {font-family: Verdana, Arial, Helvetica, sans-serif; color: #333333;}"
                          ".style2 {color: #3333}"
                          "-->"
                          "</style>"
                          "</head>");
}

} // namespace kalawa
