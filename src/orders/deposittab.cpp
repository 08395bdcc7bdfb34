#include "deposittab.h"

#include "base/session.h"
#include "master/filterlists.h"
#include "orders/deposits.h"
#include "orders/depositwindow.h"
#include "orders/notaactions.h"
#include "orders/notatable.h"
#include "widgets/messages.h"

#include <QComboBox>

namespace kalawa {

namespace {

// The names of one tab's controls.
struct DepositTabNames
{
    const char *fromDate;
    const char *toDate;
    const char *paymentMethod;
    const char *searchField;
    const char *limitField;
    const char *totalLabel;
    const char *searchButton;
    const char *add;
    const char *remove;
    const char *print;
    const char *settle;
    const char *approve;
    const char *exportButton;
    const char *grid;
    const char *exportTitle;
};

const DepositTabNames &tabNames(PartnerKind kind)
{
    static const DepositTabNames canvasers{"etanggaltrf1", "etanggaltrf2", "ccaracanvaser", "ecaritrf", "Edit1",
        "ltottransfer", "bcaritrf", "BitBtn23", "bhapustrans", "BitBtn20", "BitBtn24", "baprovtransfer", "JvXPButton1",
        "DBGDep", "Data Deposit Canvaser "};
    static const DepositTabNames agents{"dtpickdepagen1", "dtpickdepagen2", "ccaradepagen", "ekeydepagen",
        "elimitdepagen", "ltotdepagen", "bcaridepagen", "btambahdepagen", "bhapusdepagen", "bprintnotadepagen",
        "bsetlunasagen", "bapprovdepagen", "JvXPButton7", "DBGDepAgen", "Data Deposit Agen "};
    return kind == PartnerKind::Canvaser ? canvasers : agents;
}

ListTabDescription depositList(const DepositTabNames &names, const std::function<ResultSet(const ListQuery &)> &search)
{
    ListTabDescription list;
    list.fromDate = QLatin1String(names.fromDate);
    list.toDate = QLatin1String(names.toDate);
    list.searchCaption = QStringLiteral("Cari Data");
    list.searchField = QLatin1String(names.searchField);
    list.searchButton = QLatin1String(names.searchButton);
    list.limitField = QLatin1String(names.limitField);
    list.totalLabel = QLatin1String(names.totalLabel);
    list.grid = QLatin1String(names.grid);
    list.exportButton = QLatin1String(names.exportButton);
    list.exportCaption = QStringLiteral("Export / Cetak");
    list.exportTitle = QLatin1String(names.exportTitle);
    list.search = [search](Connection &, const ListQuery &query) { return search(query); };
    // idx, nota, catatan, carabayar, statusbayar, approval, flag, formatsms, respond
    list.columnWidths = {{0, 30}, {3, 60}, {6, 120}, {7, 80}, {8, 120}, {9, 100}, {10, 150}, {11, 150}, {12, 200}};
    return list;
}

} // namespace

DepositTab::DepositTab(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent)
    : ListTab(connection,
        depositList(tabNames(kind), [this](const ListQuery &query) { return searchWithTotals(query); }), parent)
    , m_flow(depositFlow(kind))
    , m_session(session)
    , m_kind(kind)
    , m_paymentMethod(new QComboBox)
{
    const DepositTabNames &names = tabNames(kind);
    m_paymentMethod->setObjectName(QLatin1String(names.paymentMethod));
    setPaymentMethods({kAllPaymentMethods});
    addFilter(QStringLiteral("Cara Bayar"), m_paymentMethod);

    addAction(QLatin1String(names.add), QStringLiteral("Tambah"), [this] { openTransfer(); });
    addRowAction(QLatin1String(names.remove), QStringLiteral("Hapus"), [this] { return deleteClick(); });
    addRowAction(QLatin1String(names.print), QStringLiteral("Print Nota"), [this] { return printClick(); });
    addRowAction(QLatin1String(names.settle), QStringLiteral("set LUNAS"), [this] { return settleClick(); });
    addRowAction(QLatin1String(names.approve), QStringLiteral("Approval"), [this] { return approveClick(); });
}

void DepositTab::setPaymentMethods(const QStringList &items)
{
    m_paymentMethod->clear();
    m_paymentMethod->addItems(items);
    m_paymentMethod->setCurrentIndex(0);
}

ResultSet DepositTab::searchWithTotals(const ListQuery &query)
{
    const DepositFilter filter{query, m_paymentMethod->currentText()};
    emit totalsChanged(depositTotals(connection(), filter, m_flow));
    return searchDeposits(connection(), filter, m_flow);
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
    auto *transfer = new DepositWindow(m_kind, connection(), m_session, window());
    connect(transfer, &DepositWindow::transferSaved, this, &ListTab::search);
    transfer->show();
    return transfer;
}

bool DepositTab::printClick()
{
    DepositWindow *transfer = openTransfer();
    transfer->setPrintOnly(true);
    transfer->setNota(currentText("nota"));
    return false;
}

bool DepositTab::deleteClick()
{
    const QString approved = QStringLiteral("Tidak dapat dihapus, sudah diapproval !");
    const QString nota = currentText("nota");
    if (!currentText("approval").isEmpty()) {
        Messages::information(this, approved);
        return false;
    }
    if (!Messages::question(this, "Yakin Menghapus nota " + nota + " ?"))
        return false;
    // Approved meanwhile on another workstation: the stored state decides.
    if (!deleteUnapprovedNota(connection(), m_flow.table, nota)) {
        Messages::information(this, approved);
        return true;
    }
    Messages::information(this, QStringLiteral("Data Terhapus"));
    return true;
}

bool DepositTab::settleClick()
{
    const QString nota = currentText("nota");
    return settleCurrentNota(this, nota, currentText("statusbayar"), "Yakin Melunaskan Nota " + nota + aboutCurrent(),
        [&] { settleNota(connection(), m_flow.table, nota, m_session.user); });
}

bool DepositTab::approveClick()
{
    const QString nota = currentText("nota");
    return approveCurrentNota(
        this, nota, !currentText("approval").isEmpty(), aboutCurrent(),
        [&] { return notaNeedsSettlement(connection(), m_flow.table, nota); },
        [&] { return approveDeposit(connection(), m_flow, nota, m_session); });
}

} // namespace kalawa
