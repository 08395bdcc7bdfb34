#include "modem/commandlog.h"

#include <QtTest>

using namespace kalawa;

class TestCommandLog : public QObject
{
    Q_OBJECT
private slots:
    void oneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain text unchanged") << "Trx sukses, saldo Rp 5.000"
                                              << "Trx sukses, saldo Rp 5.000";
        QTest::newRow("reply with CR LF") << "\r\nOK\r\n"
                                          << "\\r\\nOK\\r\\n";
        QTest::newRow("address over two lines, tab") << "Jl. A 1\nRT 2\tRW 3"
                                                     << "Jl. A 1\\nRT 2\\tRW 3";
        // Unescaped, the line break would start what reads as a separate log entry with its own
        // time and KIRIM.
        QTest::newRow("forged log line") << "ok\n12:00:00 KIRIM 0811 X OK"
                                         << "ok\\n12:00:00 KIRIM 0811 X OK";
        // ESC, DEL and SUB each show as \x followed by two lowercase hex digits.
        QTest::newRow("other controls and DEL") << QString::fromUtf8("a\x1b[2Jb\x7f\x1a") << "a\\x1b[2Jb\\x7f\\x1a";
        QTest::newRow("C1 control and Unicode separators")
            << QString::fromUtf16(u"x\u0085y\u2028z\u2029") << "x\\x85y\\u2028z\\u2029";
        // The doubled backslash keeps the text's own backslash-n apart from an escaped line break.
        QTest::newRow("a backslash cannot fake an escape") << "a\\nb"
                                                           << "a\\\\nb";
        QTest::newRow("letters beyond ASCII kept")
            << QString::fromUtf16(u"Rp 5.000 \u00e9\u20ac") << QString::fromUtf16(u"Rp 5.000 \u00e9\u20ac");
        QTest::newRow("NUL") << QString(QChar(0)) << "\\x00";
    }
    void oneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(kalawa::oneLine(text), line);
    }
};

QTEST_GUILESS_MAIN(TestCommandLog)
#include "tst_commandlog.moc"
