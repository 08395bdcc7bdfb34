/*
 * One class serves both deposit tabs, and the partner kind chooses the fixed control names and the
 * DepositFlow. searchWork copies the filter into a lambda that the list runs, and the lambda
 * returns the rows and the total line. The row actions read the nota, approval and payment status
 * of the current row. They then give a confirmation text and lambdas that use the connection to
 * the shared nota helpers, which do the asking and the database work. New transfers and reprints
 * open a DepositWindow, and a saved transfer runs the search again.
 */
#include "deposittab.h"

#include "base/session.h"
#include "master/filterlists.h"
#include "orders/deposits.h"
#include "orders/depositwindow.h"
#include "orders/notaactions.h"
#include "widgets/messages.h"

#include <QComboBox>

namespace kalawa {

namespace {

// The list of one tab, without its search, and its own controls.
struct DepositTabNames
{
    ListTabDescription list;
    QString paymentMethod;
    QString add;
    QString remove;
    QString print;
    QString settle;
    QString approve;
};

// The names are built once, so the ListTabDescription that goes to the base constructor stays
// valid.
const DepositTabNames &tabNames(PartnerKind kind)
{
    static const DepositTabNames canvasers{// The list
        .list = {.fromDate = QStringLiteral("etanggaltrf1"),
            .toDate = QStringLiteral("etanggaltrf2"),
            .searchCaption = QStringLiteral("Cari Data"),
            .searchField = QStringLiteral("ecaritrf"),
            .searchButton = QStringLiteral("bcaritrf"),
            .limitField = QStringLiteral("Edit1"),
            .totalLabel = QStringLiteral("ltottransfer"),
            .grid = QStringLiteral("DBGDep"),
            .exportButton = QStringLiteral("JvXPButton1"),
            .exportCaption = QStringLiteral("Export / Cetak"),
            .exportTitle = QStringLiteral("Data Deposit Canvaser "),
            .exportSummary = QString(),
            .search = {}}, // the tab's own, with its payment method
        // The tab's own controls
        .paymentMethod = QStringLiteral("ccaracanvaser"),
        .add = QStringLiteral("BitBtn23"),
        .remove = QStringLiteral("bhapustrans"),
        .print = QStringLiteral("BitBtn20"),
        .settle = QStringLiteral("BitBtn24"),
        .approve = QStringLiteral("baprovtransfer")};
    static const DepositTabNames agents{// The list
        .list = {.fromDate = QStringLiteral("dtpickdepagen1"),
            .toDate = QStringLiteral("dtpickdepagen2"),
            .searchCaption = QStringLiteral("Cari Data"),
            .searchField = QStringLiteral("ekeydepagen"),
            .searchButton = QStringLiteral("bcaridepagen"),
            .limitField = QStringLiteral("elimitdepagen"),
            .totalLabel = QStringLiteral("ltotdepagen"),
            .grid = QStringLiteral("DBGDepAgen"),
            .exportButton = QStringLiteral("JvXPButton7"),
            .exportCaption = QStringLiteral("Export / Cetak"),
            .exportTitle = QStringLiteral("Data Deposit Agen "),
            .exportSummary = QString(),
            .search = {}}, // the tab's own, with its payment method
        // The tab's own controls
        .paymentMethod = QStringLiteral("ccaradepagen"),
        .add = QStringLiteral("btambahdepagen"),
        .remove = QStringLiteral("bhapusdepagen"),
        .print = QStringLiteral("bprintnotadepagen"),
        .settle = QStringLiteral("bsetlunasagen"),
        .approve = QStringLiteral("bapprovdepagen")};
    return kind == PartnerKind::Canvaser ? canvasers : agents;
}

} // namespace

DepositTab::DepositTab(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent)
    : ListTab(connection, tabNames(kind).list, parent)
    , m_flow(depositFlow(kind))
    , m_session(session)
    , m_kind(kind)
    , m_paymentMethod(new QComboBox)
{
    const DepositTabNames &names = tabNames(kind);
    m_paymentMethod->setObjectName(names.paymentMethod);
    // Until setPaymentMethods is called again, the only choice is all payment methods. Index 0 is
    // selected after every refill.
    setPaymentMethods({kAllPaymentMethods});
    addFilter(QStringLiteral("Cara Bayar"), m_paymentMethod);

    addAction(names.add, QStringLiteral("Tambah"), [this] { openTransfer(); });
    addRowAction(names.remove, QStringLiteral("Hapus"), [this] { return deleteCurrentTransfer(); });
    addRowAction(names.print, QStringLiteral("Print Nota"), [this] { return reprintCurrentTransfer(); });
    addRowAction(names.settle, QStringLiteral("set LUNAS"), [this] { return settleCurrentTransfer(); });
    addRowAction(names.approve, QStringLiteral("Approval"), [this] { return approveCurrentTransfer(); });
}

void DepositTab::setPaymentMethods(const QStringList &items)
{
    m_paymentMethod->clear();
    m_paymentMethod->addItems(items);
    m_paymentMethod->setCurrentIndex(0);
}

std::function<ListFound(Connection &)> DepositTab::searchWork(const ListQuery &query) const
{
    // The payment method is read when the search is built, so changing it during a search does not
    // affect that search. The flow is captured by reference; this works because depositFlow
    // returns a static object.
    const DepositFilter filter{query, m_paymentMethod->currentText()};
    return [filter, &flow = m_flow](Connection &connection) {
        return ListFound{searchDeposits(connection, filter, flow), depositTotals(connection, filter, flow)};
    };
}

QString DepositTab::currentText(const QString &column) const
{
    return displayText(currentValue(column));
}

QString DepositTab::aboutCurrent() const
{
    return ", " + m_flow.party + " = " + currentText(m_flow.idColumn) + ", Sebesar = " + currentText("nominal") + " ?";
}

DepositWindow *DepositTab::openTransfer()
{
    // The window's parent is the main window, not this tab. Each saved transfer runs the tab's
    // search again.
    auto *transfer = new DepositWindow(m_kind, connection(), m_session, window());
    connect(transfer, &DepositWindow::transferSaved, this, &ListTab::search);
    transfer->show();
    return transfer;
}

bool DepositTab::reprintCurrentTransfer()
{
    DepositWindow *transfer = openTransfer();
    transfer->setPrintOnly(true);
    // In print-only mode the window's save only checks the input and writes nothing, as
    // saveDeposit shows.
    transfer->setNota(currentText("nota"));
    return false;
}

bool DepositTab::deleteCurrentTransfer()
{
    // A row that already has an approval is refused with the given message. The nota is copied
    // into the lambda when the button is clicked.
    deleteCurrentNota(this, currentText("nota"), !currentText("approval").isEmpty(),
        QStringLiteral("Tidak dapat dihapus, sudah diapproval !"),
        [nota = currentText("nota"), &flow = m_flow](
            Connection &connection) { return deleteDeposit(connection, flow, nota); });
    return false;
}

bool DepositTab::settleCurrentTransfer()
{
    const QString nota = currentText("nota");
    // The row's statusbayar goes to the helper together with the confirmation text, which names
    // the nota, the partner id and the amount.
    settleCurrentNota(this, nota, currentText("statusbayar"), "Yakin Melunaskan Nota " + nota + aboutCurrent(),
        [nota, user = m_session.user, &flow = m_flow](
            Connection &connection) { return settleDeposit(connection, flow, nota, user); });
    return false;
}

bool DepositTab::approveCurrentTransfer()
{
    const QString nota = currentText("nota");
    // The first lambda asks for a refusal. The second one approves, using a copy of the session.
    approveCurrentNota(
        this, nota, !currentText("approval").isEmpty(), aboutCurrent(),
        [nota, &flow = m_flow](Connection &connection) { return depositApprovalRefusal(connection, flow, nota); },
        [nota, session = m_session, &flow = m_flow](
            Connection &connection) { return approveDeposit(connection, flow, nota, session); });
    return false;
}

} // namespace kalawa
