/*
 * Table tests for the functions that build dot-separated SMS command strings and for those that
 * hide PINs. Orders, deposits and outlet commands join their fields with dots, and an order's
 * lines are joined by commas. maskPins replaces only a final field equal to a known PIN.
 * maskPinsInText finds command echoes inside reply text, and withMaskedCommands applies the
 * masking to one named column of a ResultSet.
 */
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
        // Each OrderLine gives quantity then product, so {10, S5} and {5, S10} become 10.S5,5.S10
        // between the number and the PIN.
        QTest::newRow("two lines in their order") << "ORDER"
                                                  << "M" << QList<OrderLine>{{"10", "S5"}, {"5", "S10"}} << "1234"
                                                  << "ORDER.M.10.S5,5.S10.1234";
        QTest::newRow("one line") << "ORDER"
                                  << "0812001" << QList<OrderLine>{{"1", "S100"}} << "99"
                                  << "ORDER.0812001.1.S100.99";
        // Blanks are kept as given, and an empty PIN still leaves the trailing dot.
        QTest::newRow("values as stored, nothing trimmed or added") << " ORD "
                                                                    << "0812 " << QList<OrderLine>{{"2", "S 5"}} << ""
                                                                    << " ORD .0812 .2.S 5.";
        // With no lines the whole result is empty, not a command missing its lines.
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
        // The amount is written without thousands grouping: 1500000, not 1.500.000.
        QTest::newRow("canvaser, no grouping") << "DEPCV"
                                               << "CV01" << 1500000.0 << "1234"
                                               << "DEPCV.CV01.1500000.1234";
        // 2500.5 is written with a decimal comma, as 2500,5.
        QTest::newRow("decimals after a comma") << "DEP"
                                                << "A01" << 2500.5 << "1"
                                                << "DEP.A01.2500,5.1";
        // 1e16 is spelled out in full as 1 followed by 16 zeros.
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
        // Empty fields still keep their dots: five fields always give four dots.
        QCOMPARE(createOutletCommand("", "0812001", "", "", ""), QString(".0812001..."));
        QCOMPARE(outletAddressCommand("0812001", "Cell A", "Jl. A 1", "Coblong", "Bandung"),
            QString("PROFILERS.0812001.Cell A.Jl. A 1.Coblong.Bandung"));
        // Empty district and regency fields leave two dots at the end.
        QCOMPARE(
            outletAddressCommand("0812002", "Cell B", "Jl. B", "", ""), QString("PROFILERS.0812002.Cell B.Jl. B.."));
    }

    void maskPins_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("masked");
        QTest::newRow("order") << "ORDER.081234500011.1.AS50.1234"
                               << "ORDER.081234500011.1.AS50.****";
        QTest::newRow("agent deposit, the other PIN") << "DEPAGEN.AG03.50000.5678"
                                                      << "DEPAGEN.AG03.50000.****";
        // Only the final field is masked, even when earlier fields equal the PIN.
        QTest::newRow("quantity and amount equal to the PIN stay") << "ORDER.0812.1234.S5,1234.S10.1234"
                                                                   << "ORDER.0812.1234.S5,1234.S10.****";
        // 9999 is in no PIN list, and an id that merely contains 1234 is not a match.
        QTest::newRow("an id containing the PIN stays") << "DEP.A1234.700.9999"
                                                        << "DEP.A1234.700.9999";
        QTest::newRow("no PIN field") << "PROFILERS.0812.Toko.Jl 1.Kec.Kab"
                                      << "PROFILERS.0812.Toko.Jl 1.Kec.Kab";
        // An empty last field stays as it is, even though the PIN list holds an empty string.
        QTest::newRow("empty last field") << "ORDER.0812.1.S5."
                                          << "ORDER.0812.1.S5.";
        // Without any dot there is no PIN field to mask.
        QTest::newRow("no field at all") << "1234"
                                         << "1234";
        QTest::newRow("empty") << ""
                               << "";
    }
    void maskPins()
    {
        QFETCH(QString, command);
        QFETCH(QString, masked);
        // The empty string in the list checks that an empty PIN never masks anything.
        QCOMPARE(kalawa::maskPins(command, {"1234", "5678", ""}), masked);
    }

    void maskPinsInText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("echo ending the reply") << "Trx ORDER.0812.10.S5.1234"
                                               << "Trx ORDER.0812.10.S5.****";
        // A PIN followed by a blank and more text is still masked.
        QTest::newRow("echo inside a sentence, the other PIN") << "DEPAGEN.AG03.500.567890 berhasil."
                                                               << "DEPAGEN.AG03.500.**** berhasil.";
        // The amount equal to the PIN stays; the PIN field before the full stop is masked.
        QTest::newRow("echo before a full stop") << "Gagal: DEP.CV01.1234.1234. Saldo kurang"
                                                 << "Gagal: DEP.CV01.1234.****. Saldo kurang";
        // Echoes joined by a comma are each masked.
        QTest::newRow("two echoes") << "ORDER.08.1.S5.1234,ORDER.08.2.S5.1234"
                                    << "ORDER.08.1.S5.****,ORDER.08.2.S5.****";
        // 12345 only begins with the PIN 1234, so it stays.
        QTest::newRow("a longer number stays") << "ORDER.0812.10.S5.12345"
                                               << "ORDER.0812.10.S5.12345";
        // A dot and a PIN with no command in front of them are left alone.
        QTest::newRow("no command before it") << "Saldo Rp .1234 dan 1234"
                                              << "Saldo Rp .1234 dan 1234";
        QTest::newRow("no PIN") << "Transaksi berhasil"
                                << "Transaksi berhasil";
    }
    void maskPinsInText()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(kalawa::maskPinsInText(text, {"1234", "567890", ""}), masked);
    }

    // The list's rows keep every other value and each column's type.
    void maskedCommandColumn()
    {
        const ResultSet rows({"nota", "qty", "formatsms"},
            {{"0001", 1234.0, "ORDER.0812.1234.S5.1234"}, {"0002", 1.0, ""}, {"0003", 2.0, "ORDER.0812.2.S5.9999"}},
            {QMetaType(QMetaType::QString), QMetaType(QMetaType::Double), QMetaType(QMetaType::QString)});
        // Only formatsms is masked, with 1234: row 0's quantity of 1234.0 stays a double, and row
        // 2's 9999 stays.
        const ResultSet masked = withMaskedCommands(rows, "formatsms", "1234");
        QCOMPARE(masked.columns(), rows.columns());
        QCOMPARE(masked.rows(),
            (QList<QVariantList>{{"0001", 1234.0, "ORDER.0812.1234.S5.****"}, {"0002", 1.0, ""},
                {"0003", 2.0, "ORDER.0812.2.S5.9999"}}));
        QCOMPARE(masked.columnType(1), QMetaType(QMetaType::Double));
        // Naming a column the list does not have returns the rows unchanged.
        QCOMPARE(withMaskedCommands(rows, "respond", "1234").rows(), rows.rows());
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
