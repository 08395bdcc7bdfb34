/*
 * Tests the serial exchange class and the sending helpers against a modem simulator that serves a
 * pseudo-terminal. Most tests build a Rig, which opens the port on the simulator's device and by
 * default runs the start sequence first, then steer the simulator with control strings (silent,
 * chunk, delay, refuse, store, reply, ussd, stin) before the call under test. Results are checked
 * two ways: by what the simulator logged (commands, sms, ussd, delete, stored) and by how each
 * wait ended, collected from the waitEnded signal by ends(). The last test opens a pseudo-terminal
 * of its own so that the line settings the port applies can be read back with termios.
 */
#include "base/helpers.h"
#include "modem/modemport.h"
#include "modem/sending.h"
#include "modem/smspdu.h"
#include "modemsimulator.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace kalawa;
using namespace kalawa::test;

namespace {

// The two terminators handed to sendAT: a match on the first ends a wait as
// ExchangeEnd::TerminatorA, a match on the second as TerminatorB.
const QByteArray kOk = "OK\r\n";
// No line end here, so ERROR ends the wait as soon as its five letters are in, even when the
// simulator's small pieces still hold back the CR LF.
const QByteArray kError = "ERROR";

// How each wait of the modem's exchanges ended, in order.
QList<ExchangeEnd> ends(const QSignalSpy &spy)
{
    QList<ExchangeEnd> list;
    // Each spy entry is the argument list of one waitEnded emission, and its first argument is the
    // ExchangeEnd.
    for (const QList<QVariant> &arguments : spy)
        list << arguments.at(0).value<ExchangeEnd>();
    return list;
}

// Repeats the unit until it reaches the length, then cuts it to the exact length. Example:
// repeated("ab", 5) grows to "ababab" (6 characters) and returns "ababa". A length of zero or less
// returns an empty string.
QString repeated(const QString &unit, int length)
{
    QString text;
    while (text.size() < length)
        text += unit;
    return text.left(length);
}

// A modem on the simulator, its port open, and by default put through the
// dispatch worker's start sequence (PDU mode, echo off).
struct Rig
{
    // The members are built before this body runs, so the simulator's device exists when open is
    // called. When open fails, the start sequence is skipped and each test stops at its check of
    // open.
    explicit Rig(bool started = true)
    {
        open = modem.open({sim.device(), "115200", "2"});
        if (open && started)
            sendStartSequence(modem);
    }
    ModemSimulator sim;
    // Declared after sim, so it is destroyed first and the port is closed before the simulator
    // goes away.
    ModemPort modem;
    bool open = false;
};

} // namespace

