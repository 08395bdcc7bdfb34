#pragma once

#include "exchange.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QThread>

#include <atomic>

namespace kalawa {

// The port as the modem group of the Setting tab describes it.
struct PortSettings
{
    QString port; // cport2: a number as on the old workstations, or a device path
    QString baudrate; // cbaud2
    QString handshake; // chands2
};

// The device behind the text of cport2. A number N (decimal digits, N >= 1)
// means the old "COM" + N: /dev/ttyS{N-1} on Linux (COM1 is ttyS0), COMN on
// Windows. A text that starts with "/" is a device path used as it stands:
// /dev/ttyUSB0, /dev/serial/by-id/..., a pseudo-terminal. Anything else names
// no device (empty).
QString portDevice(const QString &port);

// 115200 when the text is exactly "115200", otherwise 9600.
qint32 portSpeed(const QString &baudrate);

// chands2: "2" hardware handshake, "0" keep what the port has, anything else none.
enum class Handshake { Hardware, None, Keep };
Handshake portHandshake(const QString &handshake);

// The modem's serial port and the AT exchange over it. The port lives in a
// thread of its own that reads whatever arrives (readArrived) into the
// exchange state, so no other thread ever waits on the modem but the one
// that calls sendAT: the dispatch worker. open() and sendAT() may be called
// from any other thread.
class ModemPort : public QObject
{
    Q_OBJECT
public:
    explicit ModemPort(QObject *parent = nullptr);
    ~ModemPort() override;
    ModemPort(const ModemPort &) = delete;
    ModemPort &operator=(const ModemPort &) = delete;

    // 8 data bits, no parity, one stop bit, speed and handshake from the
    // settings. A port already open on the same device stays open and takes
    // the new speed and handshake; another device closes it first. False with
    // the reason in error when the device cannot be opened.
    bool open(const PortSettings &settings, QString *error = nullptr);
    bool isOpen() const { return m_open; }
    // Closes the port; the program's end does it too.
    void close();

    // Writes the command as it stands (it carries its own CR) and waits until
    // either terminator has arrived or timeoutSeconds have passed; returns all
    // that arrived since the command was written. A port that is closed or
    // fails to write ends the wait at once (error tells why); a modem that
    // stays silent costs the whole timeout. How the wait ended is reported
    // by waitEnded before the call returns.
    QByteArray sendAT(const QByteArray &command, int timeoutSeconds, const QByteArray &terminatorA,
        const QByteArray &terminatorB, QString *error = nullptr);

    // A modem that stopped answering: the exchange in progress and every
    // later one fail at once, nothing more is written, until resumeExchanges.
    void abortExchanges() { m_state.abort(); }
    void resumeExchanges() { m_state.resume(); }
    // How long the exchange in progress has waited without a byte from the modem.
    std::chrono::milliseconds silence() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_state.silence());
    }

signals:
    // For the status bar: the command being sent and the reply buffer.
    void commandSent(const QString &command);
    void received(const QString &buffer);
    // In the caller's thread of sendAT, as its wait ends: at a terminator,
    // at once on a port failure, or at the timeout.
    void waitEnded(kalawa::ExchangeEnd end);

private:
    // Everything below runs in the port's thread.
    bool openInThread(const PortSettings &settings, QString *error);
    void applyHandshake(Handshake handshake);
    void writeInThread(const QByteArray &command);
    void readArrived();
    void onError(QSerialPort::SerialPortError error);

    QThread m_thread;
    QSerialPort *m_serial;
    QString m_device;
    ExchangeState m_state;
    std::atomic_bool m_open{false};
    // What a fresh port does before any handshake was chosen: output waits
    // for CTS, RTS handshake, DTR held on. "0" keeps the last choice.
    QSerialPort::FlowControl m_flow = QSerialPort::HardwareControl;
    bool m_dtr = true;
};

} // namespace kalawa
