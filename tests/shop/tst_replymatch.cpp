#include "shop/replymatch.h"

#include <QtTest>

using namespace kalawa;

namespace {

// The commands of one modem over a day, oldest first; the last is in hand
// in the rows that wait for a reply.
const QList<SentFacts> kSent{
    {{"081234500002", {{"10", "S10"}}}, true}, // 0: answered
    {{"081234500002", {{"5", "S20"}}}, false}, // 1: the same outlet again
    {{"6281234500003", {{"2", "S100"}, {"1", "S5"}}}, false}, // 2: stored in the 628 form
    {{"CV01", {{"1500000", ""}}}, false}, // 3: a canvaser's deposit
    {{"AG-7", {{"250000,5", ""}}}, false}, // 4: an agent's deposit with decimals
    {{"081234500009", {{"1", "S5"}}}, false}, // 5: the newest
};

} // namespace

class TestReplyMatch : public QObject
{
    Q_OBJECT
private slots:
    void eachReplyFindsTheCommandItNames_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("inHand"); // -1: no reply wait running
        QTest::addColumn<int>("answers"); // -1: none, kept in the log alone

        QTest::newRow("628 form of an 08 outlet") << "Trx 5 S20 ke 6281234500002 BERHASIL" << 5 << 1;
        QTest::newRow("08 form of a 628 outlet, both lines") << "S100 2, S5 1 ke 081234500003 sukses" << -1 << 2;
        QTest::newRow("+628 form") << "Trx 5 S20 +6281234500002 sukses" << -1 << 1;
        QTest::newRow("repeat of an answered command") << "Trx 10 S10 ke 081234500002 sukses" << 5 << -1;
        QTest::newRow("outlet without amount: its newest waiting") << "Gagal 081234500002 saldo kurang" << 5 << 1;
        QTest::newRow("one line of two") << "Trx 2 S100 ke 081234500003 sukses" << 5 << 2;
        QTest::newRow("id in other case, amount with dots") << "Deposit cv01 Rp 1.500.000 berhasil" << 5 << 3;
        QTest::newRow("amount with commas and decimals") << "Deposit CV01 Rp1,500,000.00 berhasil" << -1 << 3;
        QTest::newRow("decimal amount") << "Dep AG-7 sebesar 250.000,50 OK" << -1 << 4;
        QTest::newRow("an id inside a longer word is not it") << "Deposit CV012 berhasil" << 5 << 5;
        QTest::newRow("an MSISDN no command has") << "Trx 1 S5 ke 081299999999 sukses" << 5 << -1;
        QTest::newRow("quantity and product without outlet") << "5 S20 berhasil" << 5 << 1;
        QTest::newRow("the one in hand's amount") << "1 S5 berhasil, saldo 500.000" << 5 << 5;
        QTest::newRow("digits of a product code are no quantity") << "S10 S20 berhasil" << 5 << 5;
        QTest::newRow("deposit amount alone tells nothing") << "Saldo anda Rp 1.500.000" << 5 << 5;
        QTest::newRow("names nothing: the one in hand") << "Transaksi berhasil" << 5 << 5;
        QTest::newRow("names nothing, no wait running") << "Transaksi berhasil" << -1 << -1;
    }
    void eachReplyFindsTheCommandItNames()
    {
        QFETCH(QString, reply);
        QFETCH(int, inHand);
        QFETCH(int, answers);
        const std::optional<int> found
            = matchReply(reply, kSent, inHand < 0 ? std::nullopt : std::optional<int>(inHand));
        QCOMPARE(found.value_or(-1), answers);
    }

    // The chip's balance asked by SMS has no destination: its answer, which
    // may hold the chip's own number and any amount, is its own.
    void theBalanceAnswerIsTheBalanceChecks()
    {
        QList<SentFacts> sent = kSent;
        sent.append({CommandFacts{}, false});
        const int balance = int(sent.size()) - 1;
        QCOMPARE(matchReply("Saldo 081200000001 Rp 1.500.000", sent, balance), std::optional<int>(balance));
        // A late reply that names a waiting order is still that order's.
        QCOMPARE(matchReply("Trx 5 S20 ke 081234500002 sukses", sent, balance), std::optional<int>(1));
    }
};

QTEST_APPLESS_MAIN(TestReplyMatch)
#include "tst_replymatch.moc"
