// Benchmarks of the master lists, each on a MariaDB server of its own.
//
// bench_masterdata import [lines] [batch size]
//   Loading outlets from a file: 100,000 lines of 9 fields with "Skip bila sudah
//   ada" into an `rs` that already holds 100,000 outlets (half of the file's ids
//   are among them), beside LOAD DATA LOCAL INFILE of the same file into a copy
//   of the same table. Checks that both end with the same rows.
//
// bench_masterdata search [rows]
//   A one-day search on the "RS MKIOS", "Canvas.MKIOS" and "Agen Pulsa" tabs
//   with 1,000,000 rows in each table spread over 365 days: first without the
//   index on the date, then after the login's upgrade has added it.

#include "benchorders.h"
#include "db/schema.h"
#include "db/sql.h"
#include "master/importer.h"
#include "support/privateserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kalawa;
using namespace kalawa::test;

namespace {

QString msisdn(int i)
{
    // Pads i to 8 digits after "0812", so i=42 gives "081200000042"; ids stay distinct for i below
    // 100,000,000.
    return QStringLiteral("0812%1").arg(i, 8, 10, QLatin1Char('0'));
}

void fillOutlets(Connection &c, int count)
{
    // Inserts 1000 rows per statement; a count of 2500 gives statements of 1000, 1000 and 500
    // rows, and 0 gives none.
    for (int start = 0; start < count; start += 1000) {
        QStringList rows;
        for (int i = start; i < std::min(count, start + 1000); ++i) {
            // Every stored outlet gets name "Lama i", an empty keterangan, flag 1 and today's date
            // and time.
            rows << "(" + sql::text(msisdn(i)) + "," + sql::text(QStringLiteral("Lama %1").arg(i))
                    + ",\"SD\",\"\",1,\"Jl. Lama\",\"Kec\",\"Kab\",\"\",\"\",CURDATE(),CURTIME(),\"bench\")";
        }
        c.exec("INSERT INTO rs (msisdn,namars,namasd,keterangan,flag,alamat,kecamatan,kabupaten,notelp,respond,tanggal,"
               "waktu,op) VALUES "
            + rows.join(','));
    }
}

// mariadb's own client, as a user would run LOAD DATA by hand.
double clientSeconds(const ConnectionSettings &s, const QString &statement)
{
    // Runs the mariadb command-line client with --no-defaults so no option file alters it, and
    // --local-infile=1 so LOAD DATA LOCAL is allowed; the timer includes the process start.
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--local-infile=1"), QStringLiteral("-h"), s.host,
            QStringLiteral("-P"), s.port, QStringLiteral("-u"), s.user, QStringLiteral("-p") + s.password, s.database,
            QStringLiteral("-e"), statement});
    // Returns -1 when the client runs past 600 s or exits non-zero; callers test for a negative
    // result.
    if (!client.waitForFinished(600000) || client.exitCode() != 0)
        return -1;
    return timer.elapsed() / 1000.0;
}

// Ties a table to its fill statement and its search builder, so benchSearch and measure can treat
// the three tabs alike.
struct List
{
    const char *table;
    QString fill; // an INSERT ... SELECT over the numbers 0 .. rows-1 in `seq`
    QString (*search)(const QString &key, const QDate &from, const QDate &to);
};

// The tabs' statements, as "Cari" builds them.
QString searchOutlets(const QString &key, const QDate &from, const QDate &to)
{
    // The same pattern k is matched against every text column and the matches are OR'd, then
    // limited to the date range.
    const QString k = sql::contains(key);
    return "select * from rs WHERE (namars like " + k + " or msisdn like " + k + " or keterangan like " + k
        + " or alamat like " + k + "  or kecamatan like " + k + "  or kabupaten like " + k + "  or respond like " + k
        + ") and tanggal between " + sql::date(from) + " AND " + sql::date(to)
        + "  ORDER BY tanggal desc,waktu desc limit " + sql::limit(QStringLiteral("500"));
}

QString searchCanvasers(const QString &key, const QDate &from, const QDate &to)
{
    const QString k = sql::contains(key);
    return "select * from canvaser WHERE (namacanvas like " + k + " or idcanvaser like " + k + " or hpcanvaser like "
        + k + ") and tanggal between " + sql::date(from) + " AND " + sql::date(to)
        + "  ORDER BY tanggal desc,waktu desc limit " + sql::limit(QStringLiteral("500"));
}

QString searchAgents(const QString &key, const QDate &from, const QDate &to)
{
    const QString k = sql::contains(key);
    return "select * from agenpulsa WHERE (nama like " + k + " or idagen like " + k + " or hp like " + k
        + ") and tanggal between " + sql::date(from) + " AND " + sql::date(to)
        + "  ORDER BY tanggal desc,waktu desc limit " + sql::limit(QStringLiteral("500"));
}

