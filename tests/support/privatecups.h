#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kalawa::test {

// A CUPS scheduler of its own in a temporary folder, with one raw queue as
// the default printer whose jobs are appended to outputPath(). Sets
// CUPS_SERVER for this process; stops the scheduler when the object goes.
class PrivateCups
{
public:
    PrivateCups();
    ~PrivateCups();

    // True once the queue exists and is the default.
    bool isReady() const { return m_ready; }
    QString outputPath() const { return m_dir.filePath(QStringLiteral("out.raw")); }

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    bool m_ready = false;
};

} // namespace kalawa::test
