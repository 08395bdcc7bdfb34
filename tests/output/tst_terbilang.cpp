/*
 * Table test of terbilang, which turns a whole amount into Indonesian number words. Each row pairs
 * an amount with the exact expected string, blanks included.
 */
#include "output/terbilang.h"

#include <QtTest>

using namespace kalawa;

class TestTerbilang : public QObject
{
    Q_OBJECT
private slots:
    void words_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        // Zero alone gives the bare word, with no blanks around it.
        QTest::newRow("0") << 0.0 << "nol";
        // Expected strings start with a blank. They end with one only when the last two digits are
        // nonzero and not a round ten: 21 ends with a blank, 40 and 100 do not, while 10 and 110
        // do.
        QTest::newRow("1") << 1.0 << " satu ";
        QTest::newRow("10") << 10.0 << " sepuluh ";
        QTest::newRow("11") << 11.0 << " sebelas ";
        QTest::newRow("15") << 15.0 << " lima belas ";
        QTest::newRow("21") << 21.0 << " dua puluh satu ";
        QTest::newRow("40") << 40.0 << " empat puluh";
        QTest::newRow("100") << 100.0 << " seratus";
        QTest::newRow("110") << 110.0 << " seratus sepuluh ";
        QTest::newRow("205") << 205.0 << " dua ratus lima ";
        QTest::newRow("1000") << 1000.0 << " seribu";
        QTest::newRow("1001") << 1001.0 << " seribu satu ";
        QTest::newRow("1500") << 1500.0 << " seribu lima ratus";
        QTest::newRow("1999") << 1999.0 << " seribu sembilan ratus sembilan puluh sembilan ";
        QTest::newRow("2000") << 2000.0 << " dua ribu";
        QTest::newRow("11000") << 11000.0 << " sebelas ribu";
        QTest::newRow("21000") << 21000.0 << " dua puluh satu ribu";
        QTest::newRow("100000") << 100000.0 << " seratus ribu";
        QTest::newRow("250000") << 250000.0 << " dua ratus lima puluh ribu";
        QTest::newRow("1000000") << 1000000.0 << " satu juta";
        QTest::newRow("1000001") << 1000001.0 << " satu juta satu ";
        // A thousands group of 001 reads satu ribu, unlike 1000 on its own, which reads seribu.
        QTest::newRow("1001000 thousands group 001 is satu ribu") << 1001000.0 << " satu juta satu ribu";
        QTest::newRow("2500000") << 2500000.0 << " dua juta lima ratus ribu";
        QTest::newRow("1000000000") << 1000000000.0 << " satu miliar";
        // 999999999999 is the largest amount covered; one more digit, as in the 13 digits row,
        // gives an empty string.
        QTest::newRow("largest")
            << 999999999999.0
            << " sembilan ratus sembilan puluh sembilan miliar sembilan ratus sembilan puluh sembilan juta"
               " sembilan ratus sembilan puluh sembilan ribu sembilan ratus sembilan puluh sembilan ";
        // Negative amounts, fractions, 13-digit amounts and NaN all give an empty string rather
        // than words.
        QTest::newRow("negative") << -5.0 << "";
        QTest::newRow("fraction") << 2.5 << "";
        QTest::newRow("13 digits") << 1000000000000.0 << "";
        QTest::newRow("not a number") << std::nan("") << "";
    }
    void words()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        // QCOMPARE on QString is exact, so a missing or extra blank fails the row.
        QCOMPARE(terbilang(amount), words);
    }
};

QTEST_GUILESS_MAIN(TestTerbilang)
#include "tst_terbilang.moc"
