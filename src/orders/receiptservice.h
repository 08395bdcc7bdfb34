#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace kalawa {

struct DepositFlow;
struct Receipt;

// What the sales and deposit windows call to print a receipt they have read
// (salesReceipt, depositReceipt) in the background; it asks nothing of the
// server. Every receipt goes to the default printer; what could not be
// printed is told to the user with the printer system's reason.
class ReceiptService : public QObject
{
    Q_OBJECT
public:
    // window: the owner, parent of the messages.
    explicit ReceiptService(QWidget *window);

    void printSalesReceipt(const Receipt &receipt);

    // The deposit receipt of a transfer of the flow. The HTML form is not
    // printed here: it opens in a Web Preview, from which the user prints.
    void printDepositReceipt(const Receipt &receipt, const DepositFlow &flow);

private:
    void printText(const QString &text, const QString &title);
    void showPreview(const QString &html);
    void notPrinted(const QString &reason);

    QWidget *m_window;
};

// The HTML laid out as a page and printed on the named printer without a
// dialog, one job per copy. Empty when every job was handed over, otherwise
// the reason.
QString printHtml(const QString &html, const QString &printerName, int copies, const QString &title);

} // namespace kalawa
