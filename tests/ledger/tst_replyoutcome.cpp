/*
 * Tests the SQL outcome that the server computes for stored order rows (penjualan,
 * transferdeposit, depositagen) and outlet rows (rs), built by outcomeExpression from flag,
 * approval, respond and the reply patterns. Each test makes its own TestDatabase, inserts rows
 * with raw SQL and reads the outcome back through outcomeOf. Order rows are passed through
 * classifyStoredReplies after insertion and before their outcome is read, while outlet rows are
 * read without that step. Other tests cover the seven patterns of a new database, pattern matching
 * as literal text, validation by saveReplyPatterns, and the per-order count columns with their
 * text.
 */
#include "db/sql.h"
#include "ledger/replyoutcome.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// Each pattern is urutan (order, as text), text to look for, and result. "tidak berhasil" sits
// before "berhasil" so that the lower urutan is tried first.
const QList<ReplyPattern> kStartPatterns{{"1", "tidak berhasil", "GAGAL"}, {"2", "gagal", "GAGAL"},
    {"3", "salah", "GAGAL"}, {"4", "tidak cukup", "GAGAL"}, {"5", "ditolak", "GAGAL"}, {"6", "berhasil", "SUKSES"},
    {"7", "sukses", "SUKSES"}};

// The outcome the server computes for one stored row.
QString outcomeOf(Connection &c, const QString &table, OutcomeRows rows, const QString &key)
{
    // Outlets are keyed by msisdn and orders by nota, with the key quoted by sql::text; firstText
    // yields the first column of the first row.
    return c
        .select("SELECT " + outcomeExpression(c, rows) + " FROM " + table + " WHERE "
            + (rows == OutcomeRows::Outlets ? "msisdn=" : "nota=") + sql::text(key))
        .firstText();
}

} // namespace

class TestReplyOutcome : public QObject
{
    Q_OBJECT
private slots:
    void newDatabaseStartsWithTheSevenPatterns()
    {
        TestDatabase db;
        // The comparison includes order, so a new database must hold the patterns sorted by
        // urutan.
        QCOMPARE(loadReplyPatterns(db.connection()), kStartPatterns);
    }

