/*
 * Builds sales and deposit receipts from a nota's stored rows and the shop settings, either as
 * HTML or as fixed-width text for the LX printer. The Receipt functions read the settings once and
 * pick the form with islx; the builders read the rows and fill a receipt struct, and
 * output/receipts.h lays it out. A missing nota gives empty values, with a fallback date that
 * differs by format.
 */
#include "receiptdata.h"

#include "master/partners.h"
#include "orders/deposits.h"
#include "orders/sales.h"
#include "output/receipts.h"
#include "shop/shopsettings.h"

#include <QLocale>
#include <QTime>

namespace kalawa {

namespace {

// Every text receipt is this many characters wide.
constexpr int kReceiptLineWidth = 29;

// The deposit row of a nota and the name of its canvaser or agent.
struct DepositValues
{
    bool found = false;
    QDate date;
    QString id;
    QString name;
    double nominal = 0;
};

// Reads only the first row; with no row, found stays false and the other fields keep their empty
// defaults, so partnerName is asked about an empty id.
DepositValues depositValues(Connection &connection, const DepositFlow &flow, const QString &nota)
{
    const ResultSet row = depositRow(connection, flow, nota);
    DepositValues v;
    v.found = !row.isEmpty();
    v.date = row.value(0, QStringLiteral("tanggal")).toDate();
    v.id = row.value(0, flow.idColumn).toString();
    v.name = partnerName(connection, flow.partner, v.id);
    v.nominal = row.value(0, QStringLiteral("nominal")).toDouble();
    return v;
}

} // namespace

QString salesReceiptHtml(Connection &connection, const ShopSettings &shop, const QString &cashier, const QString &nota)
{
    const ResultSet rows = salesOrderLines(connection, nota);
    // Reads a column of any row as text; header fields come from row 0.
    const auto text = [&](int row, const char *column) { return rows.value(row, QLatin1String(column)).toString(); };
    HtmlSalesReceipt r;
    r.header = shop.headernota;
    r.footer = shop.footernota;
    r.fontSize = shop.fontSize();
    r.nota = text(0, "nota");
    r.cashier = cashier;
    // With no rows the date is invalid, so the receipt shows an empty date.
    r.date = rows.value(0, QStringLiteral("tanggal")).toDate().toString(QStringLiteral("yyyy-MM-dd"));
    r.time = text(0, "waktu");
    r.msisdn = text(0, "msisdnrs");
    r.outletName = text(0, "namars");
    for (int i = 0; i < rows.rowCount(); ++i)
        r.lines.append({text(i, "namaproduk"), rows.value(i, QStringLiteral("qty")).toDouble(),
            rows.value(i, QStringLiteral("harga")).toDouble()});
    return layoutNotaJual(r);
}

QString salesReceiptText(Connection &connection, const ShopSettings &shop, const QString &cashier, const QString &nota,
    int pageLines, int width)
{
    const ResultSet rows = salesOrderLines(connection, nota);
    const auto text = [&](int row, const char *column) { return rows.value(row, QLatin1String(column)).toString(); };
    TextReceipt r;
    r.header = shop.headernota;
    r.footer = shop.footernota;
    // The text receipt shows today's date when the nota has no rows.
    r.date = rows.isEmpty() ? QDate::currentDate() : rows.value(0, QStringLiteral("tanggal")).toDate();
    r.id = text(0, "msisdnrs");
    r.name = text(0, "namars");
    r.nota = nota;
    r.cashier = cashier;
    // The grand total is read from the first row only; each line uses its own totalharga, while
    // the HTML receipt uses harga.
    r.total = rows.value(0, QStringLiteral("grandtotal")).toDouble();
    for (int i = 0; i < rows.rowCount(); ++i)
        r.lines.append({text(i, "namaproduk"), rows.value(i, QStringLiteral("qty")).toDouble(),
            rows.value(i, QStringLiteral("totalharga")).toDouble()});
    return layoutTextReceipt(r, pageLines, width);
}

Receipt salesReceipt(Connection &connection, const QString &cashier, const QString &nota)
{
    const ShopSettings shop = loadShopSettings(connection);
    // LX gets raw text of kReceiptLineWidth characters in one copy; any other setting gets HTML in
    // htmlCopies(shop.copies()) copies.
    if (shop.islx)
        return {true, salesReceiptText(connection, shop, cashier, nota, shop.pageLines(), kReceiptLineWidth), 1};
    return {false, salesReceiptHtml(connection, shop, cashier, nota), htmlCopies(shop.copies())};
}

QString depositReceiptHtml(Connection &connection, const ShopSettings &shop, const DepositFlow &flow,
    const QString &cashier, const QString &nota)
{
    const DepositValues v = depositValues(connection, flow, nota);
    HtmlDepositReceipt r;
    r.header = shop.headernota;
    r.footer = shop.footernota;
    // A missing transfer shows the fixed date 1899-12-30 in HTML, while the text receipt falls
    // back to today.
    r.date = v.found ? v.date : QDate(1899, 12, 30);
    r.agent = flow.partner == PartnerKind::Agent;
    r.id = v.id;
    r.name = v.name;
    r.nota = nota;
    r.cashier = cashier;
    // The time is the moment of printing in the system locale's long format, not a stored time.
    r.time = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    r.nominal = v.nominal;
    return layoutNotaDeposit(r);
}

QString depositReceiptText(Connection &connection, const ShopSettings &shop, const DepositFlow &flow,
    const QString &cashier, const QString &nota, int pageLines, int width)
{
    const DepositValues v = depositValues(connection, flow, nota);
    TextReceipt r;
    r.header = shop.headernota;
    r.footer = shop.footernota;
    r.date = v.found ? v.date : QDate::currentDate();
    r.id = v.id;
    r.name = v.name;
    r.nota = nota;
    r.cashier = cashier;
    r.deposit = true;
    r.total = v.nominal;
    return layoutTextReceipt(r, pageLines, width);
}

Receipt depositReceipt(Connection &connection, const DepositFlow &flow, const QString &cashier, const QString &nota)
{
    const ShopSettings shop = loadShopSettings(connection);
    if (shop.islx)
        return {true, depositReceiptText(connection, shop, flow, cashier, nota, shop.pageLines(), kReceiptLineWidth)};
    // No copy count is given, so copies stays at its default of 1, and receiptHead() is put before
    // the body.
    return {false, receiptHead() + depositReceiptHtml(connection, shop, flow, cashier, nota)};
}

} // namespace kalawa
