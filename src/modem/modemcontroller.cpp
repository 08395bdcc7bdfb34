#include "modemcontroller.h"

#include "modem/commandlog.h"
#include "modem/modemsettingsgroup.h"
#include "widgets/messages.h"

namespace kalawa {

namespace {

// Every answer of a working modem starts within this; the network's own
// delays (a USSD answer, a message's acknowledgement) come after a first "OK".
constexpr std::chrono::seconds kSilenceBeforeGivingUp{3};

} // namespace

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
    connect(&m_port, &ModemPort::received, this, [this](const QString &buffer) { showModemText(oneLine(buffer)); });
    m_silenceWatch.setInterval(250);
    connect(&m_silenceWatch, &QTimer::timeout, this, &ModemController::giveUpOnSilentModem);
    copyFields();
}

ModemController::~ModemController()
{
    // The worker uses the port: it ends before the port goes, its reply wait
    // cut short and whatever the modem still owes it not waited for.
    m_control.requestAbort();
    m_port.abortExchanges();
    m_worker.reset();
}

void ModemController::giveUpOnSilentModem()
{
    if (m_port.silence() < kSilenceBeforeGivingUp)
        return;
    m_silenceWatch.stop();
    m_control.requestAbort();
    m_port.abortExchanges();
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
    m_port.resumeExchanges();
    m_worker = std::make_unique<DispatchWorker>(m_port, m_control, m_database(), m_workstationId);
    m_worker->setTiming(m_timing);
    connect(m_worker.get(), &QThread::finished, this, &ModemController::onWorkerFinished);
    connect(m_worker.get(), &DispatchWorker::databaseUnreachable, this, [this](const QString &text) {
        m_databaseNote = QStringLiteral("Database tidak terhubung: ") + oneLine(text);
        showModemText(QString());
    });
    connect(m_worker.get(), &DispatchWorker::databaseReachable, this, [this] {
        m_databaseNote.clear();
        showModemText(QStringLiteral("Database terhubung kembali"));
    });
    connect(m_worker.get(), &DispatchWorker::chipBalanceRead, this, &ModemController::chipBalanceText);
    connect(m_worker.get(), &DispatchWorker::waitingForReply, this, [this](int secondsLeft) {
        m_replySecondsLeft = secondsLeft;
        if (m_stopping)
            showModemText(QString());
    });
    connect(m_worker.get(), &DispatchWorker::replyWaitOver, this, [this] {
        m_replySecondsLeft = -1;
        if (m_stopping)
            showModemText(QString());
    });
    m_stopping = false;
    m_replySecondsLeft = -1;
    m_databaseNote.clear();
    m_worker->start();
    m_group->setWorkerButtons(false, true);
}

void ModemController::disable()
{
    m_control.requestStop();
    if (workerRunning()) {
        m_group->setWorkerButtons(false, false);
        // A reply wait may last a minute: say so, or the greyed buttons look hung.
        m_stopping = true;
        m_silenceWatch.start();
        showModemText(QString());
        return;
    }
    m_group->setWorkerButtons(true, false);
}

void ModemController::onWorkerFinished()
{
    m_silenceWatch.stop();
    m_group->setWorkerButtons(true, false);
    if (std::exchange(m_stopping, false))
        emit modemText(QStringLiteral("Modem berhenti"));
    emit workerStopped();
}

void ModemController::showModemText(const QString &text)
{
    const QString note = workerNote();
    emit modemText(note.isEmpty() ? text : note);
}

QString ModemController::workerNote() const
{
    QStringList notes;
    if (m_stopping) {
        notes << (m_replySecondsLeft >= 0
                ? QStringLiteral("Modem berhenti setelah balasan (sisa %1 detik)").arg(m_replySecondsLeft)
                : QStringLiteral("Modem berhenti setelah perintah yang sedang berjalan"));
    }
    if (!m_databaseNote.isEmpty())
        notes << m_databaseNote;
    return notes.join(QStringLiteral(" | "));
}

void ModemController::copyFields()
{
    m_control.setFields({m_group->modemType(), m_group->portSettings().port, m_group->smsText()});
}

} // namespace kalawa
