#include "workercontrol.h"

namespace kalawa {

// Guards every field with one mutex and wakes pauses through one condition variable. requestStop
// and requestAbort notify it, so the pause functions return early. clearStop resets both flags for
// a new run and notifies no one. Requests and field copies are plain values read and replaced
// under the lock.
void WorkerControl::requestStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The notify comes after the lock is released, so a woken pause can take the mutex at once.
    m_stopChanged.notify_all();
}

void WorkerControl::clearStop()
{
    std::lock_guard lock(m_mutex);
    m_stop = false;
    m_abort = false;
}

void WorkerControl::requestAbort()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_abort = true;
    }
    m_stopChanged.notify_all();
}

bool WorkerControl::abortRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_abort;
}

bool WorkerControl::pauseUnlessAborted(std::chrono::milliseconds pause)
{
    std::unique_lock lock(m_mutex);
    // The lock is released while waiting. The predicate's value is returned: true if an abort
    // arrived before the pause ran out, false on timeout.
    return m_stopChanged.wait_for(lock, pause, [this] { return m_abort; });
}

bool WorkerControl::stopRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

bool WorkerControl::pauseUnlessStopped(std::chrono::milliseconds pause)
{
    std::unique_lock lock(m_mutex);
    return m_stopChanged.wait_for(lock, pause, [this] { return m_stop; });
}

void WorkerControl::requestDial(const QString &code)
{
    std::lock_guard lock(m_mutex);
    m_dial = code;
}

QString WorkerControl::takeDial()
{
    std::lock_guard lock(m_mutex);
    // Reading and clearing under one lock means a code is taken only once.
    return std::exchange(m_dial, QString());
}

void WorkerControl::requestSms()
{
    std::lock_guard lock(m_mutex);
    m_sms = true;
}

bool WorkerControl::takeSmsRequest()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_sms, false);
}

void WorkerControl::setFields(const WorkerFields &fields)
{
    std::lock_guard lock(m_mutex);
    m_fields = fields;
}

WorkerFields WorkerControl::fields() const
{
    std::lock_guard lock(m_mutex);
    return m_fields;
}

} // namespace kalawa
