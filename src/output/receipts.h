#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Receipt ("nota") layouts: the sales and deposit receipts as HTML and as raw
// text for the LX printer, pure functions over plain values. The order core
// gathers those values from the database.
namespace kalawa {

// Copies of the HTML sales receipt: exactly 2 prints twice, any other value once.
int htmlCopies(int jumlahprint);

// An amount as the receipts print it: the number with a comma as decimal
// mark, its whole part grouped by thousands (1234,5 -> "1.234,5").
QString groupedAmount(double value);

// "&", "<" and ">" of a stored text, so it shows as text in a receipt page.
QString htmlText(const QString &text);

struct HtmlSalesLine
{
    QString productName;
    double qty = 0;
    double price = 0;
};

struct HtmlSalesReceipt
{
    QString header;
    QString footer;
    int fontSize = 0;
    QString nota;
    QString cashier;
    QString date; // "yyyy-mm-dd"
    QString time;
    QString msisdn;
    QString outletName;
    QList<HtmlSalesLine> lines;
};

QString layoutNotaJual(const HtmlSalesReceipt &receipt);

struct TextReceiptLine
{
    QString productName;
    double qty = 0;
    double subtotal = 0;
};

struct TextReceipt
{
    QString header;
    QString footer;
    QDate date;
    QString id; // outlet MSISDN, canvaser or agent id
    QString name;
    QString nota;
    QString cashier;
    bool deposit = false; // one DEPOSIT line of the total instead of product lines
    QList<TextReceiptLine> lines;
    double total = 0; // grandtotal or nominal
};

// Every line ends with CR LF; the page is filled up to pageLines (no fill
// when pageLines is 0 or less), then two more line ends follow.
QString layoutTextReceipt(const TextReceipt &receipt, int pageLines, int width);

struct HtmlDepositReceipt
{
    QString header;
    QString footer;
    QDate date;
    bool agent = false; // depositagen; otherwise transferdeposit (canvaser)
    QString id;
    QString name;
    QString nota;
    QString cashier;
    QString time; // when the receipt was made
    double nominal = 0;
};

QString layoutNotaDeposit(const HtmlDepositReceipt &receipt);

// The head block that precedes the HTML deposit receipt.
QString receiptHead();

} // namespace kalawa
