#pragma once

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace kalawa {

class Connection;

// Work a window must not wait for, run on a connection of its own on a thread
// of its own, and what it returns handed back on the thread that owns this
// object. Every BackgroundConnection made for one window connection shares
// that window's one background thread and connection, whose settings follow
// the window connection's: a window opens two connections to the server
// however many of its parts work in the background. The shared thread runs
// one piece of work at a time, in the order they come. Each object cancels
// its own work only.
class BackgroundConnection : public QObject
{
    Q_OBJECT
public:
    // control: the owning thread's connection; it must outlive this object's
    // calls. Gone before this object (a window that outlives it), its work is
    // dropped without a KILL.
    explicit BackgroundConnection(Connection &control, QObject *parent = nullptr);
    ~BackgroundConnection() override;

    // Runs work(connection) in the background, ending this object's run in
    // hand first. Afterwards done gets its result, or failed the exception it
    // threw (a DbError, InputError among them), on this object's thread; a
    // cancelled run calls neither.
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

    // Ends this object's run in hand: its outcome is dropped, and its
    // statement, if it is the one running, is killed (KILL QUERY, sent on the
    // owner's connection when that is on the same server; on another cluster
    // node it runs out unseen).
    void cancel();
    bool isBusy() const { return m_busy; }

    // How many background connections are open now, over every window: the
    // program's connections to the server are the windows' own plus these.
    static int openConnections();
    // The window connection is going: what is made for it sends nothing through it any more.
    static void forget(const Connection &control);

signals:
    void busyChanged(bool busy);

private:
    using Work = std::function<std::function<void()>(Connection &)>;
    struct Shared;

    void start(Work work, std::function<void(std::exception_ptr)> failed);
    void setBusy(bool busy);

    Connection &m_control;
    std::shared_ptr<Shared> m_shared;
    // Counts this object's runs started and cancelled; a run whose number is
    // no longer the latest neither starts nor delivers.
    std::shared_ptr<std::atomic<quint64>> m_latest;
    bool m_busy = false;
};

} // namespace kalawa
