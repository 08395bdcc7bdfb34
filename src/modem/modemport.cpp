/*
 * Maps the modem group's text fields to a device, speed and handshake, and drives one serial port
 * from a thread of its own. Calls from other threads reach the port through queued invocations:
 * open and close block until the port's thread has done the work, while sendAT only queues the
 * write and then waits on the shared exchange state, which readArrived fills and writeInThread can
 * end early. The cached flow control and DTR survive between opens, so a "0" handshake reuses the
 * last choice.
 */
#include "modemport.h"

#include <QMetaObject>

namespace kalawa {

QString portDevice(const QString &port)
{
    if (port.startsWith(u'/'))
        return port;
    // The digit check is needed because toLongLong alone would accept a sign, and ok is still
    // needed for a digit string too long for qint64. Example: "3" gives COM3 or /dev/ttyS2, while
    // "0", "COM1" and "" give empty.
    bool digits = !port.isEmpty();
    for (const QChar c : port)
        digits = digits && c >= u'0' && c <= u'9';
    bool ok = false;
    const qint64 number = port.toLongLong(&ok);
    if (!digits || !ok || number < 1)
        return QString();
#ifdef Q_OS_WIN
    return QStringLiteral("COM") + QString::number(number);
#else
    return QStringLiteral("/dev/ttyS") + QString::number(number - 1);
#endif
}

qint32 portSpeed(const QString &baudrate)
{
    return baudrate == QLatin1String("115200") ? 115200 : 9600;
}

Handshake portHandshake(const QString &handshake)
{
    if (handshake == QLatin1String("2"))
        return Handshake::Hardware;
    if (handshake == QLatin1String("0"))
        return Handshake::Keep;
    return Handshake::None;
}

// m_serial gets no parent so it can move to the port's thread; the lambdas take m_serial as
// context and therefore run in that thread.
ModemPort::ModemPort(QObject *parent)
    : QObject(parent)
    , m_serial(new QSerialPort)
{
    m_thread.setObjectName(QStringLiteral("modem port"));
    m_serial->moveToThread(&m_thread);
    connect(m_serial, &QSerialPort::readyRead, m_serial, [this] { readArrived(); });
    connect(m_serial, &QSerialPort::errorOccurred, m_serial, [this](QSerialPort::SerialPortError e) { onError(e); });
    // The port is closed and freed in its own thread as that thread ends.
    connect(&m_thread, &QThread::finished, m_serial, &QObject::deleteLater);
    m_thread.start();
}

// Waiting keeps this object's members, which the port thread's handlers use, alive until the port
// has been closed and freed there.
ModemPort::~ModemPort()
{
    m_thread.quit();
    m_thread.wait();
}

bool ModemPort::open(const PortSettings &settings, QString *error)
{
    bool opened = false;
    QString reason;
    // The blocking invocation is what lets the lambda capture locals by reference; it must not be
    // made from the port's own thread, where it would never return.
    QMetaObject::invokeMethod(
        m_serial, [&] { opened = openInThread(settings, &reason); }, Qt::BlockingQueuedConnection);
    if (error)
        *error = reason;
    return opened;
}

void ModemPort::close()
{
    QMetaObject::invokeMethod(
        m_serial,
        [this] {
            m_serial->close();
            m_open = false;
        },
        Qt::BlockingQueuedConnection);
}

QByteArray ModemPort::sendAT(const QByteArray &command, int timeoutSeconds, const QByteArray &terminatorA,
    const QByteArray &terminatorB, QString *error)
{
    // When the state refuses a new exchange, wait is called with the current time as deadline to
    // take its outcome and reason, and the call reports Failed.
    if (!m_state.begin(terminatorA, terminatorB)) {
        m_state.wait(ExchangeState::Clock::now(), error);
        emit waitEnded(ExchangeEnd::Failed);
        return QByteArray();
    }
    emit commandSent(QString::fromLatin1(command));
    // The deadline is fixed before the write is queued, so the timeout counts from the call; begin
    // comes before the write so no early reply byte is missed.
    const auto deadline = ExchangeState::Clock::now() + std::chrono::seconds(timeoutSeconds);
    QMetaObject::invokeMethod(
        m_serial, [this, command] { writeInThread(command); }, Qt::QueuedConnection);
    ExchangeEnd end = ExchangeEnd::Timeout;
    const QByteArray reply = m_state.wait(deadline, error, &end);
    emit received(QString::fromLatin1(reply));
    emit waitEnded(end);
    return reply;
}

bool ModemPort::openInThread(const PortSettings &settings, QString *error)
{
    const QString device = portDevice(settings.port);
    if (device.isEmpty()) {
        *error = QStringLiteral("no serial port is named \"%1\"").arg(settings.port);
        return false;
    }
    const Handshake handshake = portHandshake(settings.handshake);
    // A port open on the same device stays open, and the line settings below apply to it at once;
    // otherwise they take effect with the open.
    if (m_serial->isOpen() && m_device != device)
        m_serial->close();
    m_serial->setBaudRate(portSpeed(settings.baudrate));
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setStopBits(QSerialPort::OneStop);
    if (!m_serial->isOpen()) {
        m_device = device;
        m_serial->setPortName(device);
        if (!m_serial->open(QIODevice::ReadWrite)) {
            *error = m_serial->errorString();
            m_serial->clearError();
            m_open = false;
            return false;
        }
    }
    // The handshake comes after the open because DTR and RTS can only be set on an open port.
    applyHandshake(handshake);
    m_open = true;
    return true;
}

void ModemPort::applyHandshake(Handshake handshake)
{
    if (handshake == Handshake::Hardware) {
        m_flow = QSerialPort::HardwareControl;
        m_dtr = false;
    } else if (handshake == Handshake::None) {
        m_flow = QSerialPort::NoFlowControl;
        m_dtr = false;
    }
    m_serial->setFlowControl(m_flow);
    // Modem lines cannot be set on every device (a pseudo-terminal has none):
    // that is no reason to refuse the port.
    m_serial->setDataTerminalReady(m_dtr);
    if (m_flow == QSerialPort::NoFlowControl)
        m_serial->setRequestToSend(false);
    // Leaves no error on the port from a modem line the device lacks.
    m_serial->clearError();
}

void ModemPort::writeInThread(const QByteArray &command)
{
    if (!m_serial->isOpen()) {
        m_state.fail(QStringLiteral("the modem port is not open"));
        return;
    }
    // A partial write counts as a failure and ends the waiting sendAT at once; flush pushes the
    // bytes out without waiting for the event loop.
    if (m_serial->write(command) != command.size()) {
        m_state.fail(m_serial->errorString());
        return;
    }
    m_serial->flush();
}

void ModemPort::readArrived()
{
    const QByteArray bytes = m_serial->readAll();
    if (!bytes.isEmpty())
        emit received(QString::fromLatin1(m_state.append(bytes)));
}

void ModemPort::onError(QSerialPort::SerialPortError error)
{
    // The device went away (a USB modem unplugged): closing stops a flood of
    // read errors, and the next exchange reports it at once.
    if (error == QSerialPort::ResourceError) {
        m_serial->close();
        m_open = false;
    }
}

} // namespace kalawa
