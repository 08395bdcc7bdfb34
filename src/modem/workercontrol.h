#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kalawa {

struct WorkerFields
{
    QString modemType;
    QString port;
    QString smsText;
};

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
    bool abortRequested() const;
    bool pauseUnlessAborted(std::chrono::milliseconds pause);

    // "Proses Dial": the code replaces any code not sent yet.
    void requestDial(const QString &code);
    // The pending code, cleared; empty when none.
    QString takeDial();
    // "Proses SMS": the text is read when the worker sends it.
    void requestSms();
    bool takeSmsRequest();

    // Copies of the window's modem type (ctipe), port text (cport2) and free SMS text (esms).
    void setFields(const WorkerFields &fields);
    WorkerFields fields() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_stopChanged;
    bool m_stop = false;
    bool m_abort = false;
    QString m_dial;
    bool m_sms = false;
    WorkerFields m_fields;
};

} // namespace kalawa
