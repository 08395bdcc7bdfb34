/*
 * Validates sales orders from the order window and stores them through the ledger, and passes
 * list, delete, settlement and approval requests to the shared order functions with
 * OrderTable::Sales. saveSalesOrder first checks for lines and for a known outlet and canvaser.
 * Unless the mode is print-only, it then reads every row's numbers exactly with readLines and
 * checks the command values and the column texts. Last it calls saveSalesEntry and maps the
 * ledger's answer through salesResult. loadSalesOrder rebuilds a SalesOrder from the stored lines
 * for the change and reprint paths.
 */
#include "sales.h"

#include "base/helpers.h"
#include "db/columns.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "ledger/notachanges.h"
#include "ledger/salesledger.h"
#include "master/commandtext.h"
#include "master/filterlists.h"
#include "master/outlets.h"
#include "master/partners.h"

#include <QStringList>

namespace kalawa {

namespace {

// The ledger's filter: "SEMUA" lists every payment method.
OrderFilter ledgerFilter(const SalesFilter &filter)
{
    // The kAllPaymentMethods choice becomes an empty method, which places no restriction on the
    // method. The query and the canvaser part pass through unchanged.
    return {
        filter.query, filter.paymentMethod == kAllPaymentMethods ? QString() : filter.paymentMethod, filter.canvaser};
}

// A typed number with at most `decimals` decimals and at most 2^53 in
// magnitude; otherwise nullopt and the refusal, which names the field.
std::optional<Hundredths> readExact(const QString &text, int decimals, const QString &field, QString &refusal)
{
    const std::optional<Hundredths> value = readHundredths(text, decimals);
    if (!value) {
        // Parsing the text again tells why readHundredths refused it. The text may be no number at
        // all, a fraction where a whole number is wanted, or a number with more than two decimals.
        bool number = false;
        parseNumber(text, &number);
        const QString fault = !number ? QStringLiteral(" bukan angka: \"")
            : decimals == 0           ? QStringLiteral(" harus bilangan bulat: \"")
                                      : QStringLiteral(" paling banyak dua desimal: \"");
        refusal = field + fault + text + "\"";
    } else if (!fitsDouble(*value)) {
        refusal = field + " terlalu besar: " + text;
    }
    // refusal is shared with the caller across calls, so a value comes back only while no refusal
    // has been written. readLines returns at the first refusal.
    return refusal.isEmpty() ? value : std::nullopt;
}

// Every row's quantity, price and total, and the grand total over all rows;
// the first one that the columns cannot hold refuses the whole save.
std::optional<QString> readLines(const QList<SalesLine> &lines, QList<SalesLineEntry> &checked, Hundredths &grandTotal)
{
    // Reset here, so a value the caller passed in never adds to this order's sum.
    grandTotal = 0;
    QString refusal;
    for (int i = 0; i < lines.size(); ++i) {
        const SalesLine &line = lines.at(i);
        // Rows are numbered from 1 in messages, and the product code is added so the user can find
        // the row.
        const QString row = " baris " + QString::number(i + 1) + " (" + line.product + ")";
        // The price is read only when the quantity passed, so the refusal names the first bad
        // field of the row.
        const std::optional<Hundredths> quantity = readExact(line.quantity, 0, "Qty" + row, refusal);
        const std::optional<Hundredths> price
            = quantity ? readExact(line.price, 2, "Harga Satuan" + row, refusal) : std::nullopt;
        if (!price)
            return refusal;
        // The quantity is a whole number held as hundredths, so dividing by 100 is exact. For
        // example, Qty 3 is read as 300 and becomes 3; times a price of 1050000 hundredths this
        // gives a total of 3150000 hundredths.
        const Hundredths total = *quantity / 100 * *price;
        if (!fitsDouble(total))
            return "Total" + row + " terlalu besar";
        // Each line's total is checked alone before it is added, and the sum is checked again
        // after the loop.
        grandTotal += total;
        checked.append({line.product, *quantity, *price, total});
    }
    if (!fitsDouble(grandTotal))
        return QStringLiteral("Total Harga terlalu besar");
    return std::nullopt;
}

SalesSave::Result salesResult(LedgerSave::Result result)
{
    switch (result) {
    case LedgerSave::Saved: return SalesSave::Saved;
    case LedgerSave::Approved: return SalesSave::Approved;
    case LedgerSave::NotaExists: return SalesSave::NotaExists;
    case LedgerSave::NotFound: return SalesSave::NotFound;
    // Duplicate has no SalesSave counterpart and is reported as InvalidNota, like a malformed
    // nota. Listing the cases without a default keeps the switch complete.
    case LedgerSave::InvalidNota:
    case LedgerSave::Duplicate: break;
    }
    return SalesSave::InvalidNota;
}

void checkTexts(Connection &connection, const SalesOrder &order, const QString &user)
{
    QList<FieldText> fields{{QStringLiteral("msisdnrs"), order.msisdn, QStringLiteral("MSISDN RS")},
        {QStringLiteral("idcanvaser"), order.canvaser, QStringLiteral("CANVASER")},
        {QStringLiteral("carabayar"), order.paymentMethod, QStringLiteral("Cara Bayar")},
        {QStringLiteral("catatan"), order.note, QStringLiteral("Catatan")},
        {QStringLiteral("userid"), user, QStringLiteral("User")}};
    // AUTO is replaced by a number at save, so only a typed nota is checked as text.
    if (order.nota != kAutoNota)
        fields.append({QStringLiteral("nota"), order.nota, QStringLiteral("Nota")});
    for (const SalesLine &line : order.lines)
        fields.append({QStringLiteral("kodeproduk"), line.product, QStringLiteral("Kode Produk")});
    // Each text goes with its penjualan column and its user-facing label, so a failed check can
    // name the field.
    checkFields(connection, QStringLiteral("penjualan"), fields);
}

} // namespace

SalesSave saveSalesOrder(Connection &connection, const SalesOrder &order, SalesMode mode, const QString &user)
{
    if (order.lines.isEmpty())
        return {SalesSave::NoLines, {}, {}};
    const std::optional<OutletInput> outlet = findOutlet(connection, order.msisdn);
    if (!outlet || outlet->name.isEmpty())
        return {SalesSave::MissingOutlet, {}, QStringLiteral("RS belum diisi ")};
    if (partnerName(connection, PartnerKind::Canvaser, order.canvaser).isEmpty())
        return {SalesSave::MissingCanvaser, {}, QStringLiteral("Canvaser belum diisi ")};
    // Print-only returns Saved with the typed nota after only the outlet and canvaser checks.
    // showSaved then prints without anything being stored or any number being read.
    if (mode == SalesMode::PrintOnly)
        return {SalesSave::Saved, order.nota, {}};

    SalesEntry entry{
        order.date, order.time, order.nota, order.msisdn, order.canvaser, order.paymentMethod, order.note, user, {}, 0};
    // This fills entry.lines and entry.grandTotal. A refusal returns before any command value or
    // text check runs.
    if (const std::optional<QString> refusal = readLines(order.lines, entry.lines, entry.grandTotal))
        return {SalesSave::InvalidNumber, {}, *refusal};
    checkCommandValue(CommandValue::Msisdn, order.msisdn, QStringLiteral("MSISDN RS"));
    checkCommandValue(CommandValue::Id, order.canvaser, QStringLiteral("CANVASER"));
    // Only product codes of lines with a non-zero quantity are checked, matching the lines the
    // ledger stores.
    for (const SalesLineEntry &line : entry.lines) {
        if (line.quantity != 0)
            checkCommandValue(CommandValue::Id, line.product, QStringLiteral("Kode Produk"));
    }
    checkTexts(connection, order, user);

    // Change mode is the only mode passed to the ledger; by this point New and Change differ only
    // in this flag.
    const LedgerSave saved = saveSalesEntry(connection, entry, mode == SalesMode::Change);
    return {salesResult(saved.result), saved.nota, saved.message};
}

ResultSet salesOrderLines(Connection &connection, const QString &nota)
{
    return salesLinesOfNota(connection, nota);
}

std::optional<SalesOrder> loadSalesOrder(Connection &connection, const QString &nota)
{
    const ResultSet rows = salesOrderLines(connection, nota);
    if (rows.isEmpty())
        return std::nullopt;
    SalesOrder order;
    // Both helpers read a column by name in the given row; number formats the value through
    // displayText for the grid.
    const auto text = [&](int row, const char *column) { return rows.value(row, QLatin1String(column)).toString(); };
    const auto number
        = [&](int row, const char *column) { return displayText(rows.value(row, QLatin1String(column))); };
    for (int row = 0; row < rows.rowCount(); ++row) {
        order.lines.append({text(row, "kodeproduk"), text(row, "namaproduk"), number(row, "qty"), number(row, "harga"),
            number(row, "totalharga")});
    }
    // Every line carries the same header; the last one's is shown.
    const int last = rows.rowCount() - 1;
    order.date = rows.value(last, QStringLiteral("tanggal")).toDate();
    order.time = text(last, "waktu");
    order.nota = nota;
    order.msisdn = text(last, "msisdnrs");
    order.canvaser = text(last, "idcanvaser");
    order.paymentMethod = text(last, "carabayar");
    order.note = text(last, "catatan");
    return order;
}

ResultSet searchSales(Connection &connection, const SalesFilter &filter)
{
    return searchSalesLines(connection, ledgerFilter(filter));
}

QString salesTotals(Connection &connection, const SalesFilter &filter)
{
    return salesLineTotals(connection, ledgerFilter(filter));
}

bool deleteSalesOrder(Connection &connection, const QString &nota)
{
    return deleteOrder(connection, OrderTable::Sales, nota);
}

QString settleSalesOrder(Connection &connection, const QString &nota, const QString &user)
{
    return settleOrder(connection, OrderTable::Sales, nota, user);
}

QString salesApprovalRefusal(Connection &connection, const QString &nota)
{
    return approvalRefusal(connection, OrderTable::Sales, nota);
}

QString approveSalesOrder(Connection &connection, const QString &nota, const Session &session)
{
    return approveOrder(connection, OrderTable::Sales, nota, session);
}

std::optional<Hundredths> lineSubtotal(const QString &quantity, const QString &price)
{
    const std::optional<Hundredths> q = readHundredths(quantity, 0);
    const std::optional<Hundredths> p = readHundredths(price, 2);
    if (!q || !p)
        return std::nullopt;
    // Same arithmetic as the total in readLines, without its 2^53 checks, for the grid's display.
    return *q / 100 * *p;
}

ResultSet salesCatalogue(Connection &connection)
{
    return connection.select(
        QStringLiteral("SELECT kodeproduk,namaproduk,harga FROM produk ORDER BY urut"), Retry::Yes);
}

} // namespace kalawa