// The exchange and the senders against the simulator on a pseudo-terminal.
class TestModemPort : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // Set once, before any test, so every test that follows shares the same temporary data
        // directory, which is removed together with the test object.
        qputenv("KALAWA_DATA_DIR", m_data.path().toLocal8Bit());
    }

    void startSequenceGoesInOrder()
    {
        // Built without the start sequence so that the sequence runs under the spy below.
        Rig rig(false);
        QVERIFY(rig.open);
        QSignalSpy waits(&rig.modem, &ModemPort::waitEnded);
        sendStartSequence(rig.modem);
        // Every command ends at its OK, none at its timeout.
        QCOMPARE(ends(waits), QList<ExchangeEnd>(6, ExchangeEnd::TerminatorA));
        QCOMPARE(rig.sim.commands(),
            (QStringList{
                "AT+STSF=2,\"5FFFFFFF7F\"", "AT+STSF=1", "AT+CMGF=0", "AT+CNMI=0,1,0,0,0", "AT+CUSD=1", "ATE0"}));
        // ATE0 has switched the echo off.
        QCOMPARE(rig.modem.sendAT("AT\r", 2, kOk, kError), QByteArray("\r\nOK\r\n"));
    }

    void terminatorsEndTheWaitAtOnce_data()
    {
        // Each row's value is passed as it stands to the simulator's chunk command.
        QTest::addColumn<QString>("pieces"); // simulator's chunk setting
        QTest::newRow("whole answers") << "0";
        QTest::newRow("one-byte pieces") << "1 3";
        QTest::newRow("three-byte pieces") << "3 10";
    }
    void terminatorsEndTheWaitAtOnce()
    {
        QFETCH(QString, pieces);
        Rig rig;
        QVERIFY(rig.open);
        rig.sim.control(
            QStringLiteral("store {\"sender\": \"+6281234567\", \"text\": \"TRX SUKSES no 7 saldo 150.000\"}"));
        rig.sim.control(
            QStringLiteral("store {\"sender\": \"081299\", \"text\": \"%1\"}").arg(repeated("Terima kasih ", 200)));
        // Set after the two stores, so only the listing below and the ERROR answer are cut into
        // pieces.
        rig.sim.control("chunk " + pieces);

        QSignalSpy waits(&rig.modem, &ModemPort::waitEnded);
        const QByteArray listing = listMessages(rig.modem);
        // It ends at its final OK, not at its 10 s timeout.
        QCOMPARE(ends(waits), QList<ExchangeEnd>{ExchangeEnd::TerminatorA});
        QVERIFY(listing.endsWith("\r\nOK\r\n"));
        // Three entries for two stored messages: the 200-character message comes back whole in one
        // entry, and a further entry is left with an empty text.
        const QList<ReceivedSms> messages = decodeSmsList(listing);
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages[0].text, QString("TRX SUKSES no 7 saldo 150.000"));
        QCOMPARE(messages[1].text, repeated("Terima kasih ", 200));
        QCOMPARE(messages[2].text, QString());

        // ERROR, the second terminator, ends the wait as soon as it is complete:
        // with small pieces the line end may still be on its way.
        waits.clear();
        // The simulator does not know this command and answers ERROR.
        QVERIFY(rig.modem.sendAT("AT+NOSUCH\r", 5, kOk, kError).startsWith("\r\nERROR"));
        QCOMPARE(ends(waits), QList<ExchangeEnd>{ExchangeEnd::TerminatorB});
    }

    void silentModemCostsItsTimeouts()
    {
        Rig rig(false);
        QVERIFY(rig.open);
        // The simulator still records the commands it is sent, but answers none of them.
        rig.sim.control("silent on");
        QSignalSpy waits(&rig.modem, &ModemPort::waitEnded);
        for (const int seconds : {1, 2}) {
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(rig.modem.sendAT("AT\r", seconds, kOk, kError), QByteArray());
            // A silent modem costs the whole timeout: at least 1000 ms for the first call and 2000
            // ms for the second.
            QVERIFY2(timer.elapsed() >= seconds * 1000, qPrintable(QString::number(timer.elapsed())));
        }
        QCOMPARE(ends(waits), QList<ExchangeEnd>(2, ExchangeEnd::Timeout));
        // 10 s for the prompt and 20 s for the message.
        waits.clear();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!sendSms(rig.modem, "0811111", "cek saldo", "WAVECOM", rig.sim.device()));
        QVERIFY2(timer.elapsed() >= 30000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(ends(waits), QList<ExchangeEnd>(2, ExchangeEnd::Timeout));
        // Four commands: the two AT above, then sendSms's prompt command and the message it writes
        // even though no prompt came.
        QCOMPARE(rig.sim.commands().size(), 4);
    }

    // A modem given up on: the wait in hand ends at once, and nothing more
    // is written to it until the exchanges resume.
    void abortedExchangesEndAtOnceUntilResumed()
    {
        Rig rig(false);
        QVERIFY(rig.open);
        rig.sim.control("silent on");
        QSignalSpy waits(&rig.modem, &ModemPort::waitEnded);
        std::chrono::milliseconds silence{0};
        // Runs on another thread because sendAT blocks this one; after 500 ms it reads how long
        // the modem has been silent and gives up on the port.
        std::thread givingUp([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            silence = rig.modem.silence();
            rig.modem.abortExchanges();
        });
        QElapsedTimer timer;
        timer.start();
        QString error;
        rig.modem.sendAT("AT\r", 10, kOk, kError, &error);
        // The join comes before the checks, so the silence value written on the other thread is
        // visible here.
        givingUp.join();
        QVERIFY(silence >= std::chrono::milliseconds(400));
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!error.isEmpty());
        // Still aborted: sendSms fails without writing, so the simulator keeps only the first AT
        // and both waits end as Failed.
        QVERIFY(!sendSms(rig.modem, "0811111", "cek saldo", "WAVECOM", rig.sim.device()));
        QCOMPARE(ends(waits), QList<ExchangeEnd>(2, ExchangeEnd::Failed));
        QCOMPARE(rig.sim.commands(), QStringList{"AT"});

        rig.sim.control("silent off");
        rig.modem.resumeExchanges();
        // Echo is still on because this rig skipped the start sequence, hence the "AT\r" in front
        // of the OK.
        QCOMPARE(rig.modem.sendAT("AT\r", 4, kOk, kError), QByteArray("AT\r\r\nOK\r\n"));
    }

    void slowAnswerEndsItsWait()
    {
        Rig rig(false);
        QVERIFY(rig.open);
        // Every answer comes 1.5 s late, well inside the 4 s timeout below.
        rig.sim.control("delay 1.5");
        QSignalSpy waits(&rig.modem, &ModemPort::waitEnded);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(rig.modem.sendAT("AT\r", 4, kOk, kError), QByteArray("AT\r\r\nOK\r\n"));
        // 1400 rather than 1500 leaves a little slack for timer granularity.
        QVERIFY(timer.elapsed() >= 1400);
        // It ends at the late OK, not at the 4 s timeout.
        QCOMPARE(ends(waits), QList<ExchangeEnd>{ExchangeEnd::TerminatorA});
    }

    void longTextGoesInThreeParts()
    {
        Rig rig;
        QVERIFY(rig.open);
        // 300 characters, more than one message holds, so the text has to be split into
        // concatenated parts.
        const QString text = repeated("TRX.0812345.10.1234 ", 300);
        QVERIFY(sendSms(rig.modem, "0811 222 333", text, "WAVECOM", rig.sim.device()));
        const QList<QJsonObject> sent = rig.sim.log("sms");
        QCOMPARE(sent.size(), 3);
        const int reference = sent[0]["reference"].toInt();
        // Every part carries the same reference, and the value must lie between 1 and 79.
        QVERIFY(reference >= 1 && reference <= 79);
        QString joined;
        for (int i = 0; i < 3; ++i) {
            // The spaces are dropped and the leading 0 becomes +62: "0811 222 333" gives
            // "+62811222333".
            QCOMPARE(sent[i]["number"].toString(), QString("+62811222333"));
            QCOMPARE(sent[i]["udh_type"].toString(), QString("ConcatenatedMessages16bit"));
            QCOMPARE(sent[i]["reference"].toInt(), reference);
            QCOMPARE(sent[i]["total"].toInt(), 3);
            QCOMPARE(sent[i]["part"].toInt(), i + 1);
            // The length given in the send command has to equal the PDU's octets after the SMSC
            // part.
            QCOMPARE(sent[i]["announced"].toInt(), sent[i]["octets_after_smsc"].toInt());
            joined += sent[i]["text"].toString();
        }
        QCOMPARE(joined, text);
        // 12 characters in the last part leave 288 for the first two (288 + 12 = 300).
        QCOMPARE(sent[2]["text"].toString().size(), 12);
    }

    void refusalsDecideByTheLastPart()
    {
        Rig rig;
        QVERIFY(rig.open);
        // 161 characters, one more than a single message holds, so two parts go out.
        const QString twoParts = repeated("x", 161);
        // Only the first part is refused; the second goes through, and sendSms reports success.
        rig.sim.control("refuse 1 +CMS ERROR: 500");
        QVERIFY2(
            sendSms(rig.modem, "62811", twoParts, "WAVECOM", "3"), "the first part's refusal does not stop the second");
        QCOMPARE(rig.sim.log("sms").size(), 2);
        rig.sim.control("refuse 1 ERROR");
        QVERIFY(!sendSms(rig.modem, "62811", "short", "SIEMENS", "3"));
        // A refused prompt does not stop the PDU from being written.
        rig.sim.control("refuse-command 1 ERROR");
        QVERIFY(!sendSms(rig.modem, "62811", "short", "WAVECOM", "3"));
        // The last command the simulator got is the PDU, written after the refused prompt.
        QVERIFY(rig.sim.commands().last().startsWith("0031"));
        // Numbers that are not all digits never reach the modem; nor does an empty text.
        const qsizetype before = rig.sim.commands().size();
        QVERIFY(!sendSms(rig.modem, "+1 555 0100", "x", "WAVECOM", "3"));
        QVERIFY(!sendSms(rig.modem, "0812-345", "x", "WAVECOM", "3"));
        QVERIFY(!sendSms(rig.modem, "0812345", "", "WAVECOM", "3"));
        QCOMPARE(rig.sim.commands().size(), before);
    }

    void cdmaModemSendsInTextMode()
    {
        Rig rig;
        QVERIFY(rig.open);
        const QString text = repeated("Deposit 50.000 ", 158);
        QVERIFY(sendSms(rig.modem, "+62 812 555", text, "CDMAWAVECOM", rig.sim.device()));
        // The first six commands are the start sequence. In text mode the plus and the spaces are
        // dropped from the number, and 158 characters are split 157 + 1, each part ending in
        // Ctrl-Z.
        QCOMPARE(rig.sim.commands().mid(6),
            (QStringList{"AT+CMGF=1", "AT+CMGS=\"62812555\"", text.left(157) + "\x1a", "AT+CMGS=\"62812555\"",
                text.mid(157) + "\x1a"}));
        const QList<QJsonObject> sent = rig.sim.log("sms");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0]["mode"].toString(), QString("text"));
        QCOMPARE(sent[1]["text"].toString(), text.mid(157));
    }

    void controlCharactersNeverEndATextModeMessage()
    {
        Rig rig;
        QVERIFY(rig.open);
        const QString text = "Deposit 50.000\x1a"
                             "AT+CMGD=1\r\x1b"
                             "OK\r\nterima kasih";
        QVERIFY(sendSms(rig.modem, "0812555", text, "CDMAWAVECOM", rig.sim.device()));
        // The Ctrl-Z and ESC bytes are removed from the text, while CR and LF are kept; only the
        // closing Ctrl-Z ends the message.
        const QString sent = "Deposit 50.000AT+CMGD=1\rOK\r\nterima kasih";
        QCOMPARE(rig.sim.commands().mid(6), (QStringList{"AT+CMGF=1", "AT+CMGS=\"62812555\"", sent + "\x1a"}));
        const QList<QJsonObject> messages = rig.sim.log("sms");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0]["text"].toString(), sent);
    }

    void ussdAnswerIsCleaned()
    {
        Rig rig;
        QVERIFY(rig.open);
        rig.sim.control("ussd Sisa pulsa 'Rp 5.000' aktif s/d 01-01-2031");
        // The single quotes in the answer are gone, and the OK comes before the +CUSD line.
        QCOMPARE(sendUssd(rig.modem, "*888#", "3"), QString("OK+CUSD: 0,Sisa pulsa Rp 5.000 aktif s/d 01-01-2031,15"));
        QCOMPARE(rig.sim.log("ussd").first()["code"].toString(), QString("*888#"));
    }

    void ussdCodeCannotCarryCommands()
    {
        Rig rig;
        QVERIFY(rig.open);
        const QStringList before = rig.sim.commands();
        // A quote in the code, or a CR in the next call, makes sendUssd return empty without
        // writing anything to the modem.
        QCOMPARE(sendUssd(rig.modem, "*123#\";+CPWD=\"SC\",\"1234\",\"0000", rig.sim.device()), QString());
        QCOMPARE(sendUssd(rig.modem, "*123#\rAT+CMGD=1", rig.sim.device()), QString());
        QCOMPARE(rig.sim.commands(), before);
        QVERIFY(rig.sim.log("ussd").isEmpty());
        const QString trace = readTextFile(portTraceFile(rig.sim.device()));
        // Each refused code writes one " Dial Err: " line with the rule, so the trace file holds
        // two.
        QCOMPARE(trace.count(" Dial Err: " + ussdCodeRule()), 2);
    }

    void simToolkitIndicationIsAnswered()
    {
        Rig rig;
        QVERIFY(rig.open);
        rig.sim.control("stin +stin: 25");
        const QByteArray listing = listMessages(rig.modem);
        QVERIFY(listing.contains("+stin: 25"));
        // The listing carries the toolkit indication 25, so stkGetInfo asks for it with
        // AT+STGI=25.
        stkGetInfo(rig.modem, listing);
        QCOMPARE(rig.sim.commands().last(), QString("AT+STGI=25"));
        // With no indication in this listing, stkGetInfo sends nothing, and the last command is
        // still the listing's AT+CMGL=4.
        stkGetInfo(rig.modem, listMessages(rig.modem));
        QCOMPARE(rig.sim.commands().last(), QString("AT+CMGL=4"));
    }

    void creditServiceRepliesAreJoinedAndDeleted()
    {
        Rig rig;
        QVERIFY(rig.open);
        const QString reply = repeated("Transaksi berhasil, saldo Anda 1.250.000. ", 200);
        // The reply comes back in parts, delivered in reverse order 0.2 s after the order is sent.
        rig.sim.control(QStringLiteral(
            "reply {\"sender\": \"+6281100000\", \"text\": \"%1\", \"order\": \"reverse\", \"delay\": 0.2}")
                            .arg(reply));
        QVERIFY(sendSms(rig.modem, "0811", "TRX.0812.10.1234", "WAVECOM", "3"));
        // Waits until the simulator has stored the reply, so the listing finds it.
        QVERIFY(rig.sim.waitForLog("stored", 1));
        const QList<ReceivedSms> messages = decodeSmsList(listMessages(rig.modem));
        QCOMPARE(messages.size(), 2);
        // The sender comes back in its national form: "+6281100000" gives "081100000".
        QCOMPARE(messages[0].sender, QString("081100000"));
        QCOMPARE(messages[0].text, reply);
        QCOMPARE(messages[1].text, QString());
        for (const ReceivedSms &message : messages)
            deleteMessage(rig.modem, message.index);
        QCOMPARE(rig.sim.log("delete").size(), 2);
        QVERIFY(decodeSmsList(listMessages(rig.modem)).isEmpty());
    }

    void portOpensByNameAndReportsFailures()
    {
        ModemSimulator sim;
        ModemPort modem;
        QString error;
        QVERIFY(!modem.open({"/dev/kalawa-no-such-port", "115200", "2"}, &error));
        QVERIFY(!error.isEmpty());
        // A name that is no device path fails too, and error is filled in.
        QVERIFY(!modem.open({"abc", "115200", "2"}, &error));
        // Handshake "0" on a fresh port.
        QVERIFY(modem.open({sim.device(), "115200", "0"}, &error));
        // The same device again keeps the port open and only takes the new settings.
        QVERIFY(modem.open({sim.device(), "57600", "1"}, &error));
        QCOMPARE(modem.sendAT("AT\r", 2, kOk, kError), QByteArray("AT\r\r\nOK\r\n"));
        // Another device closes the first port and opens the new one; a link to a device will do.
        QTemporaryDir dir;
        ModemSimulator linked({"--link", dir.filePath("modem")});
        QCOMPARE(linked.device(), dir.filePath("modem"));
        QVERIFY(modem.open({linked.device(), "115200", "2"}, &error));
        QCOMPARE(modem.sendAT("AT\r", 2, kOk, kError), QByteArray("AT\r\r\nOK\r\n"));
        QCOMPARE(linked.commands(), QStringList{"AT"});
        QCOMPARE(sim.commands(), QStringList{"AT"});

        QSignalSpy commands(&modem, &ModemPort::commandSent);
        QSignalSpy received(&modem, &ModemPort::received);
        modem.sendAT("AT\r", 2, kOk, kError);
        QCOMPARE(commands.first().first().toString(), QString("AT\r"));
        // Polled, because the received signal may arrive after sendAT has returned.
        QTRY_COMPARE(received.last().first().toString(), QString("AT\r\r\nOK\r\n"));

        // A port that went away fails at once, and sendSms says so in the trace file.
        modem.close();
        QSignalSpy waits(&modem, &ModemPort::waitEnded);
        QCOMPARE(modem.sendAT("AT\r", 5, kOk, kError, &error), QByteArray());
        QVERIFY(!error.isEmpty());
        QVERIFY(!sendSms(modem, "0811", "x", "WAVECOM", sim.device()));
        // Both end at the failed write, neither waits for a timeout; sendSms stops at its first command.
        QCOMPARE(ends(waits), QList<ExchangeEnd>(2, ExchangeEnd::Failed));
        const QString trace = readTextFile(portTraceFile(sim.device()));
        QVERIFY2(trace.contains(" Kirim Err: "), qPrintable(trace));
        // The trace file's name is derived from the device path and begins with "debug_dev_".
        QVERIFY(QFileInfo(portTraceFile(sim.device())).fileName().startsWith("debug_dev_"));
    }

    void portSettingsReachTheDevice()
    {
        // A pseudo-terminal of our own, so that its line settings can be read back.
        int master = -1;
        int slave = -1;
        // openpty writes the slave's path here, and the port opens it by that name.
        char name[128] = {};
        QCOMPARE(openpty(&master, &slave, name, nullptr, nullptr), 0);
        struct Step
        {
            const char *baudrate;
            const char *handshake;
            speed_t speed;
            bool hardware;
        };
        const Step steps[] = {
            {"115200", "0", B115200, true}, // a fresh port keeps its own: hardware handshake
            {"115200 ", "1", B9600, false},
            {"115200", "0", B115200, false}, // 0 keeps the choice of the run before
            {"57600", "2", B9600, true},
            {"115200", "7", B115200, false},
        };
        ModemPort modem;
        for (const Step &step : steps) {
            QVERIFY(modem.open({QString::fromLocal8Bit(name), step.baudrate, step.handshake}));
            termios settings{};
            QCOMPARE(tcgetattr(slave, &settings), 0);
            QCOMPARE(cfgetospeed(&settings), step.speed);
            // Handshake "2" sets hardware flow control; "1" and "7" clear it, and "0" keeps
            // whatever the step before left.
            QCOMPARE(bool(settings.c_cflag & CRTSCTS), step.hardware);
            // Every step ends with eight data bits, no parity and one stop bit.
            QCOMPARE(settings.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
        }
        // The port is closed before both ends of the pseudo-terminal.
        modem.close();
        ::close(slave);
        ::close(master);
    }

private:
    QTemporaryDir m_data;
};

// A core application without widgets, which gives the signal spies and QTRY checks the event loop
// they need.
QTEST_GUILESS_MAIN(TestModemPort)
#include "tst_modemport.moc"
