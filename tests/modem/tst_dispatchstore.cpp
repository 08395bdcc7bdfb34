/*
 * Tests DispatchStore, the database side of the dispatch worker, on a TestDatabase.
 * pendingCommands selects a queue's approved commands for the given day whose approval ends in
 * this workstation's id and whose flag is 0, one entry per nota. claim moves them to the in-flight
 * flag only while they are still as selected, and storeResult writes the reply only while they
 * stay in flight. Outlets take the same select, claim and store path through pendingOutlets,
 * claimOutlet and storeOutletResult. logMessage appends received messages to logtrxsms.
 */
#include "db/sql.h"
#include "modem/dispatchstore.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// The workstation id written after the | in approval; the store is built with it and only selects
// lines that name it.
const QString kHere = QStringLiteral("0A1B2C3D");

// Inserts one penjualan line. Several lines with one nota make one order, and each store test
// relies on that.
void addOrderLine(
    Connection &c, const QString &nota, const QDate &day, const QString &approval, int flag, const QString &command)
{
    c.exec("INSERT INTO penjualan (tanggal, nota, approval, flag, formatsms) VALUES (" + sql::date(day) + ","
        + sql::text(nota) + "," + sql::text(approval) + "," + sql::integer(flag) + "," + sql::text(command) + ")");
}

// The nota of each queued command, in the order returned, so whole lists can be compared.
QStringList notas(const QList<QueuedCommand> &commands)
{
    QStringList out;
    for (const QueuedCommand &c : commands)
        out << c.nota;
    return out;
}

} // namespace

class TestDispatchStore : public QObject
{
    Q_OBJECT
private slots:
    void takesTodaysApprovedCommandsOfThisWorkstation()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        addOrderLine(c, "N1", today, "kasir|" + kHere, 0, "ORDER.0811.10.S5,5.S10.1234");
        addOrderLine(c, "N1", today, "kasir|" + kHere, 0, "ORDER.0811.10.S5,5.S10.1234"); // second line, same nota
        // This line and the next four each miss one condition: another day, another workstation,
        // no approval, already sent with flag 1, or in flight.
        addOrderLine(c, "YESTERDAY", today.addDays(-1), "kasir|" + kHere, 0, "ORDER.x");
        addOrderLine(c, "ELSEWHERE", today, "kasir|FFFFFFFF", 0, "ORDER.x");
        addOrderLine(c, "UNAPPROVED", today, "", 0, "");
        addOrderLine(c, "SENT", today, "kasir|" + kHere, 1, "ORDER.x");
        addOrderLine(c, "INFLIGHT", today, "kasir|" + kHere, kFlagInFlight, "ORDER.x");
        addOrderLine(c, "N2", today, "kasir|" + kHere, 0, "ORDER.y");

