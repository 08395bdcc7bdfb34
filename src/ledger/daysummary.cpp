#include "daysummary.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "ledger/replyoutcome.h"

namespace kalawa {

namespace {

constexpr int kDaysPerTransaction = 31;

// versipola of a day counted from the stored outcomes; 0 once they are classified again.
constexpr int kCounted = 1;

// The slot a change writes: one per connection (its server and its number on
// that server), so that two workstations, or two nodes of a cluster, seldom
// write the same row. A day summed again goes to slot 0.
const QString kConnectionSlot = QStringLiteral("CRC32(CONCAT(@@hostname,':',@@port,':',CONNECTION_ID())) MOD 16");
const QString kSummedSlot = QStringLiteral("0");

// ringkasan's summed columns, in the order every part below gives them.
const QStringList kSums{"baris", "nota", "qty", "nilai", "dc", "nilaidc", "da", "nilaida", "sukses", "gagal"};

// What the rows of an order table give to the summary: grouped SELECTs of
// jenis, kode and the first eight of kSums; a row per day (H) also counts
// the outcomes. Sales count notas (a nota of three lines is one order),
// deposits count rows. H's baris, dc and da count the rows of the three
// tables, which is how a day that does not add up is found.
struct Part
{
    QString columns;
    QString groupBy;
    bool outcomes = false;
};

struct Source
{
    OrderTable table;
    QString outcomeKey;
    QList<Part> parts;
};

const QList<Source> &sources()
{
    const QString day = QStringLiteral("tanggal");
    static const QList<Source> all{
        {OrderTable::Sales, QStringLiteral("nota"),
            {{QStringLiteral("'H' AS jenis,'' AS kode,COUNT(*) AS baris,COUNT(DISTINCT nota) AS nota,SUM(qty) AS qty,"
                             "SUM(totalharga) AS nilai,0 AS dc,0 AS nilaidc,0 AS da,0 AS nilaida"),
                 day, true},
                {QStringLiteral("'P',kodeproduk,COUNT(*),0,SUM(qty),SUM(totalharga),0,0,0,0"),
                    QStringLiteral("tanggal,kodeproduk")},
                {QStringLiteral("'C',idcanvaser,COUNT(*),COUNT(DISTINCT nota),SUM(qty),SUM(totalharga),0,0,0,0"),
                    QStringLiteral("tanggal,idcanvaser")}}},
        {OrderTable::CanvaserDeposit, QStringLiteral("idx"),
            {{QStringLiteral("'H' AS jenis,'' AS kode,0 AS baris,0 AS nota,0 AS qty,0 AS nilai,COUNT(*) AS dc,"
                             "SUM(nominal) AS nilaidc,0 AS da,0 AS nilaida"),
                 day, true},
                {QStringLiteral("'C',idcanvaser,0,0,0,0,COUNT(*),SUM(nominal),0,0"),
                    QStringLiteral("tanggal,idcanvaser")}}},
        {OrderTable::AgentDeposit, QStringLiteral("idx"),
            {{QStringLiteral("'H' AS jenis,'' AS kode,0 AS baris,0 AS nota,0 AS qty,0 AS nilai,0 AS dc,0 AS nilaidc,"
                             "COUNT(*) AS da,SUM(nominal) AS nilaida"),
                day, true}}},
    };
    return all;
}

const Source &sourceOf(OrderTable table)
{
    for (const Source &source : sources()) {
        if (source.table == table)
            return source;
    }
    throw DbError(QStringLiteral("Tabel tanpa ringkasan: ") + tableName(table));
}

// Adds (sign "") or takes away (sign "-") what rows of a source give, in the
// slot given. Being an INSERT ... SELECT, it reads the rows' last committed
// state under shared locks, not the transaction's snapshot.
void addToSummary(
    Connection &connection, const Source &source, const QString &rows, const QString &sign, const QString &slot)
{
    const QString outcome = orderOutcome();
    const QString from = " FROM " + tableName(source.table) + " WHERE " + rows;
    QStringList parts;
    for (const Part &part : source.parts) {
        parts << "SELECT tanggal," + part.columns + ","
                + (part.outcomes ? outcomeCountColumns(outcome, source.outcomeKey) : QStringLiteral("0,0")) + from
                + " GROUP BY " + part.groupBy;
    }
    QStringList signedSums;
    QStringList added;
    for (const QString &sum : kSums) {
        signedSums << sign + sum;
        added << "ringkasan." + sum + "=ringkasan." + sum + "+VALUES(" + sum + ")";
    }
    connection.exec("INSERT INTO ringkasan (tanggal,jenis,kode,slot," + kSums.join(QLatin1Char(',')) + ",versipola) "
        + "SELECT tanggal,jenis,kode," + slot + "," + signedSums.join(QLatin1Char(',')) + "," + sql::integer(kCounted)
        + " FROM (" + parts.join(QStringLiteral(" UNION ALL ")) + ") AS d ON DUPLICATE KEY UPDATE "
        + added.join(QLatin1Char(','))
        // Sums of a day counted before its outcomes were classified again are
        // no one's: the next report counts the day again.
        + ",ringkasan.versipola=IF(ringkasan.versipola=VALUES(versipola),ringkasan.versipola,0)");
}

QString dateList(const QList<QDate> &days)
{
    QStringList dates;
    for (const QDate &day : days)
        dates << sql::date(day);
    return "tanggal IN (" + dates.join(QLatin1Char(',')) + ")";
}

// The days of the range whose summary does not match their orders.
QList<QDate> staleDays(Connection &connection, const QString &range)
{
    const ResultSet days = connection.select(
        "SELECT tanggal FROM (SELECT tanggal,COUNT(*) AS b,0 AS c,0 AS a,0 AS v FROM penjualan WHERE " + range
            + " GROUP BY tanggal UNION ALL SELECT tanggal,0,COUNT(*),0,0 FROM transferdeposit WHERE " + range
            + " GROUP BY tanggal UNION ALL SELECT tanggal,0,0,COUNT(*),0 FROM depositagen WHERE " + range
            + " GROUP BY tanggal UNION ALL SELECT tanggal,-baris,-dc,-da,versipola<>" + sql::integer(kCounted)
            + " FROM ringkasan WHERE jenis='H' AND " + range
            + ") AS d GROUP BY tanggal HAVING SUM(b)<>0 OR SUM(c)<>0 OR SUM(a)<>0 OR SUM(v)<>0 ORDER BY tanggal",
        Retry::Yes);
    QList<QDate> stale;
    for (const QVariantList &row : days.rows())
        stale << row.at(0).toDate();
    return stale;
}

QString range(const QDate &from, const QDate &to)
{
    return "tanggal BETWEEN " + sql::date(from) + " AND " + sql::date(to);
}

} // namespace

void keepDaySummary(Connection &connection, OrderTable table, const QString &nota, const std::function<void()> &change)
{
    const Source &source = sourceOf(table);
    const QString rows = "nota=" + sql::text(nota);
    addToSummary(connection, source, rows, QStringLiteral("-"), kConnectionSlot);
    change();
    addToSummary(connection, source, rows, QString(), kConnectionSlot);
}

void markDaySummaryStale(Connection &connection)
{
    connection.exec(QStringLiteral("UPDATE ringkasan SET versipola=0 WHERE jenis='H'"));
}

int refreshDaySummary(Connection &connection, const QDate &from, const QDate &to)
{
    const QList<QDate> stale = staleDays(connection, range(from, to));
    for (qsizetype start = 0; start < stale.size(); start += kDaysPerTransaction) {
        const QString days = dateList(stale.mid(start, kDaysPerTransaction));
        connection.transaction([&] {
            connection.exec("DELETE FROM ringkasan WHERE " + days);
            for (const Source &source : sources())
                addToSummary(connection, source, days, QString(), kSummedSlot);
        });
    }
    return int(stale.size());
}

ResultSet summaryOfDays(Connection &connection, const QDate &from, const QDate &to)
{
    refreshDaySummary(connection, from, to);
    return connection.select("SELECT tanggal,SUM(nota),SUM(qty),SUM(nilai),SUM(dc),SUM(nilaidc),SUM(da),SUM(nilaida),"
                             "SUM(sukses),SUM(gagal) FROM ringkasan WHERE jenis='H' AND "
            + range(from, to)
            + " GROUP BY tanggal HAVING SUM(baris)<>0 OR SUM(dc)<>0 OR SUM(da)<>0 ORDER BY tanggal DESC",
        Retry::Yes);
}

ResultSet summaryOfProducts(Connection &connection, const QDate &from, const QDate &to)
{
    return connection.select("SELECT kode,SUM(qty),SUM(nilai) FROM ringkasan WHERE jenis='P' AND " + range(from, to)
            + " GROUP BY kode HAVING SUM(baris)<>0 ORDER BY SUM(nilai) DESC,kode",
        Retry::Yes);
}

ResultSet summaryOfCanvasers(Connection &connection, const QDate &from, const QDate &to)
{
    return connection.select("SELECT kode,SUM(nota),SUM(nilai),SUM(nilaidc) FROM ringkasan WHERE jenis='C' AND "
            + range(from, to)
            + " GROUP BY kode HAVING SUM(baris)<>0 OR SUM(dc)<>0 ORDER BY SUM(nilai) DESC,SUM(nilaidc) DESC,kode",
        Retry::Yes);
}

} // namespace kalawa
