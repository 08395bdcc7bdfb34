#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kalawa {

// What the window (or the gateway) hands to the dispatch worker, safe to
// read and write from both threads: the stop request, the two requests of
// the Setting tab, and copies of the modem type, port text and free SMS text.
class WorkerControl
{
public:
    void requestStop();
    void clearStop();
    bool stopRequested() const;
    // Sleeps up to the pause; returns true at once when a stop is requested.
    bool pauseUnlessStopped(std::chrono::milliseconds pause);
    // The program is closing: the stop, and a reply wait in progress ends now
    // instead of at its deadline (its command is stored with what arrived).
    void requestAbort();
    bool pauseUnlessAborted(std::chrono::milliseconds pause);

    // "Proses Dial": the code replaces any code not sent yet.
    void requestDial(const QString &code);
    // The pending code, cleared; empty when none.
    QString takeDial();
    // "Proses SMS": the text is read when the worker sends it.
    void requestSms();
    bool takeSmsRequest();

    void setModemType(const QString &type);
    QString modemType() const;
    void setPort(const QString &port);
    QString port() const;
    void setSmsText(const QString &text);
    QString smsText() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_stopChanged;
    bool m_stop = false;
    bool m_abort = false;
    QString m_dial;
    bool m_sms = false;
    QString m_modemType;
    QString m_port;
    QString m_smsText;
};

} // namespace kalawa
