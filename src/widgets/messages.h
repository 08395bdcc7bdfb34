#pragma once

#include <QString>
#include <QStringList>

#include <exception>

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
    // With no server answering, a lookup made while typing says so once and
    // then stays quiet until serverAnswered(); an action always reports.
    enum class Source { Action, Lookup };
    static void databaseError(QWidget *parent, const DbError &error, Source source = Source::Action);
    // The same for what work in the background failed with (a DbError; anything else goes on up).
    static void databaseError(QWidget *parent, const std::exception_ptr &error, Source source = Source::Action);
    // A lookup ran through: the next lost server is told again.
    static void serverAnswered();
    static bool question(QWidget *parent, const QString &text);

    static void setRecording(bool on);
    static void setNextAnswer(bool yes);
    static QStringList shown();
    static void clearShown();
};

} // namespace kalawa
