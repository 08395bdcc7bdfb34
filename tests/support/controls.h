#pragma once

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

inline void click(QWidget *in, const QString &button)
{
    QTest::mouseClick(child<QPushButton>(in, button), Qt::LeftButton);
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
