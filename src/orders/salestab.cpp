/*
 * Builds the sales list tab on ListTab. salesList names the widgets, the two combo boxes add the
 * payment-method and canvaser filters, and each button is tied to an action. A search copies the
 * filter texts into a SalesFilter and returns work that runs searchSales and salesTotals on a
 * connection. Row actions read the selected row's nota, approval, statusbayar and msisdnrs columns
 * and hand them to the shared nota helpers, together with the sales function to run. New, changed
 * and reprinted orders open a SalesOrderWindow, whose orderSaved signal reruns the search.
 */
#include "salestab.h"

#include "base/session.h"
#include "master/filterlists.h"
#include "orders/notaactions.h"
#include "orders/sales.h"
#include "orders/saleswindow.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QLineEdit>

namespace kalawa {

namespace {

// Object names and captions of the tab's widgets, handed to ListTab to build the shared list
// layout.
ListTabDescription salesList()
{
    ListTabDescription list;
    list.fromDate = QStringLiteral("dtpickjual1");
    list.toDate = QStringLiteral("dtpickjual2");
    list.searchCaption = QStringLiteral("Cari Data");
    list.searchField = QStringLiteral("ekeyjual");
    list.searchButton = QStringLiteral("BitBtn9");
    list.limitField = QStringLiteral("elimitj");
    list.totalLabel = QStringLiteral("ltotj");
    list.grid = QStringLiteral("DBGrid2");
    list.exportButton = QStringLiteral("JvXPButton2");
    list.exportCaption = QStringLiteral("Export / Cetak");
    list.exportTitle = QStringLiteral("Data Penjualan ");
    return list;
}

} // namespace

SalesTab::SalesTab(Connection &connection, const Session &session, QWidget *parent)
    : ListTab(connection, salesList(), parent)
    , m_session(session)
    , m_paymentMethod(new QComboBox)
    , m_canvaser(new QComboBox)
{
    m_paymentMethod->setObjectName(QStringLiteral("ccarajual"));
    m_canvaser->setObjectName(QStringLiteral("ccanvasjual"));
    m_canvaser->setEditable(true);
    m_canvaser->setInsertPolicy(QComboBox::NoInsert);
    // Until the main window refills it, the only choice is kAllPaymentMethods, which searches
    // every method.
    setPaymentMethods({kAllPaymentMethods});
    addFilter(QStringLiteral("Cara Bayar"), m_paymentMethod);
    addFilter(QStringLiteral("Canvaser"), m_canvaser);

    addAction(QStringLiteral("BitBtn10"), QStringLiteral("Tambah"), [this] { openOrder(); });
    addRowAction(QStringLiteral("bubahjual"), QStringLiteral("Ubah"), [this] { return changeCurrentOrder(); });
    addRowAction(QStringLiteral("bhapusjual"), QStringLiteral("Hapus"), [this] { return deleteCurrentOrder(); });
    addRowAction(QStringLiteral("BitBtn25"), QStringLiteral("set LUNAS"), [this] { return settleCurrentOrder(); });
    addRowAction(QStringLiteral("bapprov"), QStringLiteral("Approval"), [this] { return approveCurrentOrder(); });
    addRowAction(QStringLiteral("BitBtn28"), QStringLiteral("Print Nota"), [this] { return reprintCurrentOrder(); });
}

void SalesTab::setPaymentMethods(const QStringList &items)
{
    m_paymentMethod->clear();
    m_paymentMethod->addItems(items);
    // Index 0 selects the first item given, so a refill starts from the first method in the list.
    m_paymentMethod->setCurrentIndex(0);
}

void SalesTab::setCanvasers(const QStringList &items)
{
    m_canvaser->clear();
    m_canvaser->addItems(items);
    // With no item selected and an empty edit text, a refill leaves the canvaser filter empty
    // until one is typed or picked.
    m_canvaser->setCurrentIndex(-1);
    m_canvaser->setEditText(QString());
}

std::function<ListFound(Connection &)> SalesTab::searchWork(const ListQuery &query) const
{
    // The filter texts are copied here on the GUI thread. The returned work holds its own copy and
    // reads no widget when it runs.
    const SalesFilter filter{query, m_paymentMethod->currentText(), m_canvaser->currentText()};
    return [filter](Connection &connection) {
        return ListFound{searchSales(connection, filter), salesTotals(connection, filter)};
    };
}

QString SalesTab::currentText(const char *column) const
{
    return currentValue(QLatin1String(column)).toString();
}

SalesOrderWindow *SalesTab::openOrder()
{
    auto *order = new SalesOrderWindow(connection(), m_session, window());
    // A saved order reruns this tab's search, so the list shows it.
    connect(order, &SalesOrderWindow::orderSaved, this, &ListTab::search);
    order->show();
    return order;
}

bool SalesTab::changeCurrentOrder()
{
    // An approved row is one whose approval column is not empty; it is not opened for change.
    if (!currentText("approval").isEmpty()) {
        Messages::information(this, kAlreadyApproved);
        return false;
    }
    SalesOrderWindow *order = openOrder();
    // setChangeMode must come before setNota. Setting the nota text starts loadOrderOfNota, which
    // loads only in change mode.
    order->setChangeMode(true);
    order->setNota(currentText("nota"));
    return false;
}

bool SalesTab::reprintCurrentOrder()
{
    SalesOrderWindow *order = openOrder();
    order->setChangeMode(true);
    // openOrder has already shown the window, and its showEvent clears print-only. Set after show,
    // the flag holds for this order.
    order->setPrintOnly(true);
    order->setNota(currentText("nota"));
    return false;
}

bool SalesTab::deleteCurrentOrder()
{
    // The nota is captured by value, so the deleting work does not read the row again when it
    // runs.
    deleteCurrentNota(this, currentText("nota"), !currentText("approval").isEmpty(), kAlreadyApproved,
        [nota = currentText("nota")](Connection &connection) { return deleteSalesOrder(connection, nota); });
    return false;
}

bool SalesTab::settleCurrentOrder()
{
    const QString nota = currentText("nota");
    // The question names the nota and the outlet; the work captures the nota and the user by
    // value.
    settleCurrentNota(this, nota, currentText("statusbayar"),
        QStringLiteral("Yakin set LUNAS Nota ") + nota + QStringLiteral(", RS = ") + currentText("msisdnrs")
            + QStringLiteral(" ?"),
        [nota, user = m_session.user](Connection &connection) { return settleSalesOrder(connection, nota, user); });
    return false;
}

bool SalesTab::approveCurrentOrder()
{
    const QString nota = currentText("nota");
    // The refusal check and the approval are passed as separate pieces of work, each holding its
    // own copy of the nota.
    approveCurrentNota(
        this, nota, !currentText("approval").isEmpty(),
        QStringLiteral(", RS = ") + currentText("msisdnrs") + QStringLiteral(" ?"),
        [nota](Connection &connection) { return salesApprovalRefusal(connection, nota); },
        [nota, session = m_session](Connection &connection) { return approveSalesOrder(connection, nota, session); });
    return false;
}

} // namespace kalawa
