#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kalawa {

class DbError;

// Every notice, error and Yes/No question of the program goes through here.
// Tests switch on recording: nothing is shown, every text is kept, and
// questions take the answers queued with setNextAnswer (No when none is queued).
class Messages
{
public:
    static void information(QWidget *parent, const QString &text);
    static void error(QWidget *parent, const QString &text);
    // A failed statement or a value it cannot take, as DbError::message() words it.
    static void databaseError(QWidget *parent, const DbError &error);
    static bool question(QWidget *parent, const QString &text);

    static void setRecording(bool on);
    static void setNextAnswer(bool yes);
    static QStringList shown();
    static void clearShown();
};

} // namespace kalawa
