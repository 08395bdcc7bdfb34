#pragma once

#include "output/webpreviewwindow.h"

#include <QApplication>
#include <QList>

namespace kalawa::test {

// The Web Preview windows open at the moment (GUI tests only).
inline QList<WebPreviewWindow *> previews()
{
    QList<WebPreviewWindow *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<WebPreviewWindow *>(widget); preview && preview->isVisible())
            found << preview;
    }
    return found;
}

} // namespace kalawa::test
