#pragma once

#include "widgets/entrywindow.h"
#include "widgets/listtab.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

// Finding and pressing controls by name in offscreen window tests.
namespace kalawa::test {

// The control with the name; a missing one ends the test program, naming it.
template <typename T> T *child(QWidget *in, const QString &name)
{
    T *found = in->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// The work in the background that an entry window (a save, its lookups) or a list tab is doing.
inline bool working(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *entry = qobject_cast<EntryWindow *>(w); entry && (entry->isWorking() || entry->isLookingUp()))
            return true;
        if (auto *tab = qobject_cast<ListTab *>(w); tab && tab->isRowWorkRunning())
            return true;
    }
    return false;
}

// Presses the button and waits for the work it started on the server (a
// save, a list tab's row action, the lookups of the form a save resets) to
// be answered, as a user waits for the message.
inline void click(QWidget *in, const QString &button)
{
    QPointer<QPushButton> pressed = child<QPushButton>(in, button);
    QTest::mouseClick(pressed, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !pressed || !working(pressed); }, 30000))
        qWarning("%s: no answer from the server within 30 s", qPrintable(button));
}

// Waits until what typing into the window (or its activation) looks up on
// the server is shown; false only when it never is.
[[nodiscard]] inline bool lookedUp(QWidget *window)
{
    QPointer<QWidget> watched = window;
    return QTest::qWaitFor([&] { return !watched || !working(watched); }, 30000);
}

// The last visible window of that name among the owner's children.
inline QWidget *visibleWindow(QWidget &owner, const QString &name)
{
    QWidget *found = nullptr;
    for (QWidget *w : owner.findChildren<QWidget *>(name))
        if (w->isVisible())
            found = w;
    return found;
}

} // namespace kalawa::test
