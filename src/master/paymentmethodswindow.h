#pragma once

#include "master/paymentmethods.h"
#include "widgets/entrywindow.h"

class QCheckBox;
class QLineEdit;

namespace kalawa {

class Connection;
class ListGrid;

// "Cara Pembayaran": the payment methods, each marked with whether an order
// paid that way must be settled. A method is added or deleted, never changed.
// Closing it tells that the payment methods may have changed, so that the
// lists that offer them are refilled.
class PaymentMethodsWindow : public EntryWindow
{
    Q_OBJECT
public:
    PaymentMethodsWindow(Connection &connection, QWidget *owner);

signals:
    void paymentMethodsEdited();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void reload();
    void addMethod();
    void showAdded(const PaymentMethodSave &saved);
    void deleteSelectedMethod();

    Connection &m_connection;
    QLineEdit *m_name;
    QCheckBox *m_needsSettlement;
    ListGrid *m_grid;
};

} // namespace kalawa
