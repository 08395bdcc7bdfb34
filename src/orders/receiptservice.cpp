/*
 * Turns a receipt into printed output or a preview for the order windows. Raw-text receipts go to
 * printRawText with a title, sales HTML is laid out by printHtml on the default printer, and
 * deposit HTML is written to a report file and opened in a WebPreviewWindow. Failures come back as
 * reason strings, where empty means success, and are shown through Messages with m_window as
 * parent, which is also the service's QObject parent.
 */
#include "receiptservice.h"

#include "orders/deposits.h"
#include "orders/receiptdata.h"
#include "output/listexport.h"
#include "output/rawprinter.h"
#include "output/webpreviewwindow.h"
#include "widgets/messages.h"

#include <QPrinter>
#include <QTextDocument>
#include <QWidget>

namespace kalawa {

namespace {

const QString kSalesTitle = QStringLiteral("Nota Vurori Devodu");

QString depositTitle(const DepositFlow &flow)
{
    // The title names the partner kind: Canvaser gets its own title, and any other kind gets the
    // agent title.
    return flow.partner == PartnerKind::Canvaser ? QStringLiteral("Nota Deposit Canvaser")
                                                 : QStringLiteral("Nota Deposit Agen");
}

} // namespace

ReceiptService::ReceiptService(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

void ReceiptService::printSalesReceipt(const Receipt &receipt)
{
    if (receipt.rawText) {
        printText(receipt.content, kSalesTitle);
        return;
    }
    QString reason;
    // defaultPrinterName writes its reason when it returns no name. An empty name therefore skips
    // printing, and that reason alone reaches notPrinted.
    const QString printer = defaultPrinterName(&reason);
    if (!printer.isEmpty())
        reason = printHtml(receipt.content, printer, receipt.copies, kSalesTitle);
    if (!reason.isEmpty())
        notPrinted(reason);
}

void ReceiptService::printDepositReceipt(const Receipt &receipt, const DepositFlow &flow)
{
    if (receipt.rawText)
        printText(receipt.content, depositTitle(flow));
    else
        showPreview(receipt.content);
}

void ReceiptService::showPreview(const QString &html)
{
    const QByteArray page = html.toUtf8();
    const QString path = reportPath();
    // When the file cannot be written, no preview opens and the error names the path. Otherwise
    // the window gets the same bytes that were saved, together with their path.
    if (!savePage(path, page)) {
        Messages::error(m_window, QStringLiteral("Gagal menulis file ") + path);
        return;
    }
    (new WebPreviewWindow(page, path, m_window))->show();
}

void ReceiptService::printText(const QString &text, const QString &title)
{
    const QString reason = printRawText(text, title);
    if (reason.isEmpty())
        Messages::information(m_window, QStringLiteral("Cetak ke Printer LX"));
    else
        notPrinted(reason);
}

void ReceiptService::notPrinted(const QString &reason)
{
    Messages::error(m_window, QStringLiteral("Nota tidak tercetak: ") + reason);
}

QString printHtml(const QString &html, const QString &printerName, int copies, const QString &title)
{
    QTextDocument document;
    document.setHtml(html);
    // A copies value of zero or less starts no job and returns empty, which callers count as
    // printed.
    for (int copy = 0; copy < copies; ++copy) {
        // A fresh QPrinter for each copy makes each copy its own job. The first copy that fails
        // returns its reason, and the remaining copies are not started.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(printerName);
        // Qt falls back to a PDF file when it does not know the printer.
        if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName() != printerName)
            return QStringLiteral("printer \"%1\" tidak dikenal").arg(printerName);
        printer.setDocName(title);
        document.print(&printer);
        if (printer.printerState() == QPrinter::Error)
            return QStringLiteral("printer \"%1\" menolak dokumen").arg(printerName);
    }
    return QString();
}

} // namespace kalawa
