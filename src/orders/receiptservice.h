#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace kalawa {

class Connection;
struct DepositFlow;
struct SalesReceipt;

// What the sales and deposit windows call to print a receipt. The shop's
// settings choose the form: raw text for the LX printer, or HTML. Every
// receipt goes to the default printer; what could not be printed is told
// to the user with the printer system's reason.
class ReceiptService : public QObject
{
    Q_OBJECT
public:
    // cashier: the logged-in user shown on the receipts. window: the owner,
    // parent of the messages.
    ReceiptService(Connection &connection, const QString &cashier, QWidget *window);

    // A sales receipt read by salesReceipt (the window reads it in the background).
    void printSalesReceipt(const SalesReceipt &receipt);

    // The deposit receipt of nota, a transfer of the flow. The HTML form is
    // not printed here: it opens in a Web Preview, from which the user prints.
    void printDepositReceipt(const QString &nota, const DepositFlow &flow);

private:
    void printText(const QString &text, const QString &title);
    void showPreview(const QString &html);
    void notPrinted(const QString &reason);

    Connection &m_connection;
    QString m_cashier;
    QWidget *m_window;
};

// The HTML laid out as a page and printed on the named printer without a
// dialog, one job per copy. Empty when every job was handed over, otherwise
// the reason.
QString printHtml(const QString &html, const QString &printerName, int copies, const QString &title);

} // namespace kalawa