// Spreads seq over the 365 days back from today: seq 0 is today, seq 366 is yesterday.
const QString kDay = QStringLiteral("CURDATE() - INTERVAL (seq MOD 365) DAY");
// Scatters rows across the day: seq 1 gives 7919 s, which is 02:11:59.
const QString kTime = QStringLiteral("SEC_TO_TIME((seq * 7919) MOD 86400)");

// Runs the statement 7 times, fetching the rows each time, and returns the fourth of the sorted
// times; *rows holds the count from the last run.
double medianMs(Connection &c, const QString &statement, int *rows)
{
    QList<double> times;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        *rows = c.select(statement).rowCount();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void measure(Connection &c, const QList<List> &lists, const char *when)
{
    // From and to are the same day, so each search covers one day.
    const QDate today = QDate::currentDate();
    const QDate middle = today.addDays(-180);
    for (const List &list : lists) {
        // Three cases per table: an empty key today, key "7" and key "tidak ada" on the day 180
        // days back.
        for (const auto &[key, day] : {std::pair{QString(), today}, std::pair{QStringLiteral("7"), middle},
                 std::pair{QStringLiteral("tidak ada"), middle}}) {
            int rows = 0;
            const double ms = medianMs(c, list.search(key, day, day), &rows);
            std::printf("%-9s %-13s key \"%s\", %s: %7.1f ms, %d rows\n", list.table, when, qPrintable(key),
                qPrintable(day.toString(Qt::ISODate)), ms, rows);
        }
    }
}

int benchImport(Connection &c, const PrivateServer &server, int lines, int batch)
{
    // rs is emptied and refilled, then copied into rs_load, so both tables start with the same
    // outlets.
    c.exec(QStringLiteral("DELETE FROM rs"));
    fillOutlets(c, lines);
    c.exec(QStringLiteral("CREATE TABLE rs_load LIKE rs"));
    c.exec(QStringLiteral("INSERT INTO rs_load SELECT * FROM rs"));

    QStringList text;
    // The ids run from lines/2 to lines/2+lines-1; with 100,000 lines these are 50,000..149,999,
    // so 50,000..99,999 already exist.
    for (int i = lines / 2; i < lines / 2 + lines; ++i) {
        text << QStringLiteral("%1\tBaru %2\tSD Baru\tBO%2\tket %2\tJl. Baru No. %2\tKecamatan\tKabupaten\t0221%2")
                    .arg(msisdn(i))
                    .arg(i);
    }
    // The folder and its file are removed when benchImport returns, after the client has read the
    // file.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rs.txt"));
    QFile file(path);
    // The trailing newline ends the last line with the terminator that LOAD DATA is told to
    // expect.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.join(QLatin1Char('\n')).toUtf8() + '\n') < 0)
        return std::fputs("cannot write the file\n", stderr), 1;
    file.close();
    std::printf(
        "%d lines, %d outlets stored, half of the file's ids among them; batches of %d lines\n", lines, lines, batch);

    QElapsedTimer timer;
    timer.start();
    const ImportResult r = runImport(
        c, ImportKind::Outlets, ImportMethod::Skip, readImportFile(path), QStringLiteral("bench"), {}, batch);
    const double importSeconds = timer.elapsed() / 1000.0;
    std::printf("runImport, Skip bila sudah ada: %.2f s (%s)\n", importSeconds, qPrintable(importCounts(r)));

    // The fourth field goes into @bo, so it is read but stored nowhere; IGNORE skips lines that
    // would duplicate an existing unique key.
    const double loadSeconds = clientSeconds(server.settings(),
        "LOAD DATA LOCAL INFILE " + sql::text(path)
            + " IGNORE INTO TABLE rs_load FIELDS TERMINATED BY '\\t' LINES TERMINATED BY '\\n' "
              "(msisdn,namars,namasd,@bo,keterangan,alamat,kecamatan,kabupaten,notelp) "
              "SET flag=1,tanggal=CURDATE(),waktu=CURTIME(),op='bench'");
    // A client started only for SELECT 1, timed after the load, shows how much of loadSeconds is
    // process start-up.
    const double clientStart = clientSeconds(server.settings(), QStringLiteral("SELECT 1"));
    if (loadSeconds < 0)
        return std::fputs("LOAD DATA LOCAL INFILE failed\n", stderr), 1;
    std::printf(
        "LOAD DATA LOCAL INFILE IGNORE: %.2f s (of which %.2f s starting the client)\n", loadSeconds, clientStart);
    std::printf("ratio runImport / LOAD DATA: %.1f\n", importSeconds / loadSeconds);

    // Counts rows of rs with no row in rs_load equal in msisdn and eight other columns; tanggal,
    // waktu and op are left out.
    const QString differences
        = c.select(QStringLiteral("SELECT COUNT(*) FROM rs a LEFT JOIN rs_load b ON b.msisdn=a.msisdn AND "
                                  "b.namars=a.namars AND b.namasd=a.namasd AND b.keterangan=a.keterangan AND "
                                  "b.alamat=a.alamat AND b.kecamatan=a.kecamatan AND b.kabupaten=a.kabupaten AND "
                                  "b.notelp=a.notelp AND b.flag=a.flag WHERE b.msisdn IS NULL"))
              .firstText();
    const ResultSet counts
        = c.select(QStringLiteral("SELECT (SELECT COUNT(*) FROM rs), (SELECT COUNT(*) FROM rs_load)"));
    std::printf("rows after: %s and %s, rows that differ: %s\n", qPrintable(counts.value(0, 0).toString()),
        qPrintable(counts.value(0, 1).toString()), qPrintable(differences));
    // Exit status 1 whenever any row differs.
    return differences == QLatin1String("0") ? 0 : 1;
}

int benchSearch(Connection &c, int rows)
{
    const QList<List> lists{
        {"rs",
            "INSERT INTO rs (msisdn,namars,namasd,keterangan,flag,alamat,kecamatan,kabupaten,notelp,respond,tanggal,"
            "waktu,op) SELECT CONCAT(\"08\", LPAD(seq, 10, \"0\")), CONCAT(\"Outlet \", seq), \"SD\", \"\", 1, "
            "CONCAT(\"Jl. Raya \", seq MOD 1000), \"Kecamatan\", \"Kabupaten\", \"\", \"\", "
                + kDay + ", " + kTime + ", \"bench\" FROM seq",
            searchOutlets},
        {"canvaser",
            "INSERT INTO canvaser SELECT " + kDay + ", " + kTime
                + ", CONCAT(\"CV\", seq), CONCAT(\"Canvaser \", seq), CONCAT(\"0813\", seq), \"bench\" FROM seq",
            searchCanvasers},
        {"agenpulsa",
            "INSERT INTO agenpulsa SELECT " + kDay + ", " + kTime
                + ", CONCAT(\"AG\", seq), CONCAT(\"Agen \", seq), CONCAT(\"0814\", seq), \"bench\" FROM seq",
            searchAgents},
    };

    // A database as an older version left it: no index on the date.
    bench::createSequence(c, rows);
    // Each table is emptied and its tanggal index dropped before filling, so the first measurement
    // runs without that index.
    for (const List &list : lists) {
        c.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(list.table)));
        c.exec(QStringLiteral("ALTER TABLE %1 DROP INDEX tanggal").arg(QLatin1String(list.table)));
        QElapsedTimer timer;
        timer.start();
        // Fills from the seq table made by createSequence; rows of seq decide how many rows are
        // stored.
        c.exec(list.fill);
        std::printf("%-9s %d rows over 365 days stored in %.1f s\n", list.table, rows, timer.elapsed() / 1000.0);
    }
    measure(c, lists, "no index");

    QElapsedTimer timer;
    timer.start();
    // Runs every pending conversion reported for this database and times them all together.
    for (const PendingConversion &pending : pendingConversions(c))
        convertTable(c, pending.table);
    std::printf(
        "conversion after a setting user's login, adding the three indexes: %.1f s\n", timer.elapsed() / 1000.0);
    // The same searches again, so each line can be set beside its "no index" line.
    measure(c, lists, "with index");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Line buffering prints each figure when measured, even when stdout is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    const QStringList args = app.arguments().mid(1);
    const QString what = args.value(0);
    // Reads the argument at position at, or otherwise when it is absent; non-numeric or
    // non-positive values become 1.
    const auto number
        = [&](int at, int otherwise) { return std::max(1, args.value(at, QString::number(otherwise)).toInt()); };
    // Any first argument other than import or search prints the usage and exits with 2.
    if (what != QLatin1String("import") && what != QLatin1String("search"))
        return std::fputs("usage: bench_masterdata import [lines] [batch size] | search [rows]\n", stderr), 2;
    PrivateServer server;
    Connection c(QStringLiteral("bench"));
    // When the private server cannot be opened the program exits with 1.
    if (!server.open(c))
        return 1;
    if (what == QLatin1String("import"))
        return benchImport(c, server, number(1, 100000), number(2, 1000));
    return benchSearch(c, number(1, 1000000));
}
