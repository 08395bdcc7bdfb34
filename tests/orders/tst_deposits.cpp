#include "base/session.h"
#include "db/dberror.h"
#include "orders/deposits.h"
#include "orders/notatable.h"
#include "orders/sales.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

Q_DECLARE_METATYPE(kalawa::PartnerKind)
Q_DECLARE_METATYPE(kalawa::DepositSave::Result)

namespace {

const QDate kDay(2026, 3, 14);

// The demo's first canvaser or agent.
QString demoId(PartnerKind kind)
{
    return kind == PartnerKind::Canvaser ? "CV01" : "AG01";
}

DepositTransfer transfer(PartnerKind kind, const QString &amount = "1500000", const QString &method = "TUNAI")
{
    return {kDay, "10:20:30", kAutoNota, demoId(kind), amount, "catatan \"satu\"", method};
}

QList<QVariantList> stored(Connection &c, const DepositFlow &flow)
{
    return c
        .select("SELECT nota,tanggal,waktu," + flow.idColumn
            + ",nominal,catatan,flag,op,carabayar,statusbayar,approval,formatsms FROM " + flow.table + " ORDER BY idx")
        .rows();
}

void bothFlows()
{
    QTest::addColumn<PartnerKind>("kind");
}

QString flowName(PartnerKind kind)
{
    return kind == PartnerKind::Canvaser ? "canvaser" : "agen";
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
        for (PartnerKind kind : {PartnerKind::Canvaser, PartnerKind::Agent}) {
            const QString id = demoId(kind);
            const QString party = kind == PartnerKind::Canvaser ? "Canvaser" : "Agen";
            const QString missing = kind == PartnerKind::Canvaser ? "IDCanvaser belum diisi " : "ID Agen belum diisi ";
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
        QCOMPARE(saveDeposit(c, flow, transfer(kind), false, "kasir").result, DepositSave::Saved);
        DepositTransfer t = transfer(kind, amount);
        t.id = id;
        t.date = date;
        const DepositSave saved = saveDeposit(c, flow, t, false, "kasir");
        QCOMPARE(saved.result, result);
        QCOMPARE(saved.message, message);
        QCOMPARE(saved.nota, result == DepositSave::Saved ? QString("0002") : QString());
        QCOMPARE(stored(c, flow).size(), result == DepositSave::Saved ? 2 : 1);
    }

    void storedRowAndIndependentNumbering()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const DepositFlow &canvasers = depositFlow(PartnerKind::Canvaser);
        const DepositFlow &agents = depositFlow(PartnerKind::Agent);
        QCOMPARE(saveDeposit(c, canvasers, transfer(PartnerKind::Canvaser), false, "kasir").nota, QString("0001"));
        QCOMPARE(saveDeposit(c, agents, transfer(PartnerKind::Agent), false, "kasir").nota, QString("0001"));
        QCOMPARE(
            saveDeposit(c, canvasers, transfer(PartnerKind::Canvaser, "25000"), false, "kasir").nota, QString("0002"));
        // A typed nota is kept (trimmed); numbering goes on after the highest.
        DepositTransfer typed = transfer(PartnerKind::Agent, "7000");
        typed.nota = " 0041 ";
        QCOMPARE(saveDeposit(c, agents, typed, false, "kasir").nota, QString("0041"));
        QCOMPARE(saveDeposit(c, agents, transfer(PartnerKind::Agent, "8000"), false, "kasir").nota, QString("0042"));
        QCOMPARE(stored(c, canvasers).first(),
            (QVariantList{"0001", kDay, "10:20:30", "CV01", 1500000.0, "catatan \"satu\"", 0, "kasir", "TUNAI",
                "BELUM BAYAR", "", ""}));
        QCOMPARE(stored(c, agents).size(), 3);

        // A stored nota that is no number stops the save before anything is written.
        c.exec("INSERT INTO depositagen (nota,idagen) VALUES (\"AB12\",\"AG02\")");
        QVERIFY_THROWS_EXCEPTION(InputError, saveDeposit(c, agents, transfer(PartnerKind::Agent, "9000"), false, "k"));
        QCOMPARE(stored(c, agents).size(), 4);
    }

    void identicalTransfersAtOnceAreStoredOnce_data()
    {
        bothFlows();
        QTest::newRow("canvaser") << PartnerKind::Canvaser;
        QTest::newRow("agen") << PartnerKind::Agent;
    }

