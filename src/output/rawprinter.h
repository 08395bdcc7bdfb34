#pragma once

#include <QByteArray>
#include <QString>

typedef struct _http_s http_t;

namespace kalawa {

// The default print destination of the CUPS scheduler: the user's own
// choice (PRINTER/LPDEST, lpoptions) first, then the server's. Empty, with
// the scheduler's reason in *reason, when there is none.
QString defaultPrinterName(QString *reason = nullptr);

// Sends bytes unchanged (raw) to a CUPS queue as one job. States:
// 0 closed, 1 printer open, 2 document (job) started, 3 page (data) started.
// A failed step leaves the state reached and later writes do nothing;
// lastError() then holds the scheduler's reason.
class RawPrinter
{
public:
    RawPrinter() = default;
    // Above state 0 the job is aborted first.
    ~RawPrinter();
    RawPrinter(const RawPrinter &) = delete;
    RawPrinter &operator=(const RawPrinter &) = delete;

    // Empty means the default printer, looked up at beginDoc.
    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString &name) { m_printerName = name; }
    // The job name on the queue.
    QString documentTitle() const { return m_documentTitle; }
    void setDocumentTitle(const QString &title) { m_documentTitle = title; }

    int state() const { return m_state; }
    QString lastError() const { return m_lastError; }

    bool useDefaultPrinter();
    // Runs from the current state up to 3; true when it got there.
    bool beginDoc();
    // Runs from the current state down to 0; true when it got there. The job
    // is delivered once its page has ended.
    bool endDoc();
    // Cancels a started job and closes, from any state.
    bool abortDoc();
    // Bytes written; 0 outside state 3 or on failure.
    qint64 writeBuffer(const QByteArray &bytes);
    bool writeText(const QString &text);
    // The text, then LF CR.
    bool writeLine(const QString &text);

private:
    bool fail();
    void cancelJob();
    void closePrinter();

    QString m_printerName;
    QString m_documentTitle;
    http_t *m_http = nullptr;
    int m_job = 0;
    bool m_documentSent = false;
    int m_state = 0;
    QString m_lastError;
};

// One text receipt as one raw job on the default printer: the text with
// writeLine. Empty when the job was delivered, otherwise the reason.
QString printRawText(const QString &text, const QString &title);

} // namespace kalawa
