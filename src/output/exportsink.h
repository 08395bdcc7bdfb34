#pragma once

#include "output/listexport.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// What the writers of the list formats share (output/listexport.cpp,
// csvexport.cpp, xlsxexport.cpp): the date format, numbers as the lists
// show them, and the buffer their bytes go through.
namespace kalawa::exporting {

inline const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// A number's text with a comma as decimal mark, as the lists show it.
QString numberText(const QVariant &value);

bool writeAll(QIODevice *out, QByteArrayView bytes);

// A writer's bytes on their way to the device: collected in a buffer of
// about kPiece bytes that is handed over whenever a row fills it, and used again.
class Sink
{
public:
    static constexpr qsizetype kPiece = 256 * 1024;

    Sink(QIODevice *out, WriteProgress *progress)
        : m_out(out)
        , m_progress(progress)
    {
        m_bytes.reserve(kPiece + kPiece / 4);
    }

    QByteArray &bytes() { return m_bytes; }

    // After each row: hands a full buffer over and reports the rows done.
    // False once the device failed or the user cancelled.
    bool rowDone(int rows)
    {
        if (m_bytes.size() >= kPiece)
            flush();
        if (m_progress) {
            m_progress->setRows(rows);
            m_ok = m_ok && !m_progress->isCancelled();
        }
        return m_ok;
    }

    // Hands the rest over.
    bool finish()
    {
        flush();
        return m_ok;
    }

private:
    void flush()
    {
        m_ok = m_ok && writeAll(m_out, m_bytes);
        m_bytes.truncate(0); // keeps the buffer's room
    }

    QIODevice *m_out;
    WriteProgress *m_progress;
    QByteArray m_bytes;
    bool m_ok = true;
};

bool isDateColumn(QMetaType type);

} // namespace kalawa::exporting