    void outcomeOfARow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("approval"); // of an order; for an outlet "terkirim" when its command went out
        QTest::addColumn<QString>("respond");
        QTest::addColumn<QString>("outcome");
        // Any non-empty approval marks an order approved; the "not approved" case has an empty one
        // and gets "-" even with a success reply.
        const QString approved = "admin|PC1";
        // Columns are row name, table, flag, approval, respond and expected outcome. For orders,
        // flag 0 is ANTRI, 2 DIKIRIM, -1 GAGAL KIRIM and 1 is decided by the reply: a blank-only
        // reply ("  ") is TANPA BALASAN, and matching ignores case ("BERHASIL" finds "berhasil").
        // For outlets, -1 still reads ANTRI.
        const QList<std::tuple<const char *, const char *, int, QString, const char *, const char *>> rows{
            {"not approved", "penjualan", 1, "", "Transaksi berhasil", "-"},
            {"queued", "penjualan", 0, approved, "", "ANTRI"},
            // Claimed by the worker, sent or being sent: not failed yet.
            {"in flight", "transferdeposit", 2, approved, "", "DIKIRIM"},
            {"send failed", "depositagen", -1, approved, "ERROR", "GAGAL KIRIM"},
            {"no reply", "penjualan", 1, approved, "  ", "TANPA BALASAN"},
            {"unknown reply", "penjualan", 1, approved, "Pesan diterima", "TIDAK DIKENAL"},
            {"success", "penjualan", 1, approved, "Transaksi BERHASIL ke 0812", "SUKSES"},
            // "tidak berhasil" comes first and holds "berhasil": urutan decides.
            {"first pattern wins", "transferdeposit", 1, approved, "Transaksi Tidak Berhasil", "GAGAL"},
            {"refused", "penjualan", 1, approved, "Transaksi gagal, saldo tidak cukup", "GAGAL"},
            {"outlet new", "rs", 0, "", "", "ANTRI"},
            {"outlet address", "rs", -1, "terkirim", "", "ANTRI"},
            {"outlet in flight", "rs", 2, "", "", "DIKIRIM"},
            {"outlet done", "rs", 1, "terkirim", "Registrasi sukses", "SUKSES"},
            {"outlet without reply", "rs", 1, "terkirim", "", "TANPA BALASAN"},
            // Loaded from a file: never sent, so no reply is missing.
            {"outlet never sent", "rs", 1, "", "", "-"},
        };
        for (const auto &[name, table, flag, approval, respond, outcome] : rows)
            QTest::newRow(name) << table << flag << approval << respond << outcome;
    }
    void outcomeOfARow()
    {
        QFETCH(QString, table);
        QFETCH(int, flag);
        QFETCH(QString, approval);
        QFETCH(QString, respond);
        QFETCH(QString, outcome);
        TestDatabase db;
        Connection &c = db.connection();
        const bool outlet = table == "rs";
        if (outlet) {
            // An outlet has no approval column: a non-empty approval becomes terkirim 1, which
            // separates "outlet without reply" (TANPA BALASAN) from "outlet never sent" ("-").
            c.exec("INSERT INTO rs (msisdn,alamat,flag,respond,terkirim) VALUES (\"0812\",\"\"," + sql::integer(flag)
                + "," + sql::text(respond) + "," + sql::integer(!approval.isEmpty()) + ")");
        } else {
            c.exec("INSERT INTO " + table + " (nota,flag,approval,respond) VALUES (\"N1\"," + sql::integer(flag) + ","
                + sql::text(approval) + "," + sql::text(respond) + ")");
            // Only order rows are classified here; outlet rows get their outcome from the
            // expression alone.
            classifyStoredReplies(c);
        }
        QCOMPARE(
            outcomeOf(c, table, outlet ? OutcomeRows::Outlets : OutcomeRows::Orders, outlet ? "0812" : "N1"), outcome);
    }

    // Patterns are plain text: wildcards, quotes and SQL in them match only themselves.
    void patternsAreText()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // An empty returned string means the save succeeded, replacing the seven start patterns
        // with these four.
        QCOMPARE(saveReplyPatterns(c,
                     {{"1", "50%", "GAGAL"}, {"2", "a_b", "GAGAL"}, {"3", "\") OR 1=1 -- \\", "GAGAL"},
                         {"4", "ok", "SUKSES"}}),
            QString());
        // "diskon 500 ok" is SUKSES because "50%" does not act as a wildcard and only "ok"
        // matches; likewise "a_b" misses "axb". "lain" matches nothing and so is TIDAK DIKENAL.
        const QList<std::pair<QString, QString>> cases{{"diskon 50% ok", "GAGAL"}, {"diskon 500 ok", "SUKSES"},
            {"axb ok", "SUKSES"}, {"a_b", "GAGAL"}, {"x\") OR 1=1 -- \\", "GAGAL"}, {"lain", "TIDAK DIKENAL"}};
        for (int i = 0; i < cases.size(); ++i) {
            // Each row's nota is its index as text, with flag 1 and a non-empty approval so that
            // the reply decides.
            c.exec("INSERT INTO penjualan (nota,flag,approval,respond) VALUES (" + sql::text(QString::number(i))
                + ",1,\"a|b\"," + sql::text(cases.at(i).first) + ")");
        }
        classifyStoredReplies(c);
        for (int i = 0; i < cases.size(); ++i)
            QCOMPARE(outcomeOf(c, "penjualan", OutcomeRows::Orders, QString::number(i)), cases.at(i).second);
    }

    void saveReplacesOrRefusesNamingTheRow()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // Saved out of order (2 then 1), yet loaded back sorted by urutan.
        const QList<ReplyPattern> edited{{"2", "sukses", "SUKSES"}, {"1", "gagal", "GAGAL"}};
        QCOMPARE(saveReplyPatterns(c, edited), QString());
        QCOMPARE(loadReplyPatterns(c), (QList<ReplyPattern>{{"1", "gagal", "GAGAL"}, {"2", "sukses", "SUKSES"}}));

        // Each message names the failing row by its 1-based position: a blank-only pattern counts
        // as empty, results other than SUKSES or GAGAL are refused, and urutan must be numeric.
        const QList<std::pair<QList<ReplyPattern>, QString>> refused{
            {{{"1", "ok", "SUKSES"}, {"2", " ", "GAGAL"}}, "Pola masih kosong pada baris 2"},
            {{{"1", "ok", "BERHASIL"}}, "Hasil harus SUKSES atau GAGAL pada baris 1"},
            {{{"1", "ok", "SUKSES"}, {"x", "no", "GAGAL"}}, "Urutan harus angka pada baris 2"},
        };
        for (const auto &[patterns, message] : refused) {
            QCOMPARE(saveReplyPatterns(c, patterns), message);
            // A refused save leaves the two stored patterns as they were.
            QCOMPARE(loadReplyPatterns(c).size(), 2);
        }
    }

    void countsAndTheirText()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // Two lines of one refused order count once; a failed send counts as
        // Gagal, a command in flight not yet.
        c.exec("INSERT INTO penjualan (nota,flag,approval,respond) VALUES (\"A\",1,\"x|y\",\"gagal\"),"
               "(\"A\",1,\"x|y\",\"gagal\"),(\"B\",-1,\"x|y\",\"\"),(\"C\",1,\"x|y\",\"sukses\"),(\"D\",0,\"\",\"\"),"
               "(\"E\",2,\"x|y\",\"\")");
        classifyStoredReplies(c);
        const ResultSet counts = c.select(
            "SELECT " + outcomeCountColumns(outcomeExpression(c, OutcomeRows::Orders), "nota") + " FROM penjualan");
        // The one result row is {Sukses, Gagal}: C gives 1; A (two lines, one nota) and B (failed
        // send) give 2; D (queued) and E (in flight) are not counted.
        QCOMPARE(counts.rows().value(0), (QVariantList{1, 2}));
        // The text starts with a blank, as the expected string shows.
        QCOMPARE(outcomeCountText(1, 2), QString(" Sukses 1, Gagal 2"));
    }
};

QTEST_GUILESS_MAIN(TestReplyOutcome)
#include "tst_replyoutcome.moc"
