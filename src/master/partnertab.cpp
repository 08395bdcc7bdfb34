/*
 * List tab shared by the canvaser and agent lists; the kind chosen at construction picks every
 * widget name, column and message through partnerScreens. Add opens a new PartnerWindow, Import
 * opens an ImportWindow for the matching import kind, and both row actions key on the id column of
 * the current row. A saved edit or a finished import reruns search.
 */
#include "partnertab.h"

#include "master/importwindow.h"
#include "master/partnerwindow.h"
#include "widgets/messages.h"

namespace kalawa {

PartnerTab::PartnerTab(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent)
    : ListTab(connection, partnerScreens(kind).list, parent)
    , m_kind(kind)
    , m_session(session)
{
    // One lookup of the names for this kind serves all the buttons below.
    const PartnerScreens &screen = partnerScreens(kind);
    addAction(screen.add, QStringLiteral("Tambah"), [this] { openNewPartner(); });
    addAction(screen.import, QStringLiteral("Import"), [this] {
        // The import kind follows m_kind, so each tab imports into its own list.
        const ImportKind list = m_kind == PartnerKind::Canvaser ? ImportKind::Canvasers : ImportKind::Agents;
        auto *import = new ImportWindow(list, this->connection(), m_session, window());
        connect(import, &ImportWindow::imported, this, &ListTab::search);
        import->show();
    });
    addRowAction(screen.edit, QStringLiteral("Ubah"), [this] { return editCurrentPartner(); });
    addRowAction(screen.remove, QStringLiteral("Hapus"), [this] { return deleteCurrentPartner(); });
}

void PartnerTab::openNewPartner()
{
    (new PartnerWindow(m_kind, connection(), m_session, window()))->show();
}

bool PartnerTab::editCurrentPartner()
{
    auto *partner = new PartnerWindow(m_kind, connection(), m_session, window());
    connect(partner, &PartnerWindow::edited, this, &ListTab::search);
    // show() must precede editPartner: a program-driven show clears the id box, which would wipe
    // an id set earlier.
    partner->show();
    partner->editPartner(currentValue(partnerScreens(m_kind).idColumn).toString());
    return false;
}

bool PartnerTab::deleteCurrentPartner()
{
    const PartnerScreens &screen = partnerScreens(m_kind);
    // The id is read before the question, so the deletion matches the id named in it.
    const QString id = currentValue(screen.idColumn).toString();
    if (!Messages::question(this, screen.deleteQuestion + id + QStringLiteral(" ?")))
        return false;
    // Kind and id are copied into the work, so it does not touch the tab.
    runRowWork([kind = m_kind, id](Connection &connection) { deletePartner(connection, kind, id); },
        [this] {
            Messages::information(this, QStringLiteral("Data Terhapus"));
            return true;
        });
    return false;
}

} // namespace kalawa
