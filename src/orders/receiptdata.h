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

} // namespace kalawa
