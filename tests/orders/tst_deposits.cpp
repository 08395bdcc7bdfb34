/*
 * Checks the deposit storage rules for both the canvaser and the agent flow, each test against a
 * fresh test database. It covers which saves are refused and with what message, how nota numbers
 * are given, and how settlement, approval, deletion and reprint depend on one another. It also
 * covers how searches and totals are filtered. Most tests first store a baseline transfer built by
 * transfer(), then read rows back through stored(), whose column order fixes the indexes used
 * below.
 */
#include "base/session.h"
#include "db/dberror.h"
#include "master/partners.h"
#include "orders/deposits.h"
#include "orders/sales.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

Q_DECLARE_METATYPE(kalawa::PartnerKind)
Q_DECLARE_METATYPE(kalawa::DepositSave::Result)

namespace {

// Every transfer is stored on this day unless a case moves it, so duplicate checks and date
// filters compare against one known day.
const QDate kDay(2026, 3, 14);

// The demo's first canvaser or agent.
QString demoId(PartnerKind kind)
{
    return kind == PartnerKind::Canvaser ? "CV01" : "AG01";
}

// Starts from kAutoNota so that a number is given on save; the note holds double quotes, and the
// stored row shows they come back unchanged.
DepositTransfer transfer(PartnerKind kind, const QString &amount = "1500000", const QString &method = "TUNAI")
{
    return {kDay, "10:20:30", kAutoNota, demoId(kind), amount, "catatan \"satu\"", method};
}

// Columns come back as 0 nota, 3 the flow's id column, 4 nominal, 6 flag, 7 op, 8 carabayar, 9
// statusbayar, 10 approval and 11 formatsms; row.mid(6) and at(10) below rely on this order, and
// first() is taken as the baseline transfer.
QList<QVariantList> stored(Connection &c, const DepositFlow &flow)
{
    return c
        .select("SELECT nota,tanggal,waktu," + flow.idColumn
            + ",nominal,catatan,flag,op,carabayar,statusbayar,approval,formatsms FROM " + flow.table + " ORDER BY idx")
        .rows();
}

// Adds only the kind column; the data functions add their own columns after it and their own rows.
void bothFlows()
{
    QTest::addColumn<PartnerKind>("kind");
}

QString flowName(PartnerKind kind)
{
    return kind == PartnerKind::Canvaser ? "canvaser" : "agen";
}

// One row per flow, named by it.
void eachFlow()
{
    bothFlows();
    for (PartnerKind kind : {PartnerKind::Canvaser, PartnerKind::Agent})
        QTest::newRow(qPrintable(flowName(kind))) << kind;
}

} // namespace

