#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kalawa {

// How the wait of one exchange ended: at either terminator, at once because
// the command could not be written, or at its deadline.
enum class ExchangeEnd { TerminatorA, TerminatorB, Failed, Timeout };

// The state one AT exchange shares between the thread that sends a command
// and waits (the dispatch worker) and the receive side (the port's thread):
// waiting flag, reply buffer and the two terminators, under one lock. A
// terminator wakes the waiting thread at once; deadlines come from the
// monotonic clock, so a wait never depends on the time of day.
class ExchangeState
{
public:
    using Clock = std::chrono::steady_clock;

    // Before the command is written: waiting, empty buffer, new terminators.
    // False, with the exchange failed at once, while waits are aborted: the
    // command is not to be written then.
    bool begin(const QByteArray &terminatorA, const QByteArray &terminatorB);
    // Receive side: appends what arrived and ends the wait when either
    // terminator occurs anywhere in the whole buffer. Returns the buffer.
    QByteArray append(const QByteArray &bytes);
    // The command could not be written: the wait ends at once with the error.
    void fail(const QString &error);
    // Until a terminator arrived, the command failed or the deadline passed;
    // returns the buffer as it is then. error gets the failure, if any, and
    // end what ended the wait.
    QByteArray wait(Clock::time_point deadline, QString *error = nullptr, ExchangeEnd *end = nullptr);

    // Ends the wait in progress and every later one at once, as failed, until
    // resume: the modem stopped answering and its worker is to end.
    void abort();
    void resume();
    // How long the exchange in progress has gone without a byte from the
    // modem; zero between exchanges.
    Clock::duration silence() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false;
    QByteArray m_buffer;
    QByteArray m_terminatorA;
    QByteArray m_terminatorB;
    QString m_error;
    ExchangeEnd m_end = ExchangeEnd::Timeout;
    bool m_aborted = false;
    Clock::time_point m_lastHeard; // the exchange's start or its last byte
};

} // namespace kalawa
