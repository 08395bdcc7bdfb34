#include "sales.h"

#include "base/helpers.h"
#include "base/session.h"
#include "db/columns.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "master/commandtext.h"
#include "master/filterlists.h"
#include "master/outlets.h"
#include "master/partners.h"
#include "orders/notatable.h"
#include "shop/commands.h"
#include "shop/daysummary.h"
#include "shop/replyoutcome.h"
#include "shop/shopsettings.h"

#include <QStringList>

namespace kalawa {

namespace {

const QString kTable = QStringLiteral("penjualan");

QString where(const SalesFilter &filter)
{
    const QString key = sql::contains(filter.query.key);
    QString text = "(kodeproduk like " + key + " or nota like " + key + " or catatan like " + key + " or msisdnrs like "
        + key + ") and tanggal between " + sql::date(filter.query.from) + " AND " + sql::date(filter.query.to);
    if (filter.paymentMethod != kAllPaymentMethods)
        text += " AND carabayar=" + sql::text(filter.paymentMethod);
    return text + " AND idcanvaser LIKE " + sql::contains(filter.canvaser);
}

const QList<SingleValue> kSingleValues{{QStringLiteral("msisdnrs"), QStringLiteral("RS")},
    {QStringLiteral("idcanvaser"), QStringLiteral("Canvaser")},
    {QStringLiteral("carabayar"), QStringLiteral("Cara Bayar")}};

// The values that the columns hold exactly, in hundredths.
struct CheckedLine
{
    QString product;
    Hundredths quantity = 0;
    Hundredths price = 0;
    Hundredths total = 0;
};

// A typed number with at most `decimals` decimals and at most 2^53 in
// magnitude; otherwise nullopt and the refusal, which names the field.
std::optional<Hundredths> readExact(const QString &text, int decimals, const QString &field, QString &refusal)
{
    const std::optional<Hundredths> value = readHundredths(text, decimals);
    if (!value) {
        bool number = false;
        parseNumber(text, &number);
        const QString fault = !number ? QStringLiteral(" bukan angka: \"")
            : decimals == 0           ? QStringLiteral(" harus bilangan bulat: \"")
                                      : QStringLiteral(" paling banyak dua desimal: \"");
        refusal = field + fault + text + "\"";
    } else if (!fitsDouble(*value)) {
        refusal = field + " terlalu besar: " + text;
    }
    return refusal.isEmpty() ? value : std::nullopt;
}

// Every row's quantity, price and total, and the grand total over all rows;
// the first one that the columns cannot hold refuses the whole save.
std::optional<QString> readLines(const QList<SalesLine> &lines, QList<CheckedLine> &checked, Hundredths &grandTotal)
{
    grandTotal = 0;
    QString refusal;
    for (int i = 0; i < lines.size(); ++i) {
        const SalesLine &line = lines.at(i);
        const QString row = " baris " + QString::number(i + 1) + " (" + line.product + ")";
        const std::optional<Hundredths> quantity = readExact(line.quantity, 0, "Qty" + row, refusal);
        const std::optional<Hundredths> price
            = quantity ? readExact(line.price, 2, "Harga Satuan" + row, refusal) : std::nullopt;
        if (!price)
            return refusal;
        const Hundredths total = *quantity / 100 * *price;
        if (!fitsDouble(total))
            return "Total" + row + " terlalu besar";
        grandTotal += total;
        checked.append({line.product, *quantity, *price, total});
    }
    if (!fitsDouble(grandTotal))
        return QStringLiteral("Total Harga terlalu besar");
    return std::nullopt;
}

QString insertStatement(const SalesOrder &order, const QString &nota, const QList<CheckedLine> &lines,
    Hundredths grandTotal, const QString &user)
{
    // Every value has passed fitsDouble: it fits a qint64.
    const auto number = [](Hundredths value) { return sql::hundredths(qint64(value)); };
    QStringList values;
    for (const CheckedLine &line : lines) {
        if (line.quantity == 0)
            continue;
        values << "(" + sql::date(order.date) + "," + sql::text(order.time) + "," + sql::text(nota) + ","
                + sql::text(order.msisdn) + "," + sql::text(line.product) + "," + number(line.quantity) + ","
                + number(line.price) + "," + number(line.total) + "," + number(grandTotal) + "," + sql::text(user) + ","
                + sql::text(order.note) + "," + sql::text(order.paymentMethod) + "," + sql::text(order.canvaser) + ")";
    }
    if (values.isEmpty())
        return QString();
    return "INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,grandtotal,userid,"
           "catatan,carabayar,idcanvaser) VALUES "
        + values.join(QLatin1Char(','));
}

void checkTexts(Connection &connection, const SalesOrder &order, const QString &user)
{
    QList<FieldText> fields{{QStringLiteral("msisdnrs"), order.msisdn, QStringLiteral("MSISDN RS")},
        {QStringLiteral("idcanvaser"), order.canvaser, QStringLiteral("CANVASER")},
        {QStringLiteral("carabayar"), order.paymentMethod, QStringLiteral("Cara Bayar")},
        {QStringLiteral("catatan"), order.note, QStringLiteral("Catatan")},
        {QStringLiteral("userid"), user, QStringLiteral("User")}};
    if (order.nota != kAutoNota)
        fields.append({QStringLiteral("nota"), order.nota, QStringLiteral("Nota")});
    for (const SalesLine &line : order.lines)
        fields.append({QStringLiteral("kodeproduk"), line.product, QStringLiteral("Kode Produk")});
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
    if (mode == SalesMode::PrintOnly)
        return {SalesSave::Saved, order.nota, {}};

    QList<CheckedLine> lines;
    Hundredths grandTotal = 0;
    if (const std::optional<QString> refusal = readLines(order.lines, lines, grandTotal))
        return {SalesSave::InvalidNumber, {}, *refusal};
    checkCommandValue(CommandValue::Msisdn, order.msisdn, QStringLiteral("MSISDN RS"));
    checkCommandValue(CommandValue::Id, order.canvaser, QStringLiteral("CANVASER"));
    for (const CheckedLine &line : lines) {
        if (line.quantity != 0)
            checkCommandValue(CommandValue::Id, line.product, QStringLiteral("Kode Produk"));
    }
    checkTexts(connection, order, user);

    SalesSave result;
    NotaLock lock(connection, kTable);
    connection.transaction([&] {
        guardTable(connection, kTable);
        result = {SalesSave::Saved, order.nota, {}};
        // Lines added to an approved order would never be sent, yet its
        // receipt and totals would count them.
        if (order.nota != kAutoNota && notaApproved(connection, kTable, order.nota)) {
            result = {SalesSave::Approved, {}, kAlreadyApproved};
            return;
        }
        if (mode == SalesMode::New && order.nota != kAutoNota) {
            if (const QString taken = takenNotaRefusal(connection, kTable, order.nota); !taken.isEmpty()) {
                result = {SalesSave::NotaExists, {}, taken};
                return;
            }
        }
        if (order.nota == kAutoNota)
            result.nota = nextNota(connection, kTable);
        keepDaySummary(connection, kTable, result.nota, [&] {
            if (mode == SalesMode::Change)
                connection.exec("DELETE FROM penjualan where nota=" + sql::text(order.nota));
            const QString insert = insertStatement(order, result.nota, lines, grandTotal, user);
            if (!insert.isEmpty())
                connection.exec(insert);
        });
    });
    return result;
}

ResultSet salesOrderLines(Connection &connection, const QString &nota)
{
    return connection.select(
        "SELECT penjualan.*,produk.namaproduk,rs.namars FROM penjualan"
        " LEFT JOIN produk ON produk.kodeproduk=penjualan.kodeproduk LEFT JOIN rs ON rs.msisdn=penjualan.msisdnrs"
        " WHERE penjualan.nota="
        + sql::text(nota) + " ORDER BY penjualan.idx");
}

std::optional<SalesOrder> loadSalesOrder(Connection &connection, const QString &nota)
{
    const ResultSet rows = salesOrderLines(connection, nota);
    if (rows.isEmpty())
        return std::nullopt;
    SalesOrder order;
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
    const ResultSet rows = connection.select(
        "select idx,tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,catatan,grandtotal,"
        "carabayar,statusbayar,approval,IF(flag=0,\"BELUM SMS\",IF(flag=1,\"TERKIRIM\",\"GAGAL KIRIM\")) as flag,"
        "formatsms,respond,userid,"
            + outcomeExpression(connection, OutcomeRows::Orders) + " AS hasil from penjualan WHERE " + where(filter)
            + " ORDER BY idx desc limit " + sql::limit(filter.query.limit),
        Retry::Yes);
    return withMaskedCommands(rows, QStringLiteral("formatsms"), loadShopSettings(connection).pin);
}

QString salesTotals(Connection &connection, const SalesFilter &filter)
{
    const ResultSet sums = connection.select("select sum(qty),sum(totalharga),"
            + outcomeCountColumns(outcomeExpression(connection, OutcomeRows::Orders), QStringLiteral("nota"))
            + " FROM penjualan WHERE " + where(filter),
        Retry::Yes);
    QString quantity = QStringLiteral("0");
    QString total = QStringLiteral("0");
    if (!sums.isEmpty() && !sums.value(0, 0).isNull()) {
        quantity = formatNumber(displayText(sums.value(0, 0)));
        total = formatNumber(displayText(sums.value(0, 1)));
    }
    // An order's lines share its reply: orders are counted, not lines.
    return " Qty = " + quantity + ", SubTotal = " + total + ","
        + outcomeCountText(sums.value(0, 2).toLongLong(), sums.value(0, 3).toLongLong());
}

bool deleteSalesOrder(Connection &connection, const QString &nota)
{
    return deleteUnapprovedNota(connection, kTable, nota);
}

void settleSalesOrder(Connection &connection, const QString &nota, const QString &user)
{
    settleNota(connection, kTable, nota, user);
}

QString salesApprovalRefusal(Connection &connection, const QString &nota)
{
    return approvalRefusal(connection, kTable, nota, kSingleValues);
}

QString approveSalesOrder(Connection &connection, const QString &nota, const Session &session)
{
    if (QString refusal = salesApprovalRefusal(connection, nota); !refusal.isEmpty())
        return refusal;
    const ResultSet rows = connection.select(
        "SELECT kodeproduk,qty,msisdnrs FROM penjualan WHERE nota=" + sql::text(nota) + " ORDER BY idx", Retry::Yes);
    QList<OrderLine> lines;
    for (int row = 0; row < rows.rowCount(); ++row)
        lines.append({displayText(rows.value(row, 1)), rows.value(row, 0).toString()});
    const QString msisdn = rows.isEmpty() ? QString() : rows.value(0, 2).toString();
    const ShopSettings shop = loadShopSettings(connection);
    const QString command = salesOrderCommand(shop.formatorder, msisdn, lines, shop.pin);
    writeApproval(connection, kTable, nota, session, command);
    return QString();
}

std::optional<Hundredths> lineSubtotal(const QString &quantity, const QString &price)
{
    const std::optional<Hundredths> q = readHundredths(quantity, 0);
    const std::optional<Hundredths> p = readHundredths(price, 2);
    if (!q || !p)
        return std::nullopt;
    return *q / 100 * *p;
}

ResultSet salesCatalogue(Connection &connection)
{
    return connection.select(
        QStringLiteral("SELECT kodeproduk,namaproduk,harga FROM produk ORDER BY urut"), Retry::Yes);
}

} // namespace kalawa