class TestDeposits : public QObject
{
    Q_OBJECT
private slots:
    // One transfer of 1.500.000 is stored on kDay; then the case is saved.
    void saveRules_data()
    {
        bothFlows();
        QTest::addColumn<QString>("id");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<DepositSave::Result>("result");
        QTest::addColumn<QString>("message");
        // Every case is listed once per flow. party and missing hold that flow's wording, so one
        // case expects the canvaser text or the agent text.
        for (PartnerKind kind : {PartnerKind::Canvaser, PartnerKind::Agent}) {
            const QString id = demoId(kind);
            const QString party = kind == PartnerKind::Canvaser ? "Canvaser" : "Agen";
            const QString missing = kind == PartnerKind::Canvaser ? "IDCanvaser belum diisi " : "ID Agen belum diisi ";
            // row() returns the new row so that values can be chained with <<; the row name is
            // prefixed by the flow, as in "agen: amount 0".
            const auto row = [&](const char *name) { return &QTest::newRow(qPrintable(flowName(kind) + ": " + name)); };
            *row("same id, date and amount")
                << kind << id << kDay << "1500000" << DepositSave::Duplicate
                << "Maaf, Hari ini sudah dilakukan transfer sebesar 1500000 ke " + party + " " + id + ", GAGAL ";
            *row("id with blanks is the same id")
                << kind << " " + id + " " << kDay << "1500000" << DepositSave::Duplicate
                << "Maaf, Hari ini sudah dilakukan transfer sebesar 1500000 ke " + party + " " + id + ", GAGAL ";
            *row("another amount") << kind << id << kDay << "1500001" << DepositSave::Saved << "";
            *row("another date") << kind << id << kDay.addDays(1) << "1500000" << DepositSave::Saved << "";
            *row("another id") << kind << (kind == PartnerKind::Canvaser ? "CV02" : "AG02") << kDay << "1500000"
                               << DepositSave::Saved << "";
            *row("empty amount") << kind << id << kDay << "" << DepositSave::ZeroAmount << "Nominal tidak dapat nol ";
            *row("amount 0") << kind << id << kDay << "0" << DepositSave::ZeroAmount << "Nominal tidak dapat nol ";
            *row("amount 000") << kind << id << kDay << "000" << DepositSave::ZeroAmount << "Nominal tidak dapat nol ";
            *row("grouped amount") << kind << id << kDay << "1.500.000" << DepositSave::InvalidAmount
                                   << "Nominal hanya boleh angka: \"1.500.000\"";
            // The DOUBLE column holds whole numbers exactly up to 2^53.
            *row("amount 2^53") << kind << id << kDay << "9007199254740992" << DepositSave::Saved << "";
            *row("amount 2^53 + 1") << kind << id << kDay << "9007199254740993" << DepositSave::InvalidAmount
                                    << "Nominal terlalu besar: 9007199254740993";
            *row("amount of 20 digits") << kind << id << kDay << "99999999999999999999" << DepositSave::InvalidAmount
                                        << "Nominal terlalu besar: 99999999999999999999";
            *row("decimal amount") << kind << id << kDay << "1500,5" << DepositSave::InvalidAmount
                                   << "Nominal hanya boleh angka: \"1500,5\"";
            *row("empty id") << kind << "  " << kDay << "1500000" << DepositSave::MissingId << missing;
            *row("unregistered id") << kind << "XX99" << kDay << "1500000" << DepositSave::UnregisteredId
                                    << party + " tidak terdaftar / belum diisi ";
            // A canvaser is not an agent, nor the other way round.
            *row("id of the other list") << kind << (kind == PartnerKind::Canvaser ? "AG01" : "CV01") << kDay
                                         << "1500000" << DepositSave::UnregisteredId
                                         << party + " tidak terdaftar / belum diisi ";
        }
    }

    void saveRules()
    {
        QFETCH(PartnerKind, kind);
        QFETCH(QString, id);
        QFETCH(QDate, date);
        QFETCH(QString, amount);
        QFETCH(DepositSave::Result, result);
        QFETCH(QString, message);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const DepositFlow &flow = depositFlow(kind);
        // The baseline must save first, as nota 0001. Each case then meets this stored transfer,
        // and that is what makes the same id, day and amount a duplicate.
        QCOMPARE(saveDeposit(c, flow, transfer(kind), false, "kasir").result, DepositSave::Saved);
        // Only amount, id and date change per case; the time, note and way to pay stay those of
        // the baseline.
        DepositTransfer t = transfer(kind, amount);
        t.id = id;
        t.date = date;
        const DepositSave saved = saveDeposit(c, flow, t, false, "kasir");
        QCOMPARE(saved.result, result);
        QCOMPARE(saved.message, message);
        // A saved case gets the nota after the baseline, 0002. A refused case gets no nota and
        // writes no row, so the table keeps only the baseline.
        QCOMPARE(saved.nota, result == DepositSave::Saved ? QString("0002") : QString());
        QCOMPARE(stored(c, flow).size(), result == DepositSave::Saved ? 2 : 1);
    }

