#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace kalawa {

class Connection;
class ListGrid;

// "Cara Pembayaran": the payment methods, each marked with whether an order
// paid that way must be settled. A method is added or deleted, never changed.
// When the window closes, the payment-method filters of the window that
// opened it are refilled.
class Tfrcarabayar : public QWidget
{
    Q_OBJECT
public:
    Tfrcarabayar(Connection &connection, QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void reload();
    void JvXPButton1Click();
    void bhapusjualClick();

    Connection &m_connection;
    QWidget *m_owner;
    QLineEdit *m_name;
    QCheckBox *m_needsSettlement;
    ListGrid *m_grid;
};

} // namespace kalawa
