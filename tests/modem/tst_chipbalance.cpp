/*
 * Checks how a chip's balance is read from a modem's answer and kept. balanceAmount pulls the
 * amount out of free text, and ussdAnswerText and chipNumber strip the +CUSD and +CNUM replies.
 * The balance-code checks decide whether a code is accepted. chipBalanceNote and isLowBalance turn
 * one stored answer into the line shown against a threshold. The last test stores answers through
 * storeChipBalance in a TestDatabase and reads them back with latestChipBalances and
 * dayChipBalances, so the table and the report columns are checked together.
 */
#include "modem/chipbalance.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

// Registers std::optional<double> so QTest::addColumn can hold it and QFETCH can read it back; an
// empty optional stands for an answer with no amount.
Q_DECLARE_METATYPE(std::optional<double>)

class TestChipBalance : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs an answer with the amount expected. Dots group thousands and a comma before
    // two digits starts cents, so Rp.1.250.000,50 gives 1250000.5. An amount follows Rp, Rp., RP,
    // IDR or the word saldo.
    void amountReadFromTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::newRow("USSD, grouped") << "Sisa pulsa Anda Rp 10.000. Berlaku s/d 31-12-2030"
                                       << std::optional<double>(10000);
        QTest::newRow("Rp. without a blank, with cents")
            << "Saldo: Rp.1.250.000,50" << std::optional<double>(1250000.5);
        QTest::newRow("plain digits after Rp") << "SALDO RP450000 TGL 01/02" << std::optional<double>(450000);
        // Here a comma before three digits groups thousands, so 75,000 reads 75000, unlike the
        // two-digit cents of the Rp. row.
        QTest::newRow("IDR") << "Balance IDR 75,000 valid" << std::optional<double>(75000);
        QTest::newRow("after the word, no currency")
            << "Sisa saldo MKIOS Anda: 2.500.000 per 31/12" << std::optional<double>(2500000);
        // The 3 right after Saldo is not taken; the amount marked by Rp wins, giving 900000.
        QTest::newRow("currency before the word") << "Saldo 3 chip: Rp 900.000" << std::optional<double>(900000);
        QTest::newRow("no amount") << "Transaksi gagal, saldo tidak cukup" << std::optional<double>();
        // Sharp ends in rp followed by a number, yet no amount is expected, so the currency mark
        // must not match inside a word.
        QTest::newRow("a word ending in rp") << "Sharp 5 gagal" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
    }
    void amountReadFromTheAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(std::optional<double>, amount);
        // Comparing optionals checks presence as well as value, so an amount found where none is
        // expected fails too.
        QCOMPARE(balanceAmount(answer), amount);
    }

    void modemAnswers()
    {
        // As sendUssd returns it: quotes and line ends removed.
        QCOMPARE(ussdAnswerText("OK+CUSD: 0,Sisa pulsa Anda Rp 10.000. Berlaku s/d 31-12-2030,15"),
            QString("Sisa pulsa Anda Rp 10.000. Berlaku s/d 31-12-2030"));
        // The text is what lies between the first comma and the last, so the comma inside 5.000,15
        // survives and only the final ,15 is dropped.
        QCOMPARE(ussdAnswerText("OK+CUSD: 1,Saldo Rp 5.000,15,15"), QString("Saldo Rp 5.000,15"));
        // A +CUSD with no text, a plain ERROR and an empty reply all give an empty string.
        QCOMPARE(ussdAnswerText("OK+CUSD: 4"), QString());
        QCOMPARE(ussdAnswerText("ERROR"), QString());
        QCOMPARE(ussdAnswerText(""), QString());

        // The number is the second quoted field of +CNUM, written with 0 in place of a leading
        // +62, so +6281200000001 reads 081200000001; a number already starting with 0 is kept.
        QCOMPARE(chipNumber("\r\n+CNUM: \"\",\"+6281200000001\",145\r\n\r\nOK\r\n"), QString("081200000001"));
        QCOMPARE(chipNumber("\r\n+CNUM: \"Chip\",\"081200000002\",129\r\n\r\nOK\r\n"), QString("081200000002"));
        // A reply without a +CNUM line gives an empty string, whether it says OK or ERROR.
        QCOMPARE(chipNumber("\r\nOK\r\n"), QString());
        QCOMPARE(chipNumber("\r\nERROR\r\n"), QString());
    }

    void balanceCodes()
    {
        // A keyword such as SAL is not USSD; the dispatch worker test shows such a code going out
        // as an SMS instead.
        QVERIFY(isUssdBalanceCode("*776#"));
        QVERIFY(isUssdBalanceCode("#123#"));
        QVERIFY(!isUssdBalanceCode("SAL"));
        // An empty refusal means the code is accepted: a USSD code, a plain keyword and an empty
        // code all pass.
        QCOMPARE(balanceCodeRefusal("*776#"), QString());
        QCOMPARE(balanceCodeRefusal("SALDO"), QString());
        QCOMPARE(balanceCodeRefusal(""), QString());
        // Inside the quoted AT command it could end the quotes.
        QCOMPARE(balanceCodeRefusal("*776\"#"),
            QString("Kode USSD harus diisi dan hanya boleh berisi angka, *, # dan +, tanpa spasi"));
    }

    void notesAndWarnings()
    {
        // Brace order is time, workstation, port, chip, text and amount. Against 500000, an amount
        // of 450000 is low, so the note says tinggal.
        ChipBalance b{QDateTime::currentDateTime(), "W1", "/dev/ttyUSB0", "081200000001", "Saldo Rp 450.000", 450000};
        QCOMPARE(chipBalanceNote(b, 500000), QString("Saldo chip 081200000001 tinggal Rp 450.000"));
        QVERIFY(isLowBalance(b, 500000));
        // Only below: the threshold itself, or none set, is no warning.
        QCOMPARE(chipBalanceNote(b, 450000), QString("Saldo chip 081200000001: Rp 450.000"));
        QVERIFY(!isLowBalance(b, 0));
        // A chip whose SIM holds no number is named by its port; an answer without an amount is shown itself.
        b.chip.clear();
        b.amount.reset();
        // The line break is written as \n in the note, so the note stays on one line.
        b.text = "Layanan\nsibuk";
        QCOMPARE(chipBalanceNote(b, 500000), QString("Saldo chip /dev/ttyUSB0: Layanan\\nsibuk"));
        // Without an amount nothing can fall below the threshold, so there is no warning.
        QVERIFY(!isLowBalance(b, 500000));
    }

    void theLastAnswerOfEachModemIsItsBalance()
    {
        // Four answers: W1's ttyUSB0 twice (yesterday 2,000,000 and this morning 450,000), W1's
        // ttyUSB1 with no amount, and W2's ttyUSB0. Keeping the latest per workstation and port
        // leaves three rows.
        TestDatabase db;
        Connection &c = db.connection();
        const QDateTime morning(QDate::currentDate(), QTime(8, 0));
        const QList<ChipBalance> answers{
            {morning.addDays(-1), "W1", "/dev/ttyUSB0", "081200000001", "Saldo Rp 2.000.000", 2000000},
            {morning, "W1", "/dev/ttyUSB0", "081200000001", "Saldo Rp 450.000", 450000},
            {morning, "W1", "/dev/ttyUSB1", "", "Layanan \"sibuk\"", std::nullopt},
            // Another workstation's modem on a port of the same name.
            {morning.addSecs(60), "W2", "/dev/ttyUSB0", "081200000003", "Saldo Rp 900.000", 900000},
        };
        for (const ChipBalance &answer : answers)
            storeChipBalance(c, answer);

        const ResultSet latest = latestChipBalances(c, 500000);
        QCOMPARE(
            latest.columns(), (QStringList{"Modem", "Port", "Workstation", "Waktu", "Saldo", "Pesan", "Keterangan"}));
        QCOMPARE(latest.rowCount(), 3);
        // The first row is W1's ttyUSB1; having no chip number, its Modem column shows the port.
        QCOMPARE(latest.rows().at(0).mid(0, 3), (QVariantList{"/dev/ttyUSB1", "/dev/ttyUSB1", "W1"}));
        QVERIFY(latest.value(0, "Saldo").isNull());
        QCOMPARE(latest.value(0, "Pesan"), QVariant("Layanan \"sibuk\""));
        // Waktu is text in dd/MM/yyyy hh:mm:ss, Saldo is a double, and Keterangan holds the note
        // for the 500000 threshold passed above.
        QCOMPARE(latest.rows().at(1),
            (QVariantList{"081200000001", "/dev/ttyUSB0", "W1", morning.toString("dd/MM/yyyy hh:mm:ss"), 450000.0,
                "Saldo Rp 450.000", "Saldo chip 081200000001 tinggal Rp 450.000"}));
        QCOMPARE(latest.value(2, "Modem"), QVariant("081200000003"));
        // W2's 900000 is above the threshold, and its Keterangan is empty, unlike the warning on
        // W1's 450000.
        QCOMPARE(latest.value(2, "Keterangan"), QVariant(""));

        // Both bounds are yesterday. Only the 2,000,000 answer falls on that day, with date, chip,
        // time, amount and text columns.
        const ResultSet yesterday = dayChipBalances(c, morning.date().addDays(-1), morning.date().addDays(-1));
        QCOMPARE(yesterday.rows(),
            (QList<QVariantList>{{morning.date().addDays(-1).toString("dd/MM/yyyy"), "081200000001", "08:00:00",
                2000000.0, "Saldo Rp 2.000.000"}}));
        // Today holds all three later answers from W1 and W2, not just the latest per modem.
        QCOMPARE(dayChipBalances(c, morning.date(), morning.date()).rowCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestChipBalance)
#include "tst_chipbalance.moc"
