#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kalawa::test {

// A raw queue of one test's own on the CUPS scheduler that ./test.sh
// started (CUPS_SERVER). Its jobs land as files, one per job, byte for byte.
// Tests that run at the same time each use their own queue, chosen as the
// user's default through PRINTER, so the server's default stays untouched.
class TestPrinter
{
public:
    explicit TestPrinter(const QString &name);
    ~TestPrinter();
    TestPrinter(const TestPrinter &) = delete;
    TestPrinter &operator=(const TestPrinter &) = delete;

    QString name() const { return m_name; }

    // This queue becomes the user's default printer.
    void makeDefault();
    // The queue takes no more jobs ("not accepting jobs").
    void refuseJobs();
    // The queue is deleted; a default that named it then names nothing.
    void remove();

    struct Job
    {
        int id = 0;
        QString title;
        bool cancelled = false;
    };
    // Every job the queue was given, oldest first.
    QList<Job> jobs() const;
    // What the printer received for the job, once it has been printed;
    // null when that does not happen.
    QByteArray output(int jobId) const;

private:
    QString m_name;
    QString m_folder;
    bool m_exists = false;
};

// The text of a PDF job, as pdftotext reads it.
QString pdfText(const QByteArray &pdf);

} // namespace kalawa::test
