#include "partnertab.h"

#include "master/importwindow.h"
#include "master/partnerwindow.h"
#include "widgets/messages.h"

namespace kalawa {

namespace {

// Where the canvaser and agent tabs differ.
struct PartnerTabNames
{
    ListTabDescription list;
    QString add, import, edit, remove;
    QString idColumn;
    QString deleteQuestion;
};

PartnerTabNames namesOf(PartnerKind kind)
{
    const bool canvasers = kind == PartnerKind::Canvaser;
    const auto pick = [canvasers](const char *canvaser, const char *agent) {
        return QString::fromLatin1(canvasers ? canvaser : agent);
    };
    PartnerTabNames names;
    ListTabDescription &list = names.list;
    list.fromDate = pick("dtpickcanvas1", "dtpickagen1");
    list.toDate = pick("dtpickcanvas2", "dtpickagen2");
    list.dateCaption = QStringLiteral("Tanggal Buat");
    list.searchCaption = QStringLiteral("Cari Data");
    list.searchField = pick("ecaricanvas", "ekeyagen");
    list.searchButton = pick("bcaricanvas", "bcariagen");
    list.limitField = pick("elimitcanvas", "elimitagen");
    list.totalLabel = pick("ltotcanvas", "ltotagen");
    list.grid = pick("DBGridCanvas", "DBAgenPulsa");
    list.exportButton = pick("jcetakcanvas", "bexportagen");
    list.exportCaption = QStringLiteral("Export / Cetak");
    list.exportTitle = pick("Data Canvaser ", "Data Agen ");
    list.search
        = [kind](Connection &connection, const ListQuery &query) { return searchPartners(connection, kind, query); };
    names.add = pick("BitBtn16", "btambahagen");
    names.import = pick("BitBtn22", "bimportagen");
    names.edit = pick("BitBtn19", "bubahagen");
    names.remove = pick("BitBtn17", "bhapusagen");
    names.idColumn = pick("idcanvaser", "idagen");
    names.deleteQuestion = pick("Yakin Menghapus Canvaser ", "Yakin Menghapus Agen ");
    return names;
}

} // namespace

PartnerTab::PartnerTab(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent)
    : ListTab(connection, namesOf(kind).list, parent)
    , m_kind(kind)
    , m_session(session)
{
    const PartnerTabNames names = namesOf(kind);
    addAction(names.add, QStringLiteral("Tambah"), [this] { addClick(); });
    addAction(names.import, QStringLiteral("Import"), [this] {
        const ImportKind list = m_kind == PartnerKind::Canvaser ? ImportKind::Canvasers : ImportKind::Agents;
        (new ImportWindow(list, this->connection(), m_session, window()))->show();
    });
    addRowAction(names.edit, QStringLiteral("Ubah"), [this] { return editClick(); });
    addRowAction(names.remove, QStringLiteral("Hapus"), [this] { return deleteClick(); });
}

void PartnerTab::addClick()
{
    (new PartnerWindow(m_kind, connection(), m_session, window()))->show();
}

bool PartnerTab::editClick()
{
    auto *partner = new PartnerWindow(m_kind, connection(), m_session, window());
    partner->show();
    partner->editPartner(currentValue(namesOf(m_kind).idColumn).toString());
    return false;
}

bool PartnerTab::deleteClick()
{
    const PartnerTabNames names = namesOf(m_kind);
    const QString id = currentValue(names.idColumn).toString();
    if (!Messages::question(this, names.deleteQuestion + id + QStringLiteral(" ?")))
        return false;
    deletePartner(connection(), m_kind, id);
    Messages::information(this, QStringLiteral("Data Terhapus"));
    return true;
}

} // namespace kalawa
