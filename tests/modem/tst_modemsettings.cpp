/*
 * Tests the free functions that turn stored modem texts into port settings, and the database load
 * and save of the modem configuration. Table-driven rows check portDevice: a whole positive number
 * N maps to serial device N-1, an absolute path passes unchanged, and anything else gives an empty
 * device. Speed and handshake texts fall back to defaults unless they match exactly, modem type
 * checks are case-sensitive, and trace file names replace slashes and blanks. Each database case
 * uses a fresh TestDatabase and checks that texts round-trip unchanged, that a missing row loads
 * defaults, and that a failed write throws DbError.
 */
#include "db/dberror.h"
#include "modem/modemport.h"
#include "modem/modemsettings.h"
#include "modem/sending.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

// The stored modem configuration and how its texts become port settings.
class TestModemSettings : public QObject
{
    Q_OBJECT
private slots:
    void portTextNamesADevice_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        // Port numbers are one-based with no upper list: "1" gives ttyS0, "12" gives ttyS11 and
        // "100" gives ttyS99.
        QTest::newRow("1 is the first serial port") << "1"
                                                    << "/dev/ttyS0";
        QTest::newRow("12, beyond the list") << "12"
                                             << "/dev/ttyS11";
        QTest::newRow("100") << "100"
                             << "/dev/ttyS99";
        QTest::newRow("USB adapter") << "/dev/ttyUSB0"
                                     << "/dev/ttyUSB0";
        QTest::newRow("stable name") << "/dev/serial/by-id/usb-Wavecom_Fastrack-if00"
                                     << "/dev/serial/by-id/usb-Wavecom_Fastrack-if00";
        QTest::newRow("pseudo-terminal") << "/dev/pts/7"
                                         << "/dev/pts/7";
        // Zero, a leading blank, a typed-out COM name and a relative path all give an empty
        // device, so the number must be the whole text.
        QTest::newRow("0") << "0"
                           << "";
        QTest::newRow("blank around the number") << " 3"
                                                 << "";
        QTest::newRow("COM3 typed out") << "COM3"
                                        << "";
        QTest::newRow("relative path") << "ttyUSB0"
                                       << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void portTextNamesADevice()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        QCOMPARE(portDevice(port), device);
    }

    void speedAndHandshakeTexts()
    {
        // Only the exact text "115200" selects that speed; a trailing blank, another real rate
        // such as 57600, or an empty text all fall back to 9600.
        QCOMPARE(portSpeed("115200"), 115200);
        for (const char *other : {"9600", "57600", "115200 ", "", "fast"})
            QCOMPARE(portSpeed(other), 9600);
        // Handshake "2" means hardware and "0" keeps the port's current mode; every other text,
        // even " 2", means none.
        QCOMPARE(portHandshake("2"), Handshake::Hardware);
        QCOMPARE(portHandshake("0"), Handshake::Keep);
        for (const char *other : {"1", " 2", "3", ""})
            QCOMPARE(portHandshake(other), Handshake::None);
    }

    void modemTypesAreComparedExactly()
    {
        QVERIFY(sendsInTextMode("CDMAWAVECOM"));
        QVERIFY(!sendsInTextMode("cdmawavecom"));
        QVERIFY(listsRepliesWhileWaiting("WAVECOM") && listsRepliesWhileWaiting("SIEMENS"));
        QVERIFY(!listsRepliesWhileWaiting("CDMAWAVECOM") && !listsRepliesWhileWaiting("Wavecom"));
    }

    void traceFileNameIsSafe()
    {
        // The port text becomes part of the name with each slash and blank turned into an
        // underscore, so "/dev/ttyUSB0" gives debug_dev_ttyUSB0.txt.
        QCOMPARE(QFileInfo(portTraceFile("3")).fileName(), QString("debug3.txt"));
        QCOMPARE(QFileInfo(portTraceFile("/dev/ttyUSB0")).fileName(), QString("debug_dev_ttyUSB0.txt"));
        QCOMPARE(QFileInfo(portTraceFile("../x y")).fileName(), QString("debug.._x_y.txt"));
    }

    void configIsStoredAsTyped()
    {
        TestDatabase db;
        db.connection().exec("UPDATE setting SET dial=\"*123#\"");
        QCOMPARE(loadDialCode(db.connection()), QString("*123#"));

        // Blanks and a double quote inside the texts must survive the round trip, so the save must
        // not trim them and the quote must not break the statement.
        const ModemConfig typed{" 3 ", "115200 ", "2", "SIEMENS \"X\""};
        saveModemConfig(db.connection(), typed, "0A1B2C3D");
        QCOMPARE(loadModemConfig(db.connection()), typed);
        QCOMPARE(db.connection().select("SELECT pcmodem FROM setting").firstText(), QString("0A1B2C3D"));

        // With no setting row, loading gives a default-constructed config and an empty dial code
        // instead of failing.
        db.connection().exec("DELETE FROM setting");
        QCOMPARE(loadModemConfig(db.connection()), ModemConfig{});
        QCOMPARE(loadDialCode(db.connection()), QString());
    }

    void failingSaveThrows()
    {
        TestDatabase db;
        db.connection().exec("DROP TABLE setting");
        QVERIFY_THROWS_EXCEPTION(DbError, saveModemConfig(db.connection(), {"1", "9600", "1", "WAVECOM"}, "0A1B2C3D"));
    }
};

QTEST_GUILESS_MAIN(TestModemSettings)
#include "tst_modemsettings.moc"
