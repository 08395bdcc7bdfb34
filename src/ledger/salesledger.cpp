#include "salesledger.h"

#include "base/helpers.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "ledger/daysummary.h"
#include "ledger/notaguard.h"
#include "ledger/replyoutcome.h"
#include "shop/commands.h"
#include "shop/shopsettings.h"

#include <QStringList>

namespace kalawa {

namespace {

const QString kTable = QStringLiteral("penjualan");

// Only the dates choose the lines: the date indexes answer alone.
bool datesOnly(const OrderFilter &filter)
{
    return filter.query.key.isEmpty() && filter.paymentMethod.isEmpty() && filter.canvaser.isEmpty();
}

// An empty key or canvaser matches every line (the columns are NOT NULL) and
// is left out, so that the date indexes can answer without reading the rows.
QString where(const OrderFilter &filter)
{
    QString text = "tanggal between " + sql::date(filter.query.from) + " AND " + sql::date(filter.query.to);
    if (!filter.query.key.isEmpty()) {
        const QString key = sql::contains(filter.query.key);
        text += " and (kodeproduk like " + key + " or nota like " + key + " or catatan like " + key
            + " or msisdnrs like " + key + ")";
    }
    if (!filter.paymentMethod.isEmpty())
        text += " AND carabayar=" + sql::text(filter.paymentMethod);
    if (!filter.canvaser.isEmpty())
        text += " AND idcanvaser LIKE " + sql::contains(filter.canvaser);
    return text;
}

// The lines listed: the newest `limit` of those matching. Over dates alone
// they are read back from the newest by idx between two bounds the date
// index gives at once, so that the server sends them as it finds them:
// walking the table back from its newest line, as the server would, reads
// every line after the range first. The newest lines all have an idx at
// least the least idx of any `limit` lines of the range (such as its latest
// by date) and at most the greatest idx of each day's lines.
QString newestLines(Connection &connection, const OrderFilter &filter, const QString &limit)
{
    const QString range = where(filter);
    if (!datesOnly(filter))
        return range;
    const ResultSet bounds = connection.select("SELECT (SELECT MIN(idx) FROM (SELECT idx FROM penjualan WHERE " + range
        + " ORDER BY tanggal DESC,idx DESC LIMIT " + limit
        + ") AS latest),(SELECT MAX(newest) FROM (SELECT MAX(idx) AS newest FROM penjualan WHERE " + range
        + " GROUP BY tanggal) AS days)");
    if (bounds.value(0, 0).isNull() || bounds.value(0, 1).isNull())
        return range + " AND FALSE";
    return range + " AND idx BETWEEN " + sql::integer(bounds.value(0, 0).toLongLong()) + " AND "
        + sql::integer(bounds.value(0, 1).toLongLong());
}

QString insertStatement(const SalesEntry &entry, const QString &nota)
{
    // Every value has passed fitsDouble: it fits a qint64.
    const auto number = [](Hundredths value) { return sql::hundredths(qint64(value)); };
    QStringList values;
    for (const SalesLineEntry &line : entry.lines) {
        if (line.quantity == 0)
            continue;
        values << "(" + sql::date(entry.date) + "," + sql::text(entry.time) + "," + sql::text(nota) + ","
                + sql::text(entry.msisdn) + "," + sql::text(line.product) + "," + number(line.quantity) + ","
                + number(line.price) + "," + number(line.total) + "," + number(entry.grandTotal) + ","
                + sql::text(entry.user) + "," + sql::text(entry.note) + "," + sql::text(entry.paymentMethod) + ","
                + sql::text(entry.canvaser) + ")";
    }
    if (values.isEmpty())
        return QString();
    return "INSERT INTO penjualan (tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,grandtotal,userid,"
           "catatan,carabayar,idcanvaser) VALUES "
        + values.join(QLatin1Char(','));
}

} // namespace

LedgerSave saveSalesEntry(Connection &connection, const SalesEntry &entry, bool change)
{
    const bool numbered = entry.nota == kAutoNota;
    if (!numbered && !change) {
        if (const QString fault = typedNotaFault(entry.nota); !fault.isEmpty())
            return {LedgerSave::InvalidNota, {}, fault};
    }
    LedgerSave result;
    connection.transaction([&] {
        guardRow(connection, kTable);
        result = {LedgerSave::Saved, entry.nota, {}};
        if (change || !numbered) {
            const LockedNota stored = lockNota(connection, OrderTable::Sales, entry.nota);
            // Lines added to an approved order would never be sent, yet its
            // receipt and totals would count them.
            if (stored.approved) {
                result = {LedgerSave::Approved, {}, kAlreadyApproved};
                return;
            }
            if (change && stored.rows == 0) {
                result = {LedgerSave::NotFound, {}, notaNotFound(entry.nota)};
                return;
            }
            if (!change && stored.rows > 0) {
                result = {LedgerSave::NotaExists, {}, notaTaken(entry.nota)};
                return;
            }
        } else {
            result.nota = nextNota(connection, OrderTable::Sales);
        }
        keepDaySummary(connection, OrderTable::Sales, result.nota, [&] {
            if (change)
                connection.exec("DELETE FROM penjualan" + whereNota(entry.nota));
            const QString insert = insertStatement(entry, result.nota);
            if (!insert.isEmpty())
                connection.exec(insert);
        });
    });
    return result;
}

ResultSet searchSalesLines(Connection &connection, const OrderFilter &filter)
{
    const QString limit = sql::limit(filter.query.limit);
    ResultSet rows;
    // The bounds and the lines come from one snapshot: an order changed in
    // between (its lines stored anew) is listed as it was, never left out.
    connection.transaction([&] {
        rows = connection.select(
            "select idx,tanggal,waktu,nota,msisdnrs,kodeproduk,qty,harga,totalharga,idcanvaser,catatan,grandtotal,"
            "carabayar,statusbayar,approval,IF(flag=0,\"BELUM SMS\",IF(flag=1,\"TERKIRIM\",\"GAGAL KIRIM\")) as "
            "flag,formatsms,respond,userid,"
            + orderOutcome() + " AS hasil from penjualan WHERE " + newestLines(connection, filter, limit)
            + " ORDER BY idx desc limit " + limit);
    });
    return withMaskedCommands(std::move(rows), QStringLiteral("formatsms"), loadShopSettings(connection).pin);
}

QString salesLineTotals(Connection &connection, const OrderFilter &filter)
{
    // kelashasil (see schema.sql) lets the index tanggalhasil answer alone, in
    // its order: the lines are grouped by day, outcome and nota as the index
    // holds them, and each group counts once. A nota's lines share their day
    // (a save writes them all), so that is the count of distinct notas per
    // outcome, without the server keeping every nota of a year in a set
    // (COUNT(DISTINCT), seconds at two million lines). A table not yet
    // converted counts the outcome from the rows.
    const QString range = where(filter);
    ResultSet sums;
    try {
        sums = connection.select(
            "select sum(qty),sum(totalharga),sum(kelashasil=1) AS sukses,sum(kelashasil=2) AS gagal FROM (SELECT "
            "kelashasil,sum(qty) AS qty,sum(totalharga) AS totalharga FROM penjualan WHERE "
                + range + " GROUP BY tanggal,kelashasil,nota) AS notas",
            Retry::Yes);
    } catch (const DbError &error) {
        if (error.code() != kErrorUnknownColumn)
            throw;
        sums = connection.select("select sum(qty),sum(totalharga),"
                + outcomeCountColumns(orderOutcome(), QStringLiteral("nota")) + " FROM penjualan WHERE " + range,
            Retry::Yes);
    }
    QString quantity = QStringLiteral("0");
    QString total = QStringLiteral("0");
    if (!sums.isEmpty() && !sums.value(0, 0).isNull()) {
        quantity = formatNumber(displayText(sums.value(0, 0)));
        total = formatNumber(displayText(sums.value(0, 1)));
    }
    return " Qty = " + quantity + ", SubTotal = " + total + ","
        + outcomeCountText(sums.value(0, 2).toLongLong(), sums.value(0, 3).toLongLong());
}

ResultSet salesLinesOfNota(Connection &connection, const QString &nota)
{
    return connection.select(
        "SELECT penjualan.*,produk.namaproduk,rs.namars FROM penjualan"
        " LEFT JOIN produk ON produk.kodeproduk=penjualan.kodeproduk LEFT JOIN rs ON rs.msisdn=penjualan.msisdnrs"
        " WHERE penjualan.nota="
        + sql::text(nota) + " ORDER BY penjualan.idx");
}

} // namespace kalawa
