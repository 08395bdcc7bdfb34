#pragma once

#include <QString>

// The receipts of a stored nota: the values come from the order's rows and
// the shop settings, the layouts from output/receipts.h. cashier is the
// logged-in user shown on every receipt. A nota without rows gives a receipt
// of empty values. Statements that fail throw DbError.
namespace kalawa {

class Connection;
struct DepositFlow;
struct ShopSettings;

// The HTML sales receipt of the nota's own lines.
QString salesReceiptHtml(Connection &connection, const ShopSettings &shop, const QString &cashier, const QString &nota);
QString salesReceiptText(Connection &connection, const ShopSettings &shop, const QString &cashier, const QString &nota,
    int pageLines, int width);
// The body of the HTML deposit receipt; receiptHead() precedes it on a page.
QString depositReceiptHtml(Connection &connection, const ShopSettings &shop, const DepositFlow &flow,
    const QString &cashier, const QString &nota);
QString depositReceiptText(Connection &connection, const ShopSettings &shop, const DepositFlow &flow,
    const QString &cashier, const QString &nota, int pageLines, int width);

// A receipt as the shop's settings have it printed: raw text for the LX
// printer (one copy), or an HTML page. Read whole before anything prints, so
// that a window reads it in the background and prints without the server.
struct Receipt
{
    bool rawText = false;
    QString content;
    int copies = 1; // of the HTML page
};
// The sales receipt of a nota; its HTML page prints in the copies the settings ask for.
Receipt salesReceipt(Connection &connection, const QString &cashier, const QString &nota);
// The deposit receipt of nota, a transfer of the flow; its HTML page
// (receiptHead() and the body) opens in a preview, from which the user prints.
Receipt depositReceipt(Connection &connection, const DepositFlow &flow, const QString &cashier, const QString &nota);

} // namespace kalawa
