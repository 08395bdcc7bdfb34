#pragma once

#include "orders/sales.h"
#include "widgets/entrywindow.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QStringListModel;
class QTableWidget;

namespace kalawa {

class BigTotal;
class Connection;
struct Session;

// "Tambah Penjualan": one order of credit for one outlet, entered on the
// product catalogue. New, change and print-only modes; on a self-service
// terminal the customer's own order window.
class SalesOrderWindow : public EntryWindow
{
    Q_OBJECT
public:
    SalesOrderWindow(Connection &connection, const Session &session, QWidget *parent = nullptr);

    // Set by the sales tab before it puts a stored nota into the nota field;
    // the caption says which it is.
    void setChangeMode(bool on);
    void setPrintOnly(bool on);
    // Puts a nota into the nota field; in change mode that loads the order.
    void setNota(const QString &nota);
    bool isSelfService() const { return m_selfService; }
    // The self-service terminal: maximized, without border, above every
    // other window, without "Tutup".
    void showAsTerminal();

signals:
    // An order was stored (the sales tab searches again).
    void orderSaved();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct OrderForm;

    // Empties the grid and reads the clock, the self-service right, the
    // catalogue and the lists in the background; a save waits for them.
    void loadForm();
    void showForm(const OrderForm &form);
    void refreshOnActivation();
    // The self-service right as read, and the fields a customer does not get or change.
    void showSelfService(bool selfService);
    void loadOrderOfNota();
    void showOrder(const std::optional<SalesOrder> &order);
    void showOutletName();
    void offerOutlets(const QString &typed);
    void showOutletMatches(const QStringList &matches);
    void findOutletByLastDigits();
    void showCanvaserName();
    void recalculateLine(int row, int column);
    void removeCurrentLine();
    void saveOrder();
    // What follows a save: the message, the receipt, the form ready for the next order.
    void showSaved(SalesMode mode, const SalesSave &saved, bool selfService);
    void printReceipt(SalesMode mode, const QString &nota);
    void readyForNext(SalesMode mode);
    void addRow(const SalesLine &line);
    void updateTotals();
    void fitColumns();
    void lockPrices();
    SalesOrder collect() const;

    Connection &m_connection;
    const Session &m_session;
    bool m_changeMode = false;
    bool m_printOnly = false;
    bool m_selfService = false;
    bool m_filling = false;

    QDateEdit *m_date;
    QLineEdit *m_time;
    QLineEdit *m_nota;
    BigTotal *m_quantityTotal;
    BigTotal *m_total;
    QComboBox *m_outlet;
    QStringListModel *m_outletMatches;
    QLabel *m_outletName;
    QLabel *m_lastDigitsLabel;
    QLineEdit *m_lastDigits;
    QComboBox *m_canvaser;
    QLabel *m_canvaserName;
    QTableWidget *m_grid;
    QComboBox *m_paymentMethod;
    BigTotal *m_total2;
    QPlainTextEdit *m_note;
    QPushButton *m_save;
    QPushButton *m_close;
};

} // namespace kalawa
