/*
 * Implements the shared state of one AT exchange under a single mutex. begin resets the buffer and
 * terminators before a command is written. The receive side appends bytes and wakes the waiter at
 * a terminator, while fail or abort end the wait early. wait blocks on the condition variable
 * until the waiting flag drops or the deadline passes, then reports the buffer, the error and how
 * it ended.
 */
#include "exchange.h"

namespace kalawa {

namespace {

const QString kAborted = QStringLiteral("modem tidak menjawab, pertukaran dihentikan");

} // namespace

bool ExchangeState::begin(const QByteArray &terminatorA, const QByteArray &terminatorB)
{
    std::lock_guard lock(m_mutex);
    m_buffer.clear();
    m_terminatorA = terminatorA;
    m_terminatorB = terminatorB;
    m_lastHeard = Clock::now();
    // An abort stays in force across exchanges: until resume, every begin fails at once, so no
    // command is written.
    if (m_aborted) {
        m_waiting = false;
        m_error = kAborted;
        m_end = ExchangeEnd::Failed;
        return false;
    }
    m_waiting = true;
    m_error.clear();
    // Timeout is the default ending; if nothing clears m_waiting before the deadline, wait reports
    // it.
    m_end = ExchangeEnd::Timeout;
    return true;
}

QByteArray ExchangeState::append(const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    m_buffer += bytes;
    m_lastHeard = Clock::now();
    // The whole buffer is searched, so a terminator split across reads counts.
    if (!m_waiting)
        return m_buffer;
    // Terminator A is checked first, so a buffer holding both ends as TerminatorA.
    if (m_buffer.contains(m_terminatorA))
        m_end = ExchangeEnd::TerminatorA;
    else if (m_buffer.contains(m_terminatorB))
        m_end = ExchangeEnd::TerminatorB;
    else
        return m_buffer;
    m_waiting = false;
    m_changed.notify_all();
    return m_buffer;
}

void ExchangeState::fail(const QString &error)
{
    std::lock_guard lock(m_mutex);
    m_error = error;
    m_end = ExchangeEnd::Failed;
    m_waiting = false;
    m_changed.notify_all();
}

QByteArray ExchangeState::wait(Clock::time_point deadline, QString *error, ExchangeEnd *end)
{
    std::unique_lock lock(m_mutex);
    // After a timeout m_waiting stays true and m_end stays Timeout, so silence keeps growing until
    // the next begin.
    m_changed.wait_until(lock, deadline, [this] { return !m_waiting; });
    if (error)
        *error = m_error;
    if (end)
        *end = m_end;
    return m_buffer;
}

void ExchangeState::abort()
{
    std::lock_guard lock(m_mutex);
    m_aborted = true;
    if (m_waiting) {
        m_error = kAborted;
        m_end = ExchangeEnd::Failed;
        m_waiting = false;
        m_changed.notify_all();
    }
}

void ExchangeState::resume()
{
    std::lock_guard lock(m_mutex);
    m_aborted = false;
}

ExchangeState::Clock::duration ExchangeState::silence() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting ? Clock::now() - m_lastHeard : Clock::duration::zero();
}

} // namespace kalawa
