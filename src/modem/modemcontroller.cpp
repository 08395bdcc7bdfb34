#include "modemcontroller.h"

#include "modem/commandlog.h"
#include "modem/modemsettingsgroup.h"
#include "widgets/messages.h"

namespace kalawa {

ModemController::ModemController(ModemSettingsGroup *group, std::function<ConnectionSettings()> database,
    const QString &workstationId, QObject *parent)
    : QObject(parent)
    , m_group(group)
    , m_database(std::move(database))
    , m_workstationId(workstationId)
{
    connect(group, &ModemSettingsGroup::runRequested, this, &ModemController::run);
    connect(group, &ModemSettingsGroup::disableRequested, this, &ModemController::disable);
    connect(
        group, &ModemSettingsGroup::dialRequested, this, [this](const QString &code) { m_control.requestDial(code); });
    connect(group, &ModemSettingsGroup::smsRequested, this, [this] { m_control.requestSms(); });
    connect(group, &ModemSettingsGroup::workerFieldsChanged, this, &ModemController::copyFields);
    connect(&m_port, &ModemPort::commandSent, this, [this](const QString &command) {
        // A message body (text or PDU) carries the transaction PIN: only AT commands are shown.
        emit commandText(oneLine(
            command.startsWith(QLatin1String("AT"), Qt::CaseInsensitive) ? command : QStringLiteral("(isi SMS)")));
    });
    // The modem's answers carry CR LF: shown escaped, the status bar stays one line high.
    connect(&m_port, &ModemPort::received, this, [this](const QString &buffer) { emit modemText(oneLine(buffer)); });
    copyFields();
}

ModemController::~ModemController()
{
    // The worker uses the port: it ends before the port goes, its reply wait cut short.
    m_control.requestAbort();
    m_worker.reset();
}

bool ModemController::workerRunning() const
{
    return m_worker && m_worker->isRunning();
}

void ModemController::run()
{
    if (workerRunning())
        return;
    const PortSettings settings = m_group->portSettings();
    QString error;
    if (!m_port.open(settings, &error)) {
        Messages::error(m_group, QStringLiteral("Error Access com ") + settings.port);
        return;
    }
    copyFields();
    m_worker.reset(); // the one that ended before
    m_control.clearStop();
    m_worker = std::make_unique<TMyThread>(m_port, m_control, m_database(), m_workstationId);
    m_worker->setTiming(m_timing);
    connect(m_worker.get(), &QThread::finished, this, &ModemController::onWorkerFinished);
    connect(m_worker.get(), &TMyThread::databaseUnreachable, this,
        [this](const QString &text) { emit modemText(QStringLiteral("Database tidak terhubung: ") + oneLine(text)); });
    connect(m_worker.get(), &TMyThread::databaseReachable, this,
        [this] { emit modemText(QStringLiteral("Database terhubung kembali")); });
    m_worker->start();
    m_group->setWorkerButtons(false, true);
}

void ModemController::disable()
{
    m_control.requestStop();
    if (workerRunning()) {
        m_group->setWorkerButtons(false, false);
        return;
    }
    m_group->setWorkerButtons(true, false);
}

void ModemController::onWorkerFinished()
{
    m_group->setWorkerButtons(true, false);
}

void ModemController::copyFields()
{
    m_control.setFields({m_group->modemType(), m_group->portSettings().port, m_group->smsText()});
}

} // namespace kalawa
