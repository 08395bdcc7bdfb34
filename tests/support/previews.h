#pragma once

#include "output/webonly.h"

#include <QApplication>
#include <QList>

namespace kalawa::test {

// The Web Preview windows open at the moment (GUI tests only).
inline QList<TFRwebonly *> previews()
{
    QList<TFRwebonly *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<TFRwebonly *>(widget); preview && preview->isVisible())
            found << preview;
    }
    return found;
}

} // namespace kalawa::test
