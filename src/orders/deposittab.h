#pragma once

#include "master/partners.h"
#include "widgets/listtab.h"

#include <QStringList>

class QComboBox;

namespace kalawa {

struct DepositFlow;
struct Session;
class DepositWindow;

// "Deposit MKIOS" (transfers to canvasers) and "Deposit Agen": the transfers
// within the dates, the entry window for new and reprinted transfers,
// delete, settlement and approval.
class DepositTab : public ListTab
{
    Q_OBJECT
public:
    DepositTab(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent = nullptr);

    // Refilled by the main window at activation and after the payment methods change.
    void setPaymentMethods(const QStringList &items);

protected:
    std::function<ListFound(Connection &)> searchWork(const ListQuery &query) const override;

private:
    DepositWindow *openTransfer();
    bool reprintCurrentTransfer();
    bool deleteCurrentTransfer();
    bool settleCurrentTransfer();
    bool approveCurrentTransfer();
    QString currentText(const QString &column) const;
    // ", Canvaser = <id>, Sebesar = <amount> ?" of the current row.
    QString aboutCurrent() const;

    const DepositFlow &m_flow;
    const Session &m_session;
    PartnerKind m_kind;
    QComboBox *m_paymentMethod;
};

} // namespace kalawa
