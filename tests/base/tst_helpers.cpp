/*
 * Tests the text, number and file helpers with Qt Test's data-driven pattern: each `_data` slot
 * declares columns and adds named rows, and the slot of the same name without `_data` is run once
 * per row, fetching its columns and comparing the helper's result with the expected one. The
 * number cases fix the shown format, with a point grouping thousands and a comma as the decimal
 * mark, against SQL's plain point form. The slots share no state; the file slot works only inside
 * a temporary folder that is removed when it ends.
 */
#include "base/helpers.h"
#include "base/hundredths.h"
#include "db/sql.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;

class TestHelpers : public QObject
{
    Q_OBJECT
private slots:
    void splitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("two") << "a=b"
                             << "=" << QStringList{"a", "b"};
        QTest::newRow("trailing separator: no empty last piece") << "a="
                                                                 << "=" << QStringList{"a"};
        QTest::newRow("empty middle kept") << "a==b"
                                           << "=" << QStringList{"a", "", "b"};
        QTest::newRow("leading separator: empty first piece") << "=b"
                                                              << "=" << QStringList{"", "b"};
        // Empty text gives an empty list, not a list holding one empty piece.
        QTest::newRow("empty text") << ""
                                    << "=" << QStringList{};
        // The separator is matched as a whole string, and the final "\r\n" adds no empty piece
        // after "y".
        QTest::newRow("long separator") << "x\r\ny\r\n"
                                        << "\r\n"
                                        << QStringList{"x", "y"};
        QTest::newRow("no separator") << "abc"
                                      << "=" << QStringList{"abc"};
    }
    void splitText()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, pieces);
        QCOMPARE(kalawa::splitText(text, separator), pieces);
    }

    void padText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // Mode -1 keeps the text on the left and fills after it, mode 1 fills before it, and in
        // these rows both 0 and 7 centre it.
        QTest::newRow("left") << -1 << "AB"
                              << "*" << 5 << "AB***";
        QTest::newRow("right") << 1 << "AB"
                               << "*" << 5 << "***AB";
        // Centring halves the room and rounds down on each side: width 5 less 2 characters leaves
        // 3, so one fill goes on each side and the result is one short of the width.
        QTest::newRow("centre, odd room one short") << 0 << "AB"
                                                    << "*" << 5 << "*AB*";
        QTest::newRow("centre, even room") << 7 << "AB"
                                           << "-" << 6 << "--AB--";
        // Text longer than the width comes back whole, never cut.
        QTest::newRow("too long") << -1 << "ABCDEF"
                                  << "*" << 3 << "ABCDEF";
        // The fill is repeated once per missing character whatever its own length: width 3 less 1
        // leaves 2, so "xy" is added twice and the result is 5 long.
        QTest::newRow("fill as a unit") << -1 << "A"
                                        << "xy" << 3 << "Axyxy";
    }
    void padText()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, fill);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(kalawa::padText(mode, text, fill, width), expected);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("group 1500000") << "group"
                                       << "1500000"
                                       << "1.500.000";
        // A point already in the input adds no further point.
        QTest::newRow("group regroups") << "group"
                                        << "1.500"
                                        << "1.500";
        QTest::newRow("group 999") << "group"
                                   << "999"
                                   << "999";
        QTest::newRow("group sign counts") << "group"
                                           << "-10000"
                                           << "-10.000";
        // The sign is counted as a digit when grouping: "-100000" is seven characters, grouped in
        // threes from the right as "-", "100" and "000".
        QTest::newRow("group sign alone") << "group"
                                          << "-100000"
                                          << "-.100.000";
        QTest::newRow("format 1000") << "format"
                                     << "1000"
                                     << "1.000";
        QTest::newRow("format 100") << "format"
                                    << "100"
                                    << "100";
        QTest::newRow("format grouped") << "format"
                                        << "1.000.000"
                                        << "1.000.000";
        // Only the part before the comma is grouped; the fraction is kept as typed.
        QTest::newRow("format fraction") << "format"
                                         << "1234567,5"
                                         << "1.234.567,5";
        QTest::newRow("format only fraction") << "format"
                                              << ",5"
                                              << ",5";
        // Only the first two comma-separated pieces are kept.
        QTest::newRow("format third piece dropped") << "format"
                                                    << "1,2,3"
                                                    << "1,2";
        QTest::newRow("format empty") << "format"
                                      << ""
                                      << "";
    }
    void numbers()
    {
        QFETCH(QString, function);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(function == "group" ? groupThousands(input) : formatNumber(input), expected);
    }

    void sqlNumberAndParse()
    {
        // SQL gets a point as the decimal mark, never an exponent, and the shortest digits that
        // give back the same double.
        QCOMPARE(sqlNumber(2.5), QString("2.5"));
        QCOMPARE(sqlNumber(15000), QString("15000"));
        QCOMPARE(sqlNumber(12.5), QString("12.5"));
        // Negative zero is written without its sign.
        QCOMPARE(sqlNumber(-0.0), QString("0"));
        QCOMPARE(sqlNumber(1e15), QString("1000000000000000"));
        QCOMPARE(sqlNumber(0.1 + 0.2), QString("0.30000000000000004"));
        bool ok = false;
        // Surrounding spaces are ignored and the comma is the decimal mark.
        QCOMPARE(parseNumber(" 12,5 ", &ok), 12.5);
        QVERIFY(ok);
        // Refused: a point before a comma's group of one, a third piece, infinity, a point
        // followed by fewer than three digits, and a first group longer than three digits.
        for (const char *bad : {"", "abc", "1,2,3", "1.2,3", "inf", "12.5", "1500.000", "1.50.000"}) {
            parseNumber(QString::fromLatin1(bad), &ok);
            QVERIFY2(!ok, bad);
        }
        // A point groups thousands, as the program shows numbers.
        QCOMPARE(parseNumber("1.234.567,5", &ok), 1234567.5);
        QVERIFY(ok);
    }

    // Numbers read as the windows show them: "10.500" is 10500, "1.234,5" 1234.5.
    void hundredthsAsShown_data()
    {
        // The decimals column is how many decimal places the value may have.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("read"); // hundredthsText, or "-" for none
        // Whole numbers are shown with no decimal part, so "10.500" reads back as "10500".
        QTest::newRow("grouped") << "10.500" << 2 << "10500";
        QTest::newRow("plain") << " 10500 " << 0 << "10500";
        QTest::newRow("grouped with decimals") << "1.234.567,89" << 2 << "1234567,89";
        QTest::newRow("negative grouped") << "-1.500" << 0 << "-1500";
        QTest::newRow("point is no decimal mark") << "10.5" << 2 << "-";
        QTest::newRow("group of two") << "1.50.000" << 2 << "-";
        QTest::newRow("point after the comma") << "1,500.5" << 2 << "-";
        // Three decimals are more than the two allowed, so nothing is read.
        QTest::newRow("too many decimals") << "1,234" << 2 << "-";
        // With no decimals allowed, any comma part is refused.
        QTest::newRow("decimals of a whole number") << "1,5" << 0 << "-";
    }
    void hundredthsAsShown()
    {
        QFETCH(QString, text);
        QFETCH(int, decimals);
        QFETCH(QString, read);
        const std::optional<Hundredths> value = readHundredths(text, decimals);
        QCOMPARE(value ? hundredthsText(*value) : QString("-"), read);
    }

    void padZeroAndRepeat()
    {
        QCOMPARE(padZero(7, 4), QString("0007"));
        // A number wider than the width is left as it is.
        QCOMPARE(padZero(12345, 4), QString("12345"));
        QCOMPARE(padZero(0, 3), QString("000"));
        QCOMPARE(repeatText(3, "ab"), QString("ababab"));
        // A count of zero or below gives empty text.
        QCOMPARE(repeatText(0, "ab"), QString());
        QCOMPARE(repeatText(-2, "ab"), QString());
    }

    void alignLines()
    {
        // Mode 1 adds only the left half of the room: "ab" in width 6 has room 4 and gets 2
        // spaces, "abcd" has room 2 and gets 1; each line then ends with "\r\n".
        QCOMPARE(kalawa::alignLines("ab\r\nabcd", 1, 6), QString("  ab\r\n abcd\r\n"));
        // Mode 2 adds all the room, right-aligning; a line wider than the width stays as it is.
        QCOMPARE(kalawa::alignLines("ab\r\nabcdefgh", 2, 6), QString("    ab\r\nabcdefgh\r\n"));
        // Mode 0 returns the text unchanged, with no line end added.
        QCOMPARE(kalawa::alignLines("ab", 0, 6), QString("ab"));
    }

    void files()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("trace.txt");
        // A file that does not exist reads as empty text.
        QCOMPARE(readTextFile(name), QString());

        // Every line ends with its line end, the one that creates the file too.
        QVERIFY(!appendTextLine(name, "first"));
        QVERIFY(appendTextLine(name, "second"));
        {
            QFile trace(name);
            QVERIFY(trace.open(QIODevice::ReadOnly));
            QCOMPARE(trace.readAll(), QByteArray("first\r\nsecond\r\n"));
        }

        // Empty text writes a file that reads back as empty text.
        QVERIFY(writeTextFile(name, ""));
        QCOMPARE(readTextFile(name), QString());
        QVERIFY(writeTextFile(name, "a\nb\rc"));
        // A lone "\n" and a lone "\r" each become "\r\n", and the last line gets one too.
        QCOMPARE(readTextFile(name), QString("a\r\nb\r\nc\r\n"));
        QVERIFY(saveTextFile(name, "x"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("x\r\n"));

        // Neither writer creates missing folders; both report the failure by returning false.
        QVERIFY(!writeTextFile(dir.filePath("missing/folder/x.txt"), "x"));
        QVERIFY(!saveTextFile(dir.filePath("missing/folder/x.txt"), "x"));
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
