/*
 * Builds the outlet list tab on top of ListTab. outletList gives the base class its widget names,
 * captions and searchOutlets. searchWork pairs the rows with outletTotals for the same query.
 * Toolbar buttons open a new OutletWindow or an ImportWindow whose imported signal reruns search.
 * Each row action reads the current row's msisdn and then either opens OutletWindow in edit mode,
 * wired to search through edited, or asks first and runs deleteOutlet or requeueOutlet through
 * runRowWork.
 */
#include "outlettab.h"

#include "master/importwindow.h"
#include "master/outlets.h"
#include "master/outletwindow.h"
#include "widgets/messages.h"

namespace kalawa {

namespace {

// The names and captions the list tab is built from; the exportTitle keeps its trailing space, and
// search is used as searchOutlets as it stands.
ListTabDescription outletList()
{
    ListTabDescription list;
    list.fromDate = QStringLiteral("dtpickbeli1");
    list.toDate = QStringLiteral("dtpickbeli2");
    list.dateCaption = QStringLiteral("Tanggal Buat");
    list.searchCaption = QStringLiteral("Cari Data");
    list.searchField = QStringLiteral("ekeybeli");
    list.searchButton = QStringLiteral("BitBtn14");
    list.limitField = QStringLiteral("elimitbeli");
    list.totalLabel = QStringLiteral("ltotbeli");
    list.grid = QStringLiteral("DBGrid3");
    list.exportButton = QStringLiteral("JvXPButton3");
    list.exportCaption = QStringLiteral("Export / Cetak");
    list.exportTitle = QStringLiteral("Data RS ");
    list.search = searchOutlets;
    return list;
}

// The msisdn column of the current row, as text; every row action keys on this value.
QString currentMsisdn(const ListTab &tab)
{
    return tab.currentValue(QStringLiteral("msisdn")).toString();
}

} // namespace

OutletTab::OutletTab(Connection &connection, const Session &session, QWidget *parent)
    : ListTab(connection, outletList(), parent)
    , m_session(session)
{
    addAction(QStringLiteral("BitBtn15"), QStringLiteral("Tambah"), [this] { openNewOutlet(); });
    addAction(QStringLiteral("BitBtn4"), QStringLiteral("Import"), [this] {
        // The import window is parented to the tab's top-level window, and each imported signal
        // reruns this tab's search so the new rows appear.
        auto *import = new ImportWindow(ImportKind::Outlets, this->connection(), m_session, window());
        connect(import, &ImportWindow::imported, this, &ListTab::search);
        import->show();
    });
    addRowAction(QStringLiteral("bubahbeli"), QStringLiteral("Ubah"), [this] { return editCurrentOutlet(); });
    addRowAction(QStringLiteral("bhapusbeli"), QStringLiteral("Hapus"), [this] { return deleteCurrentOutlet(); });
    addRowAction(
        QStringLiteral("BitBtn18"), QStringLiteral("Ulang SMS Buat RS"), [this] { return resendCreateCommand(); });
}

// Captures the query by value, so the work can run later on whatever Connection it is handed; rows
// and totals come from the same query.
std::function<ListFound(Connection &)> OutletTab::searchWork(const ListQuery &query) const
{
    return [query](Connection &connection) {
        return ListFound{searchOutlets(connection, query), outletTotals(connection, query)};
    };
}

// No pointer is kept: the window sets WA_DeleteOnClose in its constructor, so it deletes itself
// when closed.
void OutletTab::openNewOutlet()
{
    (new OutletWindow(connection(), m_session, window()))->show();
}

bool OutletTab::editCurrentOutlet()
{
    auto *outlet = new OutletWindow(connection(), m_session, window());
    connect(outlet, &OutletWindow::edited, this, &ListTab::search);
    // show() must come before editOutlet: a non-spontaneous show clears the MSISDN and resets the
    // form, which would wipe an MSISDN set earlier.
    outlet->show();
    // Setting the MSISDN in edit mode fires textChanged, which loads that outlet's stored values
    // into the form.
    outlet->editOutlet(currentMsisdn(*this));
    return false;
}

bool OutletTab::deleteCurrentOutlet()
{
    // The MSISDN is read before the question, so the row deleted is the one named in the question
    // even if the selection changes meanwhile.
    const QString msisdn = currentMsisdn(*this);
    if (!Messages::question(this, QStringLiteral("Yakin Menghapus RS") + msisdn + QStringLiteral(" ?")))
        return false;
    // The work gets its own copy of the MSISDN; the second callable runs afterwards to report the
    // deletion.
    runRowWork([msisdn](Connection &connection) { deleteOutlet(connection, msisdn); },
        [this] {
            Messages::information(this, QStringLiteral("Data Terhapus"));
            return true;
        });
    return false;
}

bool OutletTab::resendCreateCommand()
{
    const QString msisdn = currentMsisdn(*this);
    if (!Messages::question(this, QStringLiteral("Ulang SMS Create RS ") + msisdn + QStringLiteral(" ?")))
        return false;
    // Unlike deletion, no message follows the requeue; the callable only returns true.
    runRowWork([msisdn](Connection &connection) { requeueOutlet(connection, msisdn); }, [] { return true; });
    return false;
}

} // namespace kalawa