    void identicalTransfersAtOnceAreStoredOnce()
    {
        QFETCH(PartnerKind, kind);
        TestDatabase db(true, true);
        const DepositFlow &flow = depositFlow(kind);
        constexpr int kTransfers = 20;
        QList<DepositSave> results[2];
        const auto failures = db.onTwoConnections([&](Connection &c, int which) {
            for (int i = 1; i <= kTransfers; ++i)
                results[which] << saveDeposit(c, flow, transfer(kind, QString::number(i * 1000)), false, "k");
        });
        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        for (int i = 0; i < kTransfers; ++i) {
            const DepositSave &a = results[0].at(i);
            const DepositSave &b = results[1].at(i);
            const auto [low, high] = std::minmax(a.result, b.result);
            QCOMPARE(low, DepositSave::Saved);
            QCOMPARE(high, DepositSave::Duplicate);
        }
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
        saveDeposit(c, flow, transfer(kind, "1500000", method), false, "kasir");
        saveDeposit(c, flow, transfer(kind, "2000", method), false, "kasir");
        const Session session{"approver", "0A0B0C0D"};

        QCOMPARE(notaNeedsSettlement(c, flow.table, "0001"), needsSettlement);
        QCOMPARE(approveDeposit(c, flow, "0001", session), !needsSettlement);
        if (needsSettlement) {
            QCOMPARE(stored(c, flow).first().at(10), QVariant(""));
            settleNota(c, flow.table, "0001", "kasir2");
            QVERIFY(!notaNeedsSettlement(c, flow.table, "0001"));
            QVERIFY(approveDeposit(c, flow, "0001", session));
        }
        QVariantList row = stored(c, flow).first();
        QCOMPARE(row.mid(6),
            (QVariantList{
                0, "kasir", method, needsSettlement ? "LUNAS|kasir2" : "BELUM BAYAR", "approver|0A0B0C0D", command}));

        // Sent, then approved again elsewhere: queued again for that workstation.
        c.exec("UPDATE " + flow.table + " SET flag=1");
        QVERIFY(approveDeposit(c, flow, "0001", {"boss", "11112222"}));
        QCOMPARE(c.select("SELECT approval,flag,formatsms FROM " + flow.table + " WHERE nota=\"0001\"").rows(),
            (QList<QVariantList>{{"boss|11112222", 0, command}}));

        // Approved: delete is refused, a reprint still loads and passes its checks.
        QVERIFY(!deleteUnapprovedNota(c, flow.table, "0001"));
        const std::optional<DepositTransfer> loaded = loadDeposit(c, flow, "0001");
        QVERIFY(loaded);
        QCOMPARE(loaded->amount, QString("1500000"));
        QCOMPARE(loaded->id, demoId(kind));
        QCOMPARE(loaded->date, kDay);
        QCOMPARE(loaded->paymentMethod, method);
        const DepositSave reprint = saveDeposit(c, flow, *loaded, true, "kasir");
        QCOMPARE(reprint.result, DepositSave::Saved);
        QCOMPARE(reprint.nota, QString("0001"));
        QVERIFY(!loadDeposit(c, flow, "0099"));

        QVERIFY(deleteUnapprovedNota(c, flow.table, "0002"));
        QCOMPARE(stored(c, flow).size(), 1);
    }

    void searchAndTotals_data()
    {
        bothFlows();
        QTest::newRow("canvaser") << PartnerKind::Canvaser;
        QTest::newRow("agen") << PartnerKind::Agent;
    }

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

        DepositFilter filter{{"", "500", kDay, kDay}, "SEMUA"};
        const ResultSet rows = searchDeposits(c, filter, flow);
        QCOMPARE(rows.columns().size(), 14);
        QCOMPARE(rows.columns().at(4), flow.idColumn);
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.value(0, "nota"), QVariant("0002"));
        QCOMPARE(rows.value(0, "flag"), QVariant("BELUM SMS"));
        QCOMPARE(depositTotals(c, filter, flow), QString(" Total = 1.750.000"));
        filter.paymentMethod = "KREDIT";
        QCOMPARE(searchDeposits(c, filter, flow).rowCount(), 1);
        filter.paymentMethod = "SEMUA";
        filter.query.key = demoId(kind).right(2);
        const ResultSet found = searchDeposits(c, filter, flow);
        QCOMPARE(found.rowCount(), 1);
        QCOMPARE(found.value(0, flow.idColumn), QVariant(demoId(kind)));
        filter.query.key = "tidak ada";
        QCOMPARE(depositTotals(c, filter, flow), QString(" Total = 0"));
        filter.query.limit = "5 OR 1";
        QVERIFY_THROWS_EXCEPTION(InputError, searchDeposits(c, filter, flow));
    }
};

QTEST_GUILESS_MAIN(TestDeposits)
#include "tst_deposits.moc"
