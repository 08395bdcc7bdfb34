#pragma once

#include "db/connection.h"
#include "modem/dispatchworker.h"
#include "modem/modemport.h"
#include "modem/workercontrol.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace kalawa {

class ModemSettingsGroup;

// "RUN MODEM", "DISABLE MODEM", "Proses Dial" and "Proses SMS" of the modem
// group: owns the modem's port for the rest of the run and the dispatch
// worker while it runs. The window never waits for the worker: a stop is a
// request, and "RUN MODEM" comes back when the worker has ended.
class ModemController : public QObject
{
    Q_OBJECT
public:
    // database gives the worker's connection settings at each start.
    ModemController(ModemSettingsGroup *group, std::function<ConnectionSettings()> database,
        const QString &workstationId, QObject *parent = nullptr);
    ~ModemController() override;

    bool workerRunning() const;
    // Seconds the worker may still wait for the reply of the command it sent;
    // -1 when it waits for none.
    int replySecondsLeft() const { return m_replySecondsLeft; }
    // "DISABLE MODEM": the worker stops after the command in hand (a reply wait
    // may last a minute); workerStopped follows.
    void disable();
    // The worker of the last "RUN MODEM" (null before the first), whose
    // signals tell how its reply waits end.
    DispatchWorker *worker() const { return m_worker.get(); }
    // Pauses and waits of the workers started from now on.
    void setWorkerTiming(const DispatchWorker::Timing &timing) { m_timing = timing; }

signals:
    // For the status bar: the command being sent, and the modem's answer or
    // the state of the worker's database connection.
    void commandText(const QString &text);
    void modemText(const QString &text);
    // The worker has ended.
    void workerStopped();
    // The chip's balance as the worker read it; low below the threshold.
    void chipBalanceText(const QString &note, bool low);

private:
    void run();
    void copyFields();
    void onWorkerFinished();
    // The modem's own text, unless a note about the worker (a stop on its
    // way, the database gone) must stay readable in its place.
    void showModemText(const QString &text);
    QString workerNote() const;
    // While the worker stops: a modem that has not answered for a while is
    // given up, so the worker ends now instead of after every timeout of its
    // command in hand.
    void giveUpOnSilentModem();

    ModemSettingsGroup *m_group;
    std::function<ConnectionSettings()> m_database;
    QString m_workstationId;
    ModemPort m_port;
    WorkerControl m_control;
    DispatchWorker::Timing m_timing;
    std::unique_ptr<DispatchWorker> m_worker;
    bool m_stopping = false;
    int m_replySecondsLeft = -1; // -1: no reply wait in progress
    QString m_databaseNote;
    QTimer m_silenceWatch;
};

} // namespace kalawa
