/*
 * Shows the program's message boxes under the title "Kalawa". While recording is on, each text is
 * stored instead in a function-local static recorder that all these functions share, and question
 * takes the next queued answer.
 */
#include "messages.h"

#include <QMessageBox>
#include <QQueue>

namespace kalawa {

namespace {

struct Recorder
{
    bool on = false;
    QStringList shown;
    QQueue<bool> answers;
};

Recorder &recorder()
{
    static Recorder instance;
    return instance;
}

const QString kTitle = QStringLiteral("Kalawa");

} // namespace

void Messages::information(QWidget *parent, const QString &text)
{
    if (recorder().on) {
        recorder().shown << text;
        return;
    }
    QMessageBox::information(parent, kTitle, text);
}

void Messages::error(QWidget *parent, const QString &text)
{
    if (recorder().on) {
        recorder().shown << text;
        return;
    }
    QMessageBox::critical(parent, kTitle, text);
}

bool Messages::question(QWidget *parent, const QString &text)
{
    if (recorder().on) {
        recorder().shown << text;
        // An empty queue gives No; each queued answer is used once.
        return !recorder().answers.isEmpty() && recorder().answers.dequeue();
    }
    return QMessageBox::question(parent, kTitle, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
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
    recorder().shown.clear();
    // Clearing also drops answers not yet used.
    recorder().answers.clear();
}

} // namespace kalawa
