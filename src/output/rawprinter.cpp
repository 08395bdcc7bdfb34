/*
 * Streams bytes unchanged to a CUPS queue as one raw job, and turns the scheduler's failures into
 * the program's messages. RawPrinter climbs its states in beginDoc: it opens a connection of its
 * own and looks up the printer, creates a job, then starts the job's single document. writeBuffer,
 * writeText and writeLine send only while that document is open. endDoc walks the states back
 * down, finishing the document so the job is delivered, while abortDoc and the destructor cancel
 * the job instead. printRawText runs this order once for a text on the default printer.
 */
#include "rawprinter.h"

#include "base/windows1252.h"

#include <QList>

#include <cups/cups.h>

namespace kalawa {

namespace {

// The last failure in the program's words; the scheduler's own (English)
// words follow in brackets where they tell more than the usual cases.
QString cupsReason()
{
    // The common refusals get a message of their own; any other status falls through to the
    // scheduler's text, or to the IPP name of the status when that text is empty.
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_FOUND: return QStringLiteral("Printer tidak ditemukan, atau belum ada printer default");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return QStringLiteral("Printer tidak menerima pekerjaan cetak");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return QStringLiteral("Layanan cetak (CUPS) tidak dapat dihubungi");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral("Tidak diizinkan mencetak pada printer ini");
    default: break;
    }
    const char *text = cupsLastErrorString();
    const QString words
        = text && *text ? QString::fromLocal8Bit(text) : QString::fromLatin1(ippErrorString(cupsLastError()));
    return QStringLiteral("Gagal mencetak (") + words + QLatin1Char(')');
}

// A connection of the writer's own, so that the document it streams never
// shares a connection with other requests of the program.
http_t *connectScheduler()
{
    // The connection is blocking and takes any address family and the user's encryption setting;
    // 30000 is the connect timeout in milliseconds.
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

} // namespace

QString defaultPrinterName(QString *reason)
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) {
        if (reason)
            *reason = cupsReason();
        return QString();
    }
    const QString name = QString::fromLocal8Bit(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

RawPrinter::~RawPrinter()
{
    if (m_state > 0)
        abortDoc();
}

bool RawPrinter::useDefaultPrinter()
{
    m_printerName = defaultPrinterName(&m_lastError);
    return !m_printerName.isEmpty();
}

bool RawPrinter::fail()
{
    m_lastError = cupsReason();
    return false;
}

bool RawPrinter::beginDoc()
{
    const QByteArray title = m_documentTitle.toUtf8();
    if (m_state == 0) {
        if (m_printerName.isEmpty() && !useDefaultPrinter())
            return false;
        m_http = connectScheduler();
        if (!m_http)
            return fail();
        // The printer is looked up on the new connection only to learn that it exists, and the
        // record is freed at once; on failure the connection is closed and the state stays 0.
        cups_dest_t *dest = cupsGetNamedDest(m_http, m_printerName.toUtf8().constData(), nullptr);
        if (!dest) {
            fail();
            closePrinter();
            return false;
        }
        cupsFreeDests(1, dest);
        m_state = 1;
    }
    const QByteArray name = m_printerName.toUtf8();
    if (m_state == 1) {
        m_job = cupsCreateJob(m_http, name.constData(), title.constData(), 0, nullptr);
        // A job id of 0 or less is a failure; the state stays 1 with the connection open, and
        // abortDoc or the destructor closes it.
        if (m_job <= 0)
            return fail();
        m_documentSent = false;
        m_state = 2;
    }
    if (m_state == 2) {
        // The raw format is sent with the last-document flag set, so this job carries exactly one
        // document.
        if (cupsStartDocument(m_http, name.constData(), m_job, title.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE)
            return fail();
        m_state = 3;
    }
    return true;
}

bool RawPrinter::endDoc()
{
    if (m_state == 3) {
        // Any status above the last success code is a failure, which leaves the state at 3.
        if (cupsFinishDocument(m_http, m_printerName.toUtf8().constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
            return fail();
        m_documentSent = true;
        m_state = 2;
    }
    if (m_state == 2) {
        // A job that never got its page would wait on the queue for ever.
        if (!m_documentSent)
            cancelJob();
        m_job = 0;
        m_state = 1;
    }
    if (m_state == 1) {
        closePrinter();
        m_state = 0;
    }
    return true;
}

bool RawPrinter::abortDoc()
{
    if (m_state == 3) {
        // The connection is in the middle of the document: drop it, and
        // cancel the job over a fresh one.
        closePrinter();
        // If this reconnect fails, cancelJob has no connection and only forgets the job id.
        m_http = connectScheduler();
    }
    if (m_state >= 2) {
        cancelJob();
        m_state = 1;
    }
    if (m_state == 1) {
        closePrinter();
        m_state = 0;
    }
    return true;
}

qint64 RawPrinter::writeBuffer(const QByteArray &bytes)
{
    if (m_state != 3 || bytes.isEmpty())
        return 0;
    if (cupsWriteRequestData(m_http, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        fail();
        return 0;
    }
    return bytes.size();
}

bool RawPrinter::writeText(const QString &text)
{
    const QByteArray bytes = toWindows1252(text);
    // Success needs every byte sent; empty bytes count as written, because writeBuffer's 0 equals
    // their size.
    return writeBuffer(bytes) == bytes.size();
}

bool RawPrinter::writeLine(const QString &text)
{
    return writeText(text + QStringLiteral("\n\r"));
}

void RawPrinter::cancelJob()
{
    if (m_http && m_job > 0)
        cupsCancelJob2(m_http, m_printerName.toUtf8().constData(), m_job, 0);
    m_job = 0;
}

void RawPrinter::closePrinter()
{
    if (m_http)
        httpClose(m_http);
    m_http = nullptr;
}

QString printRawText(const QString &text, const QString &title)
{
    RawPrinter printer;
    printer.setDocumentTitle(title);
    // Each step runs only if the one before it succeeded.
    if (printer.beginDoc() && printer.writeLine(text) && printer.endDoc())
        return QString();
    // The writer aborts what it started when it goes.
    return printer.lastError();
}

} // namespace kalawa
