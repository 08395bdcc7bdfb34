#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kalawa {

// Every notice, error and Yes/No question of the program goes through here.
// Tests switch on recording: nothing is shown, every text is kept, and
// questions take the answers queued with setNextAnswer (No when none is queued).
class Messages
{
public:
    static void information(QWidget *parent, const QString &text);
    static void error(QWidget *parent, const QString &text);
    static bool question(QWidget *parent, const QString &text);

    static void setRecording(bool on);
    static void setNextAnswer(bool yes);
    static QStringList shown();
    static void clearShown();
};

} // namespace kalawa