        DispatchStore store(c, kHere);
        const QList<QueuedCommand> pending = store.pendingCommands(CommandQueue::Sales, today);
        // N1's two lines come back as a single command.
        QCOMPARE(notas(pending), (QStringList{"N1", "N2"}));
        QCOMPARE(pending.first().command, QString("ORDER.0811.10.S5,5.S10.1234"));
        // A store with an empty workstation id finds nothing, not even the line whose approval is
        // empty.
        QVERIFY(DispatchStore(c, "").pendingCommands(CommandQueue::Sales, today).isEmpty());
        // The queue decides what is read, so sales lines never show up as canvaser deposits.
        QVERIFY(store.pendingCommands(CommandQueue::CanvaserDeposit, today).isEmpty());
    }

    void atMostFivePerCycleInOrder()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        for (int i = 1; i <= 7; ++i) {
            // Seven agent deposits, one per nota, each with an empty name before the |.
            c.exec("INSERT INTO depositagen (nota, tanggal, idagen, approval, formatsms) VALUES ("
                + sql::text(QString("D%1").arg(i)) + "," + sql::date(today) + ",\"AG01\"," + sql::text("|" + kHere)
                + "," + sql::text(QString("DEP.AG01.%1.5678").arg(i)) + ")");
        }
        DispatchStore store(c, kHere);
        // Only D1 to D5 come back; D6 and D7 are left for a later cycle.
        QCOMPARE(notas(store.pendingCommands(CommandQueue::AgentDeposit, today)),
            (QStringList{"D1", "D2", "D3", "D4", "D5"}));
    }

    void aCommandInFlightIsNeverTakenAgain()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        addOrderLine(c, "N1", today, "a|" + kHere, 0, "ORDER.1");
        addOrderLine(c, "N1", today, "a|" + kHere, 0, "ORDER.1");
        // The same nota on an earlier day is a separate order that today's selection, claim and
        // result leave alone.
        addOrderLine(c, "N1", today.addDays(-1), "a|" + kHere, 0, "ORDER.old");
        DispatchStore store(c, kHere);

        const QList<QueuedCommand> pending = store.pendingCommands(CommandQueue::Sales, today);
        QCOMPARE(pending.size(), 1);
        // The first claim succeeds. The second fails because the lines are now in flight.
        QVERIFY(store.claim(CommandQueue::Sales, pending.first(), today));
        QVERIFY(store.pendingCommands(CommandQueue::Sales, today).isEmpty());
        QVERIFY(!store.claim(CommandQueue::Sales, pending.first(), today));
        // The claim set flag 2 on both of today's N1 lines.
        QCOMPARE(c.select("SELECT COUNT(*) FROM penjualan WHERE flag=2").firstText(), QString("2"));

        // Marks each of today's N1 lines sent (flag 1) and stores the reply exactly as given,
        // quotes and backslash included.
        store.storeResult(CommandQueue::Sales, "N1", today, true, "Trx \"ok\" saldo\\5000");
        const ResultSet rows = c.select("SELECT flag, respond FROM penjualan WHERE tanggal=" + sql::date(today));
        QCOMPARE(rows.rowCount(), 2);
        for (const QVariantList &row : rows.rows())
            QCOMPARE(row, (QVariantList{1, "Trx \"ok\" saldo\\5000"}));
        // Yesterday's N1 still has flag 0.
        QCOMPARE(c.select("SELECT flag FROM penjualan WHERE tanggal<>" + sql::date(today)).firstText(), QString("0"));
    }

    void twoWorkersClaimingOneNotaOneWins()
    {
        TestDatabase db;
        const QDate today = QDate::currentDate();
        addOrderLine(db.connection(), "N1", today, "a|" + kHere, 0, "ORDER.1");
        // A second worker (the gateway beside the window) on a connection of its own.
        Connection other("second-worker");
        other.setSettings(db.settings());
        QVERIFY(other.open());
        DispatchStore first(db.connection(), kHere);
        DispatchStore second(other, kHere);
        const QList<QueuedCommand> seenByFirst = first.pendingCommands(CommandQueue::Sales, today);
        const QList<QueuedCommand> seenBySecond = second.pendingCommands(CommandQueue::Sales, today);
        QCOMPARE(seenByFirst.size(), 1);
        QCOMPARE(seenBySecond.size(), 1);
        // Both selected N1 before either claimed. The claim itself decides: the second store
        // claims first and wins.
        QVERIFY(second.claim(CommandQueue::Sales, seenBySecond.first(), today));
        // The first store's claim then fails, although it had selected N1 too.
        QVERIFY(!first.claim(CommandQueue::Sales, seenByFirst.first(), today));
    }

    void approvalMeanwhileWinsOverTheWorker()
    {
        TestDatabase db;
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        addOrderLine(c, "N1", today, "a|" + kHere, 0, "ORDER.1");
        DispatchStore store(c, kHere);
        const QueuedCommand selected = store.pendingCommands(CommandQueue::Sales, today).value(0);
        // Approved again between selection and claim, on another workstation or with a new command text.
        c.exec("UPDATE penjualan SET approval=\"b|FFFFFFFF\"");
        QVERIFY(!store.claim(CommandQueue::Sales, selected, today));
        // Back on this workstation but with new command text: still not what was selected, so the
        // claim fails.
        c.exec("UPDATE penjualan SET approval=" + sql::text("b|" + kHere) + ",formatsms=\"ORDER.2\"");
        QVERIFY(!store.claim(CommandQueue::Sales, selected, today));
        // Neither failed claim changed the flag.
        QCOMPARE(c.select("SELECT flag FROM penjualan").firstText(), QString("0"));

        // Approved again while in flight: it goes back to the queue, and the old result is not stored over it.
        QVERIFY(store.claim(CommandQueue::Sales, {"ORDER.2", "N1"}, today));
        // Putting the flag back to 0 is what a new approval leaves; storeResult must then find the
        // row no longer in flight.
        c.exec("UPDATE penjualan SET flag=0 WHERE nota=\"N1\"");
        store.storeResult(CommandQueue::Sales, "N1", today, false, "late");
        // Flag 0 and an empty reply show that the result of the old claim was dropped.
        QCOMPARE(c.select("SELECT flag, respond FROM penjualan").rows().value(0), (QVariantList{0, ""}));
        QCOMPARE(notas(store.pendingCommands(CommandQueue::Sales, today)), QStringList{"N1"});
    }

    void outletsAndTheirCommands()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        const QDate today = QDate::currentDate();
        // 0812001 is new today (flag 0) with an address, 0812002 was edited (flag -1) and has no
        // address, and 0812003 is from yesterday.
        c.exec("INSERT INTO rs (msisdn, namars, namasd, flag, alamat, kecamatan, kabupaten, tanggal, waktu) VALUES "
               "(\"0812001\", \"Cell A\", \"SD 1\", 0, \"Jl. A\", \"\", \"Bdg\", "
            + sql::date(today) + ", \"08:00:00\"), (\"0812002\", \"Cell B\", \"SD 1\", -1, \"\", \"\", \"\", "
            + sql::date(today) + ", \"09:00:00\"), (\"0812003\", \"Cell C\", \"SD 1\", 0, \"\", \"\", \"\", "
            + sql::date(today.addDays(-1)) + ", \"07:00:00\")");
        // Six edited outlets without an address come earlier in the day: they have nothing to
        // send and must not keep the new outlet out of the five places of a cycle.
        for (int i = 0; i < 6; ++i) {
            c.exec("INSERT INTO rs (msisdn, namars, flag, alamat, tanggal, waktu) VALUES ("
                + sql::text(QString("0813%1").arg(i)) + ", \"Edited\", -1, \"\", " + sql::date(today)
                + ", \"07:00:00\")");
        }
        c.exec("INSERT INTO rs (msisdn, namars, flag, alamat, tanggal, waktu) VALUES (\"0814\", \"Moved\", -1, "
               "\"Jl. Baru\", "
            + sql::date(today) + ", \"10:00:00\")");
        DispatchStore store(c, kHere);
        const QList<QueuedOutlet> outlets = store.pendingOutlets(today);
        // Only the new outlet and the edited one with an address come back. 0812002 is passed over
        // like the six, and 0812003 belongs to another day.
        QCOMPARE(outlets.size(), 2);
        QCOMPARE(outlets.at(0).msisdn, QString("0812001"));
        QVERIFY(outlets.at(0).hasAddress());
        QCOMPARE(outlets.at(1).msisdn, QString("0814"));
        // Flag -1 marks an edited outlet. In the worker test such an outlet gets the address
        // command alone, while a flag 0 outlet gets its create command first.
        QCOMPARE(outlets.at(1).flag, -1);
        // The create command joins msisdn, outlet name and SD name with dots and ends with the PIN
        // 1234.
        QCOMPARE(store.createOutletCommand(outlets.at(0)), QString("REG.0812001.Cell A.SD 1.1234"));
        // The empty kecamatan still keeps its place, leaving two dots in a row before Bdg.
        QCOMPARE(outlets.at(0).addressCommand(), QString("PROFILERS.0812001.Cell A.Jl. A..Bdg"));

        QVERIFY(store.claimOutlet(outlets.at(0)));
        // A claimed outlet cannot be claimed again and drops out of the pending list, so only 0814
        // remains.
        QVERIFY(!store.claimOutlet(outlets.at(0)));
        QCOMPARE(store.pendingOutlets(today).size(), 1);
        store.storeOutletResult("0812001", QString("RS terdaftar"));
        // The result sets flag 1, stores the reply and sets terkirim to 1.
        QCOMPARE(c.select("SELECT flag, respond, terkirim FROM rs WHERE msisdn=\"0812001\"").rows().value(0),
            (QVariantList{1, "RS terdaftar", 1}));

        // Edited while its address command was in flight: it stays queued, nothing overwritten.
        QVERIFY(store.claimOutlet(outlets.at(1)));
        // Edited again while in flight: the flag goes back to -1 with a new address.
        c.exec("UPDATE rs SET flag=-1, alamat=\"Jl. Lain\" WHERE msisdn=\"0814\"");
        // The row is no longer in flight, so storing a result without reply text leaves flag -1 in
        // place.
        store.storeOutletResult("0814", std::nullopt);
        QCOMPARE(c.select("SELECT flag FROM rs WHERE msisdn=\"0814\"").firstText(), QString("-1"));
    }

    void logsReceivedMessagesAsTheyCame()
    {
        TestDatabase db;
        Connection &c = db.connection();
        DispatchStore store(c, kHere);
        // A moment just before midnight, so the stored date and time must come from this value
        // rather than from the clock.
        const QDateTime at(QDate(2026, 12, 13), QTime(23, 59, 58));
        store.logMessage("/dev/ttyUSB0", "+62811", "Saldo \"Rp 5.000\" \\ ok", at);
        // A numeric port, a service name as sender and empty text are all accepted.
        store.logMessage("3", "MKIOS", "", at);
        const ResultSet rows = c.select("SELECT * FROM logtrxsms ORDER BY idlog");
        QCOMPARE(rows.rowCount(), 2);
        // Column 0 is idlog. The rest are date, time, port, sender, the text as given, and
        // statuslog 1.
        QCOMPARE(rows.rows().at(0).mid(1),
            (QVariantList{QDate(2026, 12, 13), "23:59:58", "/dev/ttyUSB0", "+62811", "Saldo \"Rp 5.000\" \\ ok", 1}));
        // idlog grows with each message, so ordering by it gives the order of arrival.
        QVERIFY(rows.value(1, 0).toInt() > rows.value(0, 0).toInt());
    }
};

QTEST_GUILESS_MAIN(TestDispatchStore)
#include "tst_dispatchstore.moc"
