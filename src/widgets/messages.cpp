/*
 * Sends every notice, error and Yes/No question either to a modal QMessageBox or, while recording
 * is on, into one shared Recorder that tests read back. All the state lives in that function-local
 * Recorder: the recording switch, the kept texts, the queued answers and the lost-server flag.
 * databaseError sets the flag, and serverAnswered and clearShown reset it. The flag is kept
 * whether or not recording is on.
 */
#include "messages.h"

#include "db/dberror.h"

#include <QMessageBox>
#include <QQueue>

namespace kalawa {

namespace {

struct Recorder
{
    bool on = false;
    QStringList shown;
    QQueue<bool> answers;
    bool serverLostTold = false;
};

Recorder &recorder()
{
    // Built on first use; every static member of Messages reads and writes this one instance.
    static Recorder instance;
    return instance;
}

const QString kTitle = QStringLiteral("Kalawa");

// Texts carry typed and stored values: shown as plain text, never as markup.
QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, kTitle, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // exec() returns the pressed button as an int, which is cast back to a StandardButton here.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void Messages::information(QWidget *parent, const QString &text)
{
    if (recorder().on) {
        recorder().shown << text;
        return;
    }
    show(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Messages::error(QWidget *parent, const QString &text)
{
    if (recorder().on) {
        recorder().shown << text;
        return;
    }
    show(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Messages::databaseError(QWidget *parent, const DbError &error, Source source)
{
    if (isServerLost(error)) {
        // A lookup made after the loss was already told returns silently. An action reports and
        // also sets the flag, so the lookups after it stay quiet too.
        if (source == Source::Lookup && recorder().serverLostTold)
            return;
        recorder().serverLostTold = true;
    }
    Messages::error(parent, error.message());
}

void Messages::databaseError(QWidget *parent, const std::exception_ptr &error, Source source)
{
    try {
        // Only DbError is caught; any other exception passes through this catch unhandled to the
        // caller.
        std::rethrow_exception(error);
    } catch (const DbError &failure) {
        databaseError(parent, failure, source);
    }
}

void Messages::serverAnswered()
{
    recorder().serverLostTold = false;
}

bool Messages::question(QWidget *parent, const QString &text)
{
    if (recorder().on) {
        recorder().shown << text;
        // An empty queue answers No, and each question consumes one queued answer, in the order
        // setNextAnswer gave them.
        return !recorder().answers.isEmpty() && recorder().answers.dequeue();
    }
    return show(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void Messages::setRecording(bool on)
{
    recorder().on = on;
}

void Messages::setNextAnswer(bool yes)
{
    recorder().answers.enqueue(yes);
}

QStringList Messages::shown()
{
    return recorder().shown;
}

void Messages::clearShown()
{
    // Recording stays as it is; only the kept texts, the queued answers and the lost-server flag
    // go back to empty.
    recorder().shown.clear();
    recorder().answers.clear();
    recorder().serverLostTold = false;
}

} // namespace kalawa
