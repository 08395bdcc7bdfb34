#pragma once

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThread;

namespace kalawa {

class Connection;

// A connection of its own on a thread of its own, for work the window must
// not wait for: work runs there one piece at a time, and what it returns is
// handed back on the thread that owns this object. The connection follows
// the settings of the owner's connection, on which a cancel is sent too.
class BackgroundConnection : public QObject
{
    Q_OBJECT
public:
    // control: the owning thread's connection; it must outlive this object.
    explicit BackgroundConnection(Connection &control, QObject *parent = nullptr);
    ~BackgroundConnection() override;

    // Runs work(connection) in the background, ending the run in hand first.
    // Afterwards done gets its result, or failed the exception it threw (a
    // DbError, InputError among them), on this object's thread; a cancelled
    // run calls neither.
    template <typename T>
    void run(std::function<T(Connection &)> work, std::function<void(const T &)> done,
        std::function<void(std::exception_ptr)> failed)
    {
        start(
            [work = std::move(work), done = std::move(done)](Connection &connection) -> std::function<void()> {
                return [result = work(connection), done] { done(result); };
            },
            std::move(failed));
    }

    // Ends the run in hand: its outcome is dropped, and the statement running
    // is killed (KILL QUERY, sent on the owner's connection when that is on
    // the same server; on another cluster node it runs out unseen).
    void cancel();
    bool isBusy() const { return m_busy; }

signals:
    void busyChanged(bool busy);

private:
    using Work = std::function<std::function<void()>(Connection &)>;
    struct Worker;

    void start(Work work, std::function<void(std::exception_ptr)> failed);
    void setBusy(bool busy);

    Connection &m_control;
    QThread *m_thread;
    std::shared_ptr<Worker> m_worker;
    // Counts the runs started and cancelled; a run whose number is no longer
    // the latest neither starts nor delivers.
    std::shared_ptr<std::atomic<quint64>> m_latest;
    bool m_busy = false;
};

} // namespace kalawa
