#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QDateEdit;
class QDateTime;
class QLayout;
class QLineEdit;
class QPushButton;

namespace kalawa {

class BackgroundConnection;
class Connection;

// A window of its own opened from the main window (entry windows) or at the
// start (the login window), with the manners of a desktop form: Enter in any
// field presses its default button, Esc presses its cancel button or closes
// it (asking first when something typed since the last save would be lost),
// and it opens centred over the window that opened it.
class EntryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit EntryWindow(QWidget *parent = nullptr);
    ~EntryWindow() override;

    // Work of the window's on the server is in hand (a save): the window
    // answers, but its actions and its closing wait for the answer.
    bool isWorking() const;
    // Reads of the window's in the background (lookup) are in hand.
    bool isLookingUp() const;

protected:
    // The window's content: the form, then its buttons in a row on the right.
    void setForm(QLayout *form, const QList<QPushButton *> &buttons);
    static QPushButton *button(const QString &name, const QString &caption);
    static QLineEdit *field(const QString &name);
    // A date picker showing "dd/MM/yyyy", with a calendar.
    static QDateEdit *dateField(const QString &name);
    // The database server's date and time (serverDateTime, which every
    // workstation shares) into a date picker and an "hh:mm:ss" field.
    static void showTime(const QDateTime &now, QDateEdit *date, QLineEdit *time);
    // Fills a list to choose from, choosing nothing: the box keeps the text it
    // shows (typed while the list was read, or a stored value shown meanwhile).
    static void refill(QComboBox *box, const QStringList &items);
    // Runs an event's work; a failed statement is shown with the server's
    // text and ends the work.
    void run(const std::function<void()> &action);
    // Runs an action's database work on the background connection of the
    // window's connection (control), so that the window keeps painting and
    // answering however long the server takes (a lock, a reconnect, a
    // failover); done then gets the result on this thread. A failed statement
    // is shown with the server's text. Nothing else starts meanwhile.
    template <typename T>
    void runInBackground(Connection &control, std::function<T(Connection &)> work, std::function<void(const T &)> done)
    {
        startInBackground(control, [work = std::move(work), done = std::move(done)](Connection &connection) {
            return std::function<void()>([result = work(connection), done] { done(result); });
        });
    }
    // Runs a read the window shows (a name to a typed id, the clock at
    // activation) on the background connection of the window's connection
    // (control), so that typing never waits for the server; show then gets
    // its result on this thread. The newest read for one target (what it fills
    // in) ends the one in hand, whose result is never shown. While no server
    // answers it stays quiet after the one message saying so.
    template <typename T>
    void lookup(const QObject *target, Connection &control, std::function<T(Connection &)> read,
        std::function<void(const T &)> show)
    {
        startLookup(target, control, [read = std::move(read), show = std::move(show)](Connection &connection) {
            return std::function<void()>([result = read(connection), show] { show(result); });
        });
    }
    // Runs an action on the form as the lookups in hand fill it (a save
    // pressed right after typing): at once without any, else once they are
    // answered. The window counts as working meanwhile.
    void runAfterLookups(std::function<void()> action);

    // The button that Esc presses ("Batal" of the login window); without one Esc closes.
    void setCancelButton(QPushButton *button) { m_cancel = button; }
    // What was typed is stored: Esc closes without asking until the next typing.
    void markSaved() { m_typed = false; }
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void startInBackground(Connection &control, std::function<std::function<void()>(Connection &)> work);
    void startLookup(
        const QObject *target, Connection &control, std::function<std::function<void()>(Connection &)> read);
    void lookupEnded();
    // Notes typing into any field of the form: text, a grid cell, a choice made.
    void watchTyping();

    QPushButton *m_cancel = nullptr;
    bool m_placed = false;
    bool m_typed = false;
    std::unique_ptr<BackgroundConnection> m_background;
    std::map<const QObject *, std::unique_ptr<BackgroundConnection>> m_lookups;
    std::function<void()> m_afterLookups;
};

} // namespace kalawa
