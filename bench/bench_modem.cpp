// Two figures of the modem path:
//  1. how long sendAT takes from the arrival of the terminator to its return
//     (the modem is a thread on the other side of a pseudo-terminal that
//     notes the time just before it writes the byte completing the terminator);
//  2. how far past its timeout sendAT returns when the modem stays silent;
//  3. how many listings of 20 messages per second decodeSmsList handles.
// Usage: bench_modem [exchanges] [seconds of decoding]

#include "modem/gsmalphabet.h"
#include "modem/modemport.h"
#include "modem/smspdu.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <pty.h>
#include <sys/select.h>
#include <thread>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

// Answers every command line with OK, cut into two writes so that the
// terminator is completed only by the second one; notes when that happens.
class EchoModem
{
public:
    explicit EchoModem(int master)
        : m_master(master)
        , m_thread([this] { run(); })
    {
    }
    ~EchoModem()
    {
        m_stop = true;
        m_thread.join();
    }
    Clock::time_point lastAnswer() const { return Clock::time_point(Clock::duration(m_lastAnswer.load())); }

private:
    void run()
    {
        char buffer[256];
        while (!m_stop) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(m_master, &readable);
            timeval pause{0, 100000};
            if (select(m_master + 1, &readable, nullptr, nullptr, &pause) <= 0)
                continue;
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0 || !std::memchr(buffer, '\r', size_t(n)))
                continue;
            [[maybe_unused]] ssize_t w = write(m_master, "\r\nOK\r", 5);
            m_lastAnswer = Clock::now().time_since_epoch().count();
            w = write(m_master, "\n", 1);
        }
    }

    int m_master;
    std::atomic_bool m_stop{false};
    std::atomic<Clock::rep> m_lastAnswer{0};
    std::thread m_thread;
};

QByteArray hex(int value)
{
    return QByteArray::number(value, 16).rightJustified(2, '0').toUpper();
}

// An SMS-DELIVER as a modem lists it: no SMSC, an international sender.
QByteArray deliverPdu(const QString &text, bool ucs2, const QByteArray &header = {})
{
    QByteArray pdu = "00" + QByteArray(header.isEmpty() ? "04" : "44") + "0B91261801234567F9" + "00";
    pdu += ucs2 ? "08" : "00";
    pdu += "42506070809000";
    if (ucs2) {
        QByteArray data;
        for (const QChar c : text)
            data += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
        return pdu + hex(int(data.size() / 2)) + data;
    }
    QList<quint8> septets;
    // The 8-bit-reference header (6 octets) and its fill bit take 7 septets.
    if (!header.isEmpty())
        septets = kalawa::gsm::unpackSeptets(QByteArray::fromHex(header) + '\0', 7);
    septets += kalawa::gsm::septetsOf(text);
    return pdu + hex(int(septets.size())) + kalawa::gsm::packSeptets(septets).toHex().toUpper();
}

QByteArray twentyMessages()
{
    QList<QByteArray> pdus;
    for (int i = 0; i < 16; ++i)
        pdus += deliverPdu(
            QStringLiteral("TRX SUKSES %1 ke 081234567 Rp 10.000 saldo Rp 1.250.000 ref #A%1").arg(i), false);
    pdus += deliverPdu(QStringLiteral("Saldo Anda tinggal Rp 5.000, segera isi ulang"), true);
    pdus += deliverPdu(QStringLiteral("Transaksi berhasil diproses oleh server"), true);
    pdus += deliverPdu(QString(153, u'x'), false, "050003070201");
    pdus += deliverPdu(QString(40, u'y'), false, "050003070202");
    QByteArray listing;
    for (int i = 0; i < pdus.size(); ++i)
        listing += "\r\n+CMGL: " + QByteArray::number(i + 1) + ",1,," + QByteArray::number(pdus[i].size() / 2 - 1)
            + "\r\n" + pdus[i];
    return listing + "\r\n\r\nOK\r\n";
}

// A pseudo-terminal whose slave side the port has opened; the master side is
// the modem's. Both descriptors close with it.
struct PortOnPty
{
    PortOnPty()
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return;
        }
        open = port.open({QString::fromLocal8Bit(name), QStringLiteral("115200"), QStringLiteral("1")});
        if (!open)
            std::fprintf(stderr, "cannot open %s\n", name);
    }
    ~PortOnPty()
    {
        port.close();
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    int slave = -1;
    kalawa::ModemPort port;
    bool open = false;
};

void benchExchange(int exchanges)
{
    PortOnPty pty;
    if (!pty.open)
        return;
    kalawa::ModemPort &port = pty.port;
    EchoModem modem(pty.master);
    QList<double> micros;
    for (int i = 0; i < exchanges; ++i) {
        const QByteArray reply = port.sendAT("AT\r", 5, "OK\r\n", "ERROR");
        const Clock::time_point returned = Clock::now();
        if (!reply.endsWith("OK\r\n")) {
            std::fprintf(stderr, "unexpected reply\n");
            return;
        }
        micros += std::chrono::duration<double, std::micro>(returned - modem.lastAnswer()).count();
    }
    std::sort(micros.begin(), micros.end());
    std::printf("sendAT, terminator arrival to return: median %.0f us, 99th percentile %.0f us, max %.0f us "
                "over %d exchanges\n",
        micros.at(micros.size() / 2), micros.at(micros.size() * 99 / 100), micros.last(), exchanges);
}

void benchSilentTimeout(int waits)
{
    PortOnPty pty;
    if (!pty.open)
        return;
    QList<double> overshoot;
    for (int i = 0; i < waits; ++i) {
        const Clock::time_point start = Clock::now();
        pty.port.sendAT("AT\r", 1, "OK\r\n", "ERROR");
        overshoot += std::chrono::duration<double, std::milli>(Clock::now() - start - std::chrono::seconds(1)).count();
    }
    std::sort(overshoot.begin(), overshoot.end());
    std::printf("sendAT, silent modem, 1 s timeout: returns %.1f ms late (median), %.1f ms at most over %d waits\n",
        overshoot.at(overshoot.size() / 2), overshoot.last(), waits);
}

void benchDecoding(int seconds)
{
    const QByteArray listing = twentyMessages();
    if (kalawa::decodeSmsList(listing).size() != 20) {
        std::fprintf(stderr, "the listing does not decode to 20 entries\n");
        return;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 runs = 0;
    while (timer.elapsed() < seconds * 1000) {
        for (int i = 0; i < 100; ++i)
            runs += kalawa::decodeSmsList(listing).size() / 20;
    }
    std::printf("decodeSmsList: %.0f listings of 20 messages per second (%lld bytes each)\n",
        double(runs) * 1000.0 / double(timer.elapsed()), static_cast<long long>(listing.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int exchanges = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    benchExchange(exchanges);
    benchSilentTimeout(3);
    benchDecoding(seconds);
    return 0;
}