    void storedRowAndIndependentNumbering()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const DepositFlow &canvasers = depositFlow(PartnerKind::Canvaser);
        const DepositFlow &agents = depositFlow(PartnerKind::Agent);
        // Each flow numbers its own table, so the agent's first nota is 0001 even after the
        // canvaser's 0001.
        QCOMPARE(saveDeposit(c, canvasers, transfer(PartnerKind::Canvaser), false, "kasir").nota, QString("0001"));
        QCOMPARE(saveDeposit(c, agents, transfer(PartnerKind::Agent), false, "kasir").nota, QString("0001"));
        QCOMPARE(
            saveDeposit(c, canvasers, transfer(PartnerKind::Canvaser, "25000"), false, "kasir").nota, QString("0002"));
        // A typed nota is kept (trimmed); numbering goes on after the highest.
        DepositTransfer typed = transfer(PartnerKind::Agent, "7000");
        typed.nota = " 0041 ";
        QCOMPARE(saveDeposit(c, agents, typed, false, "kasir").nota, QString("0041"));
        // The next automatic nota follows the highest stored one, 0041 + 1 = 0042, not the number
        // of rows.
        QCOMPARE(saveDeposit(c, agents, transfer(PartnerKind::Agent, "8000"), false, "kasir").nota, QString("0042"));
        // Before approval the row has flag 0, the saving user in op, BELUM BAYAR as payment state,
        // and an empty approval and command.
        QCOMPARE(stored(c, canvasers).first(),
            (QVariantList{"0001", kDay, "10:20:30", "CV01", 1500000.0, "catatan \"satu\"", 0, "kasir", "TUNAI",
                "BELUM BAYAR", "", ""}));
        // The agent table holds 0001, 0041 and 0042.
        QCOMPARE(stored(c, agents).size(), 3);

