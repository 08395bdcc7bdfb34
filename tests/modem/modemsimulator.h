#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kalawa {
struct ConnectionSettings;
}

namespace kalawa::test {

// The project's GSM modem simulator (tools/gsm_modem_sim.py) on a
// pseudo-terminal, for one test: started by the constructor, ended with it.
class ModemSimulator
{
public:
    explicit ModemSimulator(const QStringList &arguments = {});
    ~ModemSimulator();
    ModemSimulator(const ModemSimulator &) = delete;
    ModemSimulator &operator=(const ModemSimulator &) = delete;

    // The device path; empty when the simulator did not start.
    QString device() const { return m_device; }
    // One control line (see the simulator's help), applied before any later command.
    void control(const QString &line);
    // The log entries of one kind ("rx", "tx", "sms", "ussd", "stgi", ...), or all.
    QList<QJsonObject> log(const QString &kind = QString()) const;
    // The "data" of every command received, in order.
    QStringList commands() const;
    // Waits until the log holds at least count entries of the kind.
    bool waitForLog(const QString &kind, int count, int timeoutMs = 10000) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_device;
};

// One cycle of the workstation's dispatch worker on the simulator, started as
// "RUN MODEM" starts it; every message sent is answered with replyText from
// +6281100000. True when the cycle ended well.
bool runDispatchCycle(
    ModemSimulator &sim, const ConnectionSettings &database, const QString &workstation, const QString &replyText);

} // namespace kalawa::test
