/*
 * A base for the program's entry windows: it lays out a form above a right-aligned button row,
 * makes named fields and buttons, and runs database work off the window through
 * BackgroundConnection objects. Lookups run on a connection kept per target object, and a save
 * runs alone on one more connection. runAfterLookups holds an action until every lookup has ended.
 * While a save or a held action is pending, the window refuses to close and refuses further saves.
 * Enter goes to the default button, and Escape cancels or closes, asking first when the user has
 * typed.
 */
#include "entrywindow.h"

#include "db/backgroundconnection.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "widgets/messages.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace kalawa {

EntryWindow::EntryWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
}

void EntryWindow::setForm(QLayout *form, const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row);
}

QPushButton *EntryWindow::button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

QLineEdit *EntryWindow::field(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QDateEdit *EntryWindow::dateField(const QString &name)
{
    auto *date = new QDateEdit(QDate::currentDate());
    date->setObjectName(name);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date->setCalendarPopup(true);
    return date;
}

void EntryWindow::showTime(const QDateTime &now, QDateEdit *date, QLineEdit *time)
{
    date->setDate(now.date());
    time->setText(now.time().toString(QStringLiteral("hh:mm:ss")));
}

void EntryWindow::refill(QComboBox *box, const QStringList &items)
{
    const QString shown = box->currentText();
    box->clear();
    box->addItems(items);
    // Clearing the list would lose what the box shows; with no item selected, the text is put back
    // as it was.
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

EntryWindow::~EntryWindow() = default;

bool EntryWindow::isWorking() const
{
    return (m_background && m_background->isBusy()) || m_afterLookups;
}

bool EntryWindow::isLookingUp() const
{
    return std::ranges::any_of(m_lookups, [](const auto &reads) { return reads.second->isBusy(); });
}

void EntryWindow::startLookup(
    const QObject *target, Connection &control, std::function<std::function<void()>(Connection &)> read)
{
    // Each target gets its own connection, made on first use and reused, so lookups for different
    // targets run on different connections.
    std::unique_ptr<BackgroundConnection> &reads = m_lookups[target];
    if (!reads)
        reads = std::make_unique<BackgroundConnection>(control);
    reads->run<std::function<void()>>(
        std::move(read),
        [this](const std::function<void()> &show) {
            Messages::serverAnswered();
            show();
            lookupEnded();
        },
        [this](const std::exception_ptr &error) {
            Messages::databaseError(this, error, Messages::Source::Lookup);
            lookupEnded();
        });
}

void EntryWindow::runAfterLookups(std::function<void()> action)
{
    // A second action while one is held, or while a save runs, is dropped.
    if (isWorking())
        return;
    m_afterLookups = std::move(action);
    // Called directly, so the action runs at once when no lookup is busy.
    lookupEnded();
}

// The action is taken out before it runs, so isWorking is false inside it and it may start a save
// or hold a new action.
void EntryWindow::lookupEnded()
{
    // What a lookup showed may have started others (a loaded order names its outlet).
    if (m_afterLookups && !isLookingUp())
        std::exchange(m_afterLookups, {})();
}

void EntryWindow::startInBackground(Connection &control, std::function<std::function<void()>(Connection &)> work)
{
    // Only one save at a time: a call while one runs, or while an action waits on lookups, does
    // nothing.
    if (isWorking())
        return;
    if (!m_background)
        m_background = std::make_unique<BackgroundConnection>(control);
    m_background->run<std::function<void()>>(
        std::move(work), [](const std::function<void()> &done) { done(); },
        [this](const std::exception_ptr &error) { Messages::databaseError(this, error); });
}

void EntryWindow::closeEvent(QCloseEvent *event)
{
    // A save in hand is answered first: closed now, the user would not learn
    // whether it was stored.
    if (isWorking()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Only DbError is shown to the user; any other exception passes on to the caller.
void EntryWindow::run(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &error) {
        Messages::databaseError(this, error);
    }
}

void EntryWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Fields pass Enter on to the window; a multi-line field keeps it.
        for (QPushButton *button : findChildren<QPushButton *>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
        break;
    case Qt::Key_Escape:
        // Escape is always consumed: it clicks m_cancel when that is set, and otherwise closes,
        // asking first only when the user has typed.
        if (m_cancel)
            m_cancel->click();
        else if (!m_typed
            || Messages::question(this, QStringLiteral("Data yang diketik belum disimpan. Tutup tanpa menyimpan ?")))
            close();
        return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

// Runs once, on first show, so only the widgets present then are watched.
void EntryWindow::watchTyping()
{
    const auto typed = [this] { m_typed = true; };
    // Only what the user does: a form filled by the window itself is nothing to lose.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        connect(edit, &QLineEdit::textEdited, this, typed);
    for (QPlainTextEdit *memo : findChildren<QPlainTextEdit *>()) {
        connect(memo->document(), &QTextDocument::modificationChanged, this, [typed](bool changed) {
            if (changed)
                typed();
        });
    }
    for (QAbstractItemView *grid : findChildren<QAbstractItemView *>())
        connect(grid->itemDelegate(), &QAbstractItemDelegate::commitData, this, typed);
    for (QComboBox *box : findChildren<QComboBox *>())
        connect(box, &QComboBox::activated, this, typed);
    for (QAbstractButton *check : findChildren<QAbstractButton *>()) {
        if (check->isCheckable())
            connect(check, &QAbstractButton::clicked, this, typed);
    }
}

void EntryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show (the window system restoring the window) keeps the typed flag; a show by
    // the program starts clean.
    if (!event->spontaneous())
        m_typed = false;
    if (std::exchange(m_placed, true))
        return;
    watchTyping();
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    QRect frame(QPoint(), frameSize());
    frame.moveCenter(owner->frameGeometry().center());
    // A window larger than its owner stays on the screen, its title bar in reach.
    if (const QScreen *shown = owner->screen()) {
        const QRect room = shown->availableGeometry();
        // Example: room spans 0..1919 and a frame 2000 wide is centred with its left edge at -40;
        // min(-40, 1919-2000+1 = -80) gives -80 and max(0, -80) gives 0, so the left edge and
        // title bar stay on screen.
        frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() - frame.width() + 1)));
        frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

} // namespace kalawa