        // Notas that are no numbers, stored by an older version, never block numbering;
        // a typed one is refused.
        c.exec("INSERT INTO depositagen (nota,idagen) VALUES (\"AB12\",\"AG02\"),(\"ABCDEFGH\",\"AG02\")");
        // AB12 and ABCDEFGH are passed over when the highest number is found, so the next nota
        // after 0042 is 0043.
        QCOMPARE(saveDeposit(c, agents, transfer(PartnerKind::Agent, "9000"), false, "k").nota, QString("0043"));
        typed.nota = "AB13";
        const DepositSave refused = saveDeposit(c, agents, typed, false, "kasir");
        QCOMPARE(refused.result, DepositSave::InvalidNota);
        QCOMPARE(refused.message, QString("Nota hanya boleh angka, tanpa spasi: \"AB13\""));
        // Six rows: the three agent rows, the two inserted ones and 0043; the refused AB13 adds
        // nothing.
        QCOMPARE(stored(c, agents).size(), 6);
    }

    void largestAmountIsStoredAndSentExactly()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const DepositFlow &flow = depositFlow(PartnerKind::Agent);
        // 2^53, the largest amount saveRules accepts.
        saveDeposit(c, flow, transfer(PartnerKind::Agent, "9007199254740992"), false, "kasir");
        // An empty return means the approval succeeded; approval is what fills formatsms.
        QCOMPARE(approveDeposit(c, flow, "0001", {"boss", "11112222"}), QString());
        // The cast reads the DOUBLE back as exact integer text, and the command must carry all 16
        // digits rather than a rounded value.
        QCOMPARE(c.select("SELECT CAST(nominal AS DECIMAL(20,0)),formatsms FROM depositagen").rows(),
            (QList<QVariantList>{{"9007199254740992", "DEPAGEN.AG01.9007199254740992.5678"}}));
    }

    // A typed nota that is stored already, or an id that would break the
    // command, is refused before anything is written.
    void refusedNotaAndId_data() { eachFlow(); }

    void refusedNotaAndId()
    {
        QFETCH(PartnerKind, kind);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const DepositFlow &flow = depositFlow(kind);
        saveDeposit(c, flow, transfer(kind), false, "kasir");
        const QList<QVariantList> before = stored(c, flow);

        // 0001 is the baseline's nota, so typing it again is refused with NotaExists rather than
        // adding a second row under it.
        DepositTransfer typed = transfer(kind, "2000");
        typed.nota = "0001";
        const DepositSave taken = saveDeposit(c, flow, typed, false, "kasir");
        QCOMPARE(taken.result, DepositSave::NotaExists);
        QCOMPARE(taken.message, QString("Nota 0001 sudah ada, gunakan AUTO untuk nota baru"));
        typed.nota = "0002";
        // 0002 is free and is kept as typed; it is deleted again so that the final comparison with
        // before holds.
        QCOMPARE(saveDeposit(c, flow, typed, false, "kasir").nota, QString("0002"));
        c.exec("DELETE FROM " + flow.table + " WHERE nota=\"0002\"");

        // A stored partner whose id holds a separator of the command.
        const QString id = demoId(kind) + ".X";
        const PartnerTable &t = partnerTable(kind);
        // The partner is inserted straight into the partner table, so the id counts as registered
        // and only the separator rule can refuse it.
        c.exec("INSERT INTO " + t.table + " (" + t.id + "," + t.name + ") VALUES (\"" + id + "\",\"Titik\")");
        DepositTransfer dotted = transfer(kind, "3000");
        dotted.id = id;
        // This refusal is thrown as InputError rather than returned in DepositSave; QFAIL catches
        // the case where saveDeposit returns instead.
        try {
            saveDeposit(c, flow, dotted, false, "kasir");
            QFAIL("saved");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), "ID " + flow.party + " hanya boleh huruf dan angka: \"" + id + "\"");
        }
        // Neither refusal left a row behind.
        QCOMPARE(stored(c, flow), before);
    }

    // Old data may hold two rows under one nota; approval sends the first
    // row's command, so rows that disagree are refused and nothing changes.
    void approvalRefusesMixedNota()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const DepositFlow &flow = depositFlow(PartnerKind::Canvaser);
        saveDeposit(c, flow, transfer(PartnerKind::Canvaser), false, "kasir");
        // This second row under nota 0001 is for CV02 with the same day and amount; it is written
        // directly, since saveDeposit refuses a typed nota that already exists.
        c.exec("INSERT INTO transferdeposit (nota,tanggal,idcanvaser,nominal,carabayar) "
               "VALUES (\"0001\",\"2026-03-14\",\"CV02\",1500000,\"TUNAI\")");
        const QList<QVariantList> before = stored(c, flow);
        const QString refusal = "Nota 0001 berisi lebih dari satu Canvaser, tidak dapat diapproval";
        // The check alone and approveDeposit both return the refusal, so approving does not depend
        // on the check being called first.
        QCOMPARE(depositApprovalRefusal(c, flow, "0001"), refusal);
        QCOMPARE(approveDeposit(c, flow, "0001", {"boss", "11112222"}), refusal);
        QCOMPARE(stored(c, flow), before);
    }

    void identicalTransfersAtOnceAreStoredOnce_data() { eachFlow(); }

    void identicalTransfersAtOnceAreStoredOnce()
    {
        QFETCH(PartnerKind, kind);
        TestDatabase db(true, true);
        const DepositFlow &flow = depositFlow(kind);
        constexpr int kTransfers = 20;
        QList<DepositSave> results[2];
        // Each connection saves the amounts 1000, 2000, up to 20000 in the same order, so every
        // amount is tried twice at about the same time.
        const auto failures = db.onTwoConnections([&](Connection &c, int which) {
            for (int i = 1; i <= kTransfers; ++i)
                results[which] << saveDeposit(c, flow, transfer(kind, QString::number(i * 1000)), false, "k");
        });
        // Each connection's failure text must be empty before the results are compared.
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        for (int i = 0; i < kTransfers; ++i) {
            const DepositSave &a = results[0].at(i);
            const DepositSave &b = results[1].at(i);
            // For each amount one save wins and the other is a duplicate, whichever connection
            // came first; minmax orders the pair so the check does not depend on the winner, and
            // it relies on Saved comparing below Duplicate.
            const auto [low, high] = std::minmax(a.result, b.result);
            QCOMPARE(low, DepositSave::Saved);
            QCOMPARE(high, DepositSave::Duplicate);
        }
        // 20 rows with 20 different notas and amounts, the highest being 0020: no amount was
        // stored twice, and no nota was given twice or skipped.
        QCOMPARE(
            db.connection()
                .select("SELECT COUNT(*),COUNT(DISTINCT nota),COUNT(DISTINCT nominal),MAX(nota) FROM " + flow.table)
                .rows(),
            (QList<QVariantList>{{kTransfers, kTransfers, kTransfers, "0020"}}));
    }

    void settleApproveDelete_data()
    {
        bothFlows();
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("needsSettlement");
        QTest::addColumn<QString>("command");
        for (PartnerKind kind : {PartnerKind::Canvaser, PartnerKind::Agent}) {
            // The command is the same whichever way is paid: the flow's prefix, the demo id and
            // 1500000.
            const QString command
                = kind == PartnerKind::Canvaser ? "DEP.CV01.1500000.1234" : "DEPAGEN.AG01.1500000.5678";
            QTest::newRow(qPrintable(flowName(kind) + ": TIDAK")) << kind << "TUNAI" << false << command;
            QTest::newRow(qPrintable(flowName(kind) + ": YA")) << kind << "KREDIT" << true << command;
        }
    }

    void settleApproveDelete()
    {
        QFETCH(PartnerKind, kind);
        QFETCH(QString, method);
        QFETCH(bool, needsSettlement);
        QFETCH(QString, command);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const DepositFlow &flow = depositFlow(kind);
        // 0001 is the transfer to approve; 0002 stays unapproved so it can be deleted at the end.
        saveDeposit(c, flow, transfer(kind, "1500000", method), false, "kasir");
        saveDeposit(c, flow, transfer(kind, "2000", method), false, "kasir");
        const Session session{"approver", "0A0B0C0D"};

        // For KREDIT the refusal names the nota to settle; for TUNAI the empty text lets approval
        // go ahead at once.
        const QString settleFirst = needsSettlement ? "Mohon lakukan pelunasan dahulu untuk nota : 0001" : "";
        QCOMPARE(depositApprovalRefusal(c, flow, "0001"), settleFirst);
        QCOMPARE(approveDeposit(c, flow, "0001", session), settleFirst);
        if (needsSettlement) {
            // Index 10 is approval, still empty after the refused approval.
            QCOMPARE(stored(c, flow).first().at(10), QVariant(""));
            // Settling records LUNAS with the settling user in statusbayar, as the row check below
            // shows.
            QCOMPARE(settleDeposit(c, flow, "0001", "kasir2"), QString());
            QCOMPARE(depositApprovalRefusal(c, flow, "0001"), QString());
            QCOMPARE(approveDeposit(c, flow, "0001", session), QString());
        }
        QVariantList row = stored(c, flow).first();
        // row.mid(6) is flag, op, carabayar, statusbayar, approval and formatsms; approval holds
        // the session's two values joined by a bar.
        QCOMPARE(row.mid(6),
            (QVariantList{
                0, "kasir", method, needsSettlement ? "LUNAS|kasir2" : "BELUM BAYAR", "approver|0A0B0C0D", command}));

        // Sent, then approved again elsewhere: queued again for that workstation.
        c.exec("UPDATE " + flow.table + " SET flag=1");
        // Approving again overwrites approval with the new session and resets flag from 1 to 0,
        // keeping the command.
        QCOMPARE(approveDeposit(c, flow, "0001", {"boss", "11112222"}), QString());
        QCOMPARE(c.select("SELECT approval,flag,formatsms FROM " + flow.table + " WHERE nota=\"0001\"").rows(),
            (QList<QVariantList>{{"boss|11112222", 0, command}}));
        // The list shows the command with the flow's PIN masked; the stored one keeps it for the modem.
        const ResultSet listed = searchDeposits(c, {{"", "500", kDay, kDay}, "SEMUA"}, flow);
        QCOMPARE(listed.value(1, "nota"), QVariant("0001"));
        // chopped(4) drops the last four characters, so DEP.CV01.1500000.1234 is listed as
        // DEP.CV01.1500000.****.
        QCOMPARE(listed.value(1, "formatsms").toString(), command.chopped(4) + "****");

        // Approved: delete is refused, a reprint still loads and passes its checks.
        QVERIFY(!deleteDeposit(c, flow, "0001"));
        const std::optional<DepositTransfer> loaded = loadDeposit(c, flow, "0001");
        QVERIFY(loaded);
        QCOMPARE(loaded->amount, QString("1500000"));
        QCOMPARE(loaded->id, demoId(kind));
        QCOMPARE(loaded->date, kDay);
        QCOMPARE(loaded->paymentMethod, method);
        // Passing true for a reprint lets the loaded transfer pass, although its nota and transfer
        // are stored already, and it keeps nota 0001.
        const DepositSave reprint = saveDeposit(c, flow, *loaded, true, "kasir");
        QCOMPARE(reprint.result, DepositSave::Saved);
        QCOMPARE(reprint.nota, QString("0001"));
        // An unknown nota gives an empty optional.
        QVERIFY(!loadDeposit(c, flow, "0099"));

        // 0002 was never approved, so deleting it succeeds.
        QVERIFY(deleteDeposit(c, flow, "0002"));
        QCOMPARE(stored(c, flow).size(), 1);
    }

    void searchAndTotals_data() { eachFlow(); }

    void searchAndTotals()
    {
        QFETCH(PartnerKind, kind);
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const DepositFlow &flow = depositFlow(kind);
        saveDeposit(c, flow, transfer(kind, "1500000"), false, "kasir");
        // The demo's second canvaser or agent: the key of the first matches one row of the day.
        DepositTransfer second = transfer(kind, "250000", "KREDIT");
        second.id = kind == PartnerKind::Canvaser ? "CV02" : "AG02";
        saveDeposit(c, flow, second, false, "kasir");
        DepositTransfer later = transfer(kind, "99");
        later.date = kDay.addDays(1);
        saveDeposit(c, flow, later, false, "kasir");

        // The query key is empty, the limit is 500 and the range covers kDay only, with SEMUA
        // taking every way to pay; the transfer of the next day falls outside.
        DepositFilter filter{{"", "500", kDay, kDay}, "SEMUA"};
        const ResultSet rows = searchDeposits(c, filter, flow);
        // Fifteen columns end in hasil, which shows a dash for this unsent row.
        QCOMPARE(rows.columns().size(), 15);
        QCOMPARE(rows.columns().last(), QString("hasil"));
        QCOMPARE(rows.value(0, "hasil"), QVariant("-"));
        QCOMPARE(rows.columns().at(4), flow.idColumn);
        QCOMPARE(rows.rowCount(), 2);
        // The newest nota comes first.
        QCOMPARE(rows.value(0, "nota"), QVariant("0002"));
        // A stored flag of 0 is listed as BELUM SMS.
        QCOMPARE(rows.value(0, "flag"), QVariant("BELUM SMS"));
        // 1.500.000 + 250.000 = 1.750.000, grouped with dots; the 99 of the next day is outside
        // the range.
        QCOMPARE(depositTotals(c, filter, flow), QString(" Total = 1.750.000, Sukses 0, Gagal 0"));
        filter.paymentMethod = "KREDIT";
        QCOMPARE(searchDeposits(c, filter, flow).rowCount(), 1);
        filter.paymentMethod = "SEMUA";
        // The last two characters of the demo id, 01, match the demo row but not the second
        // partner's 02.
        filter.query.key = demoId(kind).right(2);
        const ResultSet found = searchDeposits(c, filter, flow);
        QCOMPARE(found.rowCount(), 1);
        QCOMPARE(found.value(0, flow.idColumn), QVariant(demoId(kind)));
        filter.query.key = "tidak ada";
        QCOMPARE(depositTotals(c, filter, flow), QString(" Total = 0, Sukses 0, Gagal 0"));
        // A limit that is not just a number is refused with InputError instead of returning rows.
        filter.query.limit = "5 OR 1";
        QVERIFY_THROWS_EXCEPTION(InputError, searchDeposits(c, filter, flow));
    }
};

QTEST_GUILESS_MAIN(TestDeposits)
#include "tst_deposits.moc"
