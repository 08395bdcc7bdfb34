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

// Every text receipt is this many characters wide.
inline constexpr int kReceiptLineWidth = 29;

// The sales receipt of a nota as the shop's settings have it printed: raw
// text for the LX printer (one copy), or an HTML page in copies copies. Read
// whole before anything prints, so that a window reads it in the background
// and prints without the server.
struct SalesReceipt
{
    bool rawText = false;
    QString content;
    int copies = 1;
};
SalesReceipt salesReceipt(Connection &connection, const QString &cashier, const QString &nota);

} // namespace kalawa
