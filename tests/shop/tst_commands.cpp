#include "shop/commands.h"

#include <QtTest>

using namespace kalawa;

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void salesOrder_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("msisdn");
        QTest::addColumn<QList<OrderLine>>("lines");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("command");
        QTest::newRow("two lines in their order") << "ORDER"
                                                  << "M" << QList<OrderLine>{{"10", "S5"}, {"5", "S10"}} << "1234"
                                                  << "ORDER.M.10.S5,5.S10.1234";
        QTest::newRow("one line") << "ORDER"
                                  << "0812001" << QList<OrderLine>{{"1", "S100"}} << "99"
                                  << "ORDER.0812001.1.S100.99";
        QTest::newRow("values as stored, nothing trimmed or added") << " ORD "
                                                                    << "0812 " << QList<OrderLine>{{"2", "S 5"}} << ""
                                                                    << " ORD .0812 .2.S 5.";
        QTest::newRow("no lines, nothing to send") << "ORDER"
                                                   << "M" << QList<OrderLine>{} << "1234"
                                                   << "";
    }
    void salesOrder()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, msisdn);
        QFETCH(QList<OrderLine>, lines);
        QFETCH(QString, pin);
        QFETCH(QString, command);
        QCOMPARE(salesOrderCommand(keyword, msisdn, lines, pin), command);
    }

    void deposit_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("command");
        QTest::newRow("agent") << "DEP"
                               << "A01" << 500.0 << "5678"
                               << "DEP.A01.500.5678";
        QTest::newRow("canvaser, no grouping") << "DEPCV"
                                               << "CV01" << 1500000.0 << "1234"
                                               << "DEPCV.CV01.1500000.1234";
        QTest::newRow("decimals after a comma") << "DEP"
                                                << "A01" << 2500.5 << "1"
                                                << "DEP.A01.2500,5.1";
        QTest::newRow("large amount never in exponent form") << "DEP"
                                                             << "A01" << 1e16 << "1"
                                                             << "DEP.A01.10000000000000000.1";
        QTest::newRow("zero") << "DEP"
                              << "A01" << 0.0 << "1"
                              << "DEP.A01.0.1";
    }
    void deposit()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, id);
        QFETCH(double, amount);
        QFETCH(QString, pin);
        QFETCH(QString, command);
        QCOMPARE(depositCommand(keyword, id, amount, pin), command);
    }

    void outlet()
    {
        QCOMPARE(
            createOutletCommand("REG", "0812001", "Cell A", "SD 1", "1234"), QString("REG.0812001.Cell A.SD 1.1234"));
        QCOMPARE(createOutletCommand("", "0812001", "", "", ""), QString(".0812001..."));
        QCOMPARE(outletAddressCommand("0812001", "Cell A", "Jl. A 1", "Coblong", "Bandung"),
            QString("PROFILERS.0812001.Cell A.Jl. A 1.Coblong.Bandung"));
        QCOMPARE(
            outletAddressCommand("0812002", "Cell B", "Jl. B", "", ""), QString("PROFILERS.0812002.Cell B.Jl. B.."));
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
