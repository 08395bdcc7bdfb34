/*
 * Checks commandValueProblem(label, value, kind), which returns an empty string for an acceptable
 * value. Otherwise it returns the label, a blank, the value in an opening quote, and a tail naming
 * what is allowed. Digits accepts only ASCII digits: Arabic-Indic digits, "+" and blanks are
 * refused. LettersAndDigits accepts only ASCII letters and digits: dots, blanks, commas, dashes,
 * accented letters and the empty value are refused.
 */
#include "master/commandvalues.h"

#include <QtTest>

using namespace kalawa;

// Needed so that the enum can be a QTest data column.
Q_DECLARE_METATYPE(kalawa::CommandValue)

class TestCommandValues : public QObject
{
    Q_OBJECT
private slots:
    void values_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<CommandValue>("kind");
        QTest::addColumn<QString>("problem");
        const auto digits = CommandValue::Digits;
        const auto letters = CommandValue::LettersAndDigits;
        // Appended after the label, blank, quote and value, so "08abc12" gives: X "08abc12" hanya
        // boleh berisi angka.
        const QString onlyDigits = "\" hanya boleh berisi angka";
        const QString onlyLetters = "\" hanya boleh berisi huruf dan angka";
        QTest::newRow("MSISDN") << "081234500011" << digits << "";
        QTest::newRow("MSISDN with letters") << "08abc12" << digits << "X \"08abc12" + onlyDigits;
        QTest::newRow("MSISDN with a plus") << "+6281" << digits << "X \"+6281" + onlyDigits;
        QTest::newRow("MSISDN with a blank") << "0812 34" << digits << "X \"0812 34" + onlyDigits;
        QTest::newRow("Arabic-Indic digits") << "\u0660\u0661" << digits << "X \"\u0660\u0661" + onlyDigits;
        QTest::newRow("id") << "CV01ab" << letters << "";
        QTest::newRow("id with a dot") << "CV.01" << letters << "X \"CV.01" + onlyLetters;
        QTest::newRow("id with a blank") << "CV 01" << letters << "X \"CV 01" + onlyLetters;
        QTest::newRow("id with a comma") << "S5,1" << letters << "X \"S5,1" + onlyLetters;
        QTest::newRow("id with a dash") << "AG-3" << letters << "X \"AG-3" + onlyLetters;
        QTest::newRow("accented letter") << "CAF\u00c9" << letters << "X \"CAF\u00c9" + onlyLetters;
        // An empty value is refused, so the message holds just the opening quote.
        QTest::newRow("empty") << "" << letters << "X \"" + onlyLetters;
    }
    void values()
    {
        QFETCH(QString, value);
        QFETCH(CommandValue, kind);
        QFETCH(QString, problem);
        QCOMPARE(commandValueProblem("X", value, kind), problem);
    }
};

QTEST_GUILESS_MAIN(TestCommandValues)
#include "tst_commandvalues.moc"
