#pragma once

#include "widgets/listtab.h"

#include <QStringList>

class QComboBox;

namespace kalawa {

struct Session;
class SalesOrderWindow;

// The "Penjualan" tab: the order lines within the dates, the order window for
// new, changed and reprinted orders, delete, settlement and approval.
class SalesTab : public ListTab
{
    Q_OBJECT
public:
    SalesTab(Connection &connection, const Session &session, QWidget *parent = nullptr);

    // Refilled by the main window at activation and after the payment methods change.
    void setPaymentMethods(const QStringList &items);
    void setCanvasers(const QStringList &items);

protected:
    std::function<ListFound(Connection &)> searchWork(const ListQuery &query) const override;

private:
    SalesOrderWindow *openOrder();
    bool changeCurrentOrder();
    bool reprintCurrentOrder();
    bool deleteCurrentOrder();
    bool settleCurrentOrder();
    bool approveCurrentOrder();
    QString currentText(const char *column) const;

    const Session &m_session;
    QComboBox *m_paymentMethod;
    QComboBox *m_canvaser;
};

} // namespace kalawa
