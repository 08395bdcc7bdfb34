/*
 * Converts between QString and Windows-1252 bytes in both directions. A character in the code page
 * becomes its one byte, and any other character becomes one '?', even one outside the BMP. Each of
 * the five bytes the code page leaves unassigned stands for the C1 control of the same value, so
 * all 256 bytes survive a round trip.
 */
#include "base/windows1252.h"

#include <QTest>

using namespace kalawa;

class TestWindows1252 : public QObject
{
    Q_OBJECT
private slots:
    void toBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << "Nota 12" << QByteArray("Nota 12");
        QTest::newRow("Latin-1 letter is one byte") << QString::fromUtf8("Caf\u00e9") << QByteArray("Caf\xe9");
        QTest::newRow("the code page's own range")
            << QString::fromUtf8("\u20ac\u2013\u0178") << QByteArray("\x80\x96\x9f");
        QTest::newRow("no byte there") << QString::fromUtf8("\u0100\u4e2d") << QByteArray("??");
        QTest::newRow("one ? for a character outside the BMP")
            << QString::fromUtf8("a\U0001F600b") << QByteArray("a?b");
        QTest::newRow("unassigned bytes stand for their C1 controls")
            << QString::fromUtf8("\u0081\u008d\u008f\u0090\u009d") << QByteArray("\x81\x8d\x8f\x90\x9d");
        // U+0080 gets '?' because byte 0x80 already stands for U+20AC here, as the round-trip test
        // below also asserts.
        QTest::newRow("C1 controls the code page replaced have no byte")
            << QString::fromUtf8("\u0080\u0095") << QByteArray("??");
    }
    void toBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toWindows1252(text), bytes);
    }

    // Whatever a file or a modem sends comes back out byte for byte.
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString text = fromWindows1252(all);
        // Each byte becomes exactly one character, none combined or dropped.
        QCOMPARE(text.size(), 256);
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0x81), QChar(0x81));
        QCOMPARE(text.at(0xE9), QChar(0xE9));
        // Converting back gives the very same 256 bytes.
        QCOMPARE(toWindows1252(text), all);
    }
};

QTEST_APPLESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
