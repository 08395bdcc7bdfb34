/*
 * Screen definitions and the shared entry window for canvasers and agents. partnerScreens holds,
 * per kind, the list tab's names and the window's captions and messages. PartnerWindow and
 * PartnerTab read everything kind-specific from it. The window adds rows through savePartner in
 * the background and loads a row through findPartner when its id changes in edit mode. After each
 * save it writes back the trimmed id and name and reports the MasterSave status.
 */
#include "partnerwindow.h"

#include "base/session.h"
#include "db/dberror.h"
#include "widgets/inputfilters.h"
#include "widgets/messages.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace kalawa {

namespace {

// One plain function per kind, so the search field can take a function address without any
// captured state.
template <PartnerKind kind> ResultSet searchList(Connection &connection, const ListQuery &query)
{
    return searchPartners(connection, kind, query);
}

} // namespace

const PartnerScreens &partnerScreens(PartnerKind kind)
{
    // Designated initialisers must follow PartnerScreens' member order, and the nested list's
    // members must follow ListTabDescription's order, or the code will not compile.
    static const PartnerScreens canvasers{// The list tab and its buttons
        .list = {.fromDate = QStringLiteral("dtpickcanvas1"),
            .toDate = QStringLiteral("dtpickcanvas2"),
            .dateCaption = QStringLiteral("Tanggal Buat"),
            .searchCaption = QStringLiteral("Cari Data"),
            .searchField = QStringLiteral("ecaricanvas"),
            .searchButton = QStringLiteral("bcaricanvas"),
            .limitField = QStringLiteral("elimitcanvas"),
            .totalLabel = QStringLiteral("ltotcanvas"),
            .grid = QStringLiteral("DBGridCanvas"),
            .exportButton = QStringLiteral("jcetakcanvas"),
            .exportCaption = QStringLiteral("Export / Cetak"),
            .exportTitle = QStringLiteral("Data Canvaser "),
            .exportSummary = QString(),
            .search = &searchList<PartnerKind::Canvaser>},
        .add = QStringLiteral("BitBtn16"),
        .import = QStringLiteral("BitBtn22"),
        .edit = QStringLiteral("BitBtn19"),
        .remove = QStringLiteral("BitBtn17"),
        .idColumn = QStringLiteral("idcanvaser"),
        .deleteQuestion = QStringLiteral("Yakin Menghapus Canvaser "),
        // The entry window
        .window = QStringLiteral("Tfrtambahcanvas"),
        .caption = QStringLiteral("Tambah Canvaser"),
        .editCaption = QStringLiteral("Ubah Data Canvaser"),
        .idLabel = QStringLiteral("IDCanvaser"),
        .missingId = QStringLiteral("IDCanvaser belum diisi "),
        .missingName = QStringLiteral("NAMA Canvaser belum diisi "),
        .duplicate = QStringLiteral("Canvaser sudah ada sebelumnya dengan nama "),
        .party = QStringLiteral("Canvaser")};
    // Same layout as the canvaser definition.
    static const PartnerScreens agents{// The list tab and its buttons
        .list = {.fromDate = QStringLiteral("dtpickagen1"),
            .toDate = QStringLiteral("dtpickagen2"),
            .dateCaption = QStringLiteral("Tanggal Buat"),
            .searchCaption = QStringLiteral("Cari Data"),
            .searchField = QStringLiteral("ekeyagen"),
            .searchButton = QStringLiteral("bcariagen"),
            .limitField = QStringLiteral("elimitagen"),
            .totalLabel = QStringLiteral("ltotagen"),
            .grid = QStringLiteral("DBAgenPulsa"),
            .exportButton = QStringLiteral("bexportagen"),
            .exportCaption = QStringLiteral("Export / Cetak"),
            .exportTitle = QStringLiteral("Data Agen "),
            .exportSummary = QString(),
            .search = &searchList<PartnerKind::Agent>},
        .add = QStringLiteral("btambahagen"),
        .import = QStringLiteral("bimportagen"),
        .edit = QStringLiteral("bubahagen"),
        .remove = QStringLiteral("bhapusagen"),
        .idColumn = QStringLiteral("idagen"),
        .deleteQuestion = QStringLiteral("Yakin Menghapus Agen "),
        // The entry window
        .window = QStringLiteral("Tfrtambahagen"),
        .caption = QStringLiteral("Tambah Agen Pulsa"),
        .editCaption = QStringLiteral("Ubah Data Agen"),
        .idLabel = QStringLiteral("ID"),
        .missingId = QStringLiteral("IDAgen belum diisi "),
        .missingName = QStringLiteral("NAMA  belum diisi "),
        .duplicate = QStringLiteral("Agen sudah ada sebelumnya dengan nama "),
        .party = QStringLiteral("Agen")};
    // Every kind other than Canvaser gets the agent definition.
    return kind == PartnerKind::Canvaser ? canvasers : agents;
}

PartnerWindow::PartnerWindow(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent)
    : EntryWindow(parent)
    , m_kind(kind)
    , m_connection(connection)
    , m_session(session)
    , m_id(field(QStringLiteral("eid")))
    , m_name(field(QStringLiteral("enama")))
    , m_phone(field(QStringLiteral("ehp")))
{
    const PartnerScreens &screen = partnerScreens(kind);
    setObjectName(screen.window);
    setWindowTitle(screen.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    // The id box is forced to upper case, and the phone box is limited by allowPhoneNumber.
    forceUpperCase(m_id);
    allowPhoneNumber(m_phone);
    const PartnerTable &table = partnerTable(kind);
    // Each box is tied to the column of this kind's table that it is saved into.
    limitToColumn(m_id, connection, table.table, table.id);
    limitToColumn(m_name, connection, table.table, table.name);
    limitToColumn(m_phone, connection, table.table, table.phone);

    auto *form = new QFormLayout;
    form->addRow(screen.idLabel, m_id);
    form->addRow(QStringLiteral("Nama"), m_name);
    form->addRow(QStringLiteral("Nomor HP"), m_phone);
    auto *save = button(QStringLiteral("JvXPButton1"), QStringLiteral("Simpan "));
    save->setDefault(true);
    auto *done = button(QStringLiteral("speedbutton4"), QStringLiteral("Tutup"));
    setForm(form, {save, done});
    setMinimumWidth(360);

    // Every change to the id, typed or set by editPartner, calls fillFromId.
    connect(m_id, &QLineEdit::textChanged, this, &PartnerWindow::fillFromId);
    connect(save, &QPushButton::clicked, this, [this] { runAfterLookups([this] { this->save(); }); });
    connect(done, &QPushButton::clicked, this, &QWidget::close);
}

void PartnerWindow::editPartner(const QString &id)
{
    // The flag must be set before setText, so the textChanged that follows loads the row.
    m_editMode = true;
    setWindowTitle(partnerScreens(m_kind).editCaption);
    m_id->setText(id);
}

void PartnerWindow::showEvent(QShowEvent *event)
{
    EntryWindow::showEvent(event);
    // Only shows started by the program clear the boxes; a spontaneous show keeps what was typed.
    if (event->spontaneous())
        return;
    // All three boxes are cleared, including the id.
    for (QLineEdit *edit : {m_id, m_name, m_phone})
        edit->clear();
}

void PartnerWindow::fillFromId()
{
    // When adding, a typed id loads nothing.
    if (!m_editMode)
        return;
    // Cleared first, so an id with no row leaves both boxes empty.
    m_name->clear();
    m_phone->clear();
    lookup<std::optional<PartnerInput>>(
        m_id, m_connection,
        [kind = m_kind, id = m_id->text()](Connection &connection) { return findPartner(connection, kind, id); },
        [this](const std::optional<PartnerInput> &partner) {
            // nullopt (no row with that id) leaves the boxes empty.
            if (!partner)
                return;
            m_name->setText(partner->name);
            m_phone->setText(partner->phone);
        });
}

void PartnerWindow::save()
{
    // Initialised in PartnerInput's member order: id, name, phone.
    const PartnerInput partner{m_id->text(), m_name->text(), m_phone->text()};
    runInBackground<std::pair<MasterSave, PartnerInput>>(
        m_connection,
        [partner, kind = m_kind, edit = m_editMode, user = m_session.user](Connection &connection) {
            PartnerInput stored = partner; // trimmed by the save
            // savePartner normalises stored in place, and the pair carries those values back to
            // the window.
            const MasterSave result = savePartner(connection, kind, stored, edit, user, QDateTime::currentDateTime());
            return std::pair{result, stored};
        },
        [this](const std::pair<MasterSave, PartnerInput> &saved) { showSaved(saved.first, saved.second); });
}

void PartnerWindow::showSaved(const MasterSave &result, const PartnerInput &partner)
{
    const PartnerScreens &screen = partnerScreens(m_kind);
    // Trimmed as stored; writing the id back in edit mode loads the row again.
    m_id->setText(partner.id);
    // The name is set after the id, because in edit mode the id's textChanged clears the name and
    // phone.
    m_name->setText(partner.name);
    switch (result.status) {
    // Each status other than Saved shows this kind's message and returns, leaving the form for
    // correction.
    case MasterSave::MissingId: Messages::information(this, screen.missingId); return;
    case MasterSave::MissingName: Messages::information(this, screen.missingName); return;
    // The duplicate message is followed by the name already stored under this id.
    case MasterSave::Duplicate: Messages::information(this, screen.duplicate + result.storedName); return;
    case MasterSave::NotFound:
        Messages::information(this,
            screen.party + QLatin1Char(' ') + partner.id + QStringLiteral(" tidak ditemukan, tidak ada yang diubah"));
        return;
    case MasterSave::Saved: break;
    }
    Messages::information(this, QStringLiteral("Data Tersimpan !"));
    if (m_editMode) {
        // Saving again would write this form over the row once more.
        emit edited();
        close();
        return;
    }
    // The id stays; only the name and phone are emptied for the next entry.
    markSaved();
    m_name->clear();
    m_phone->clear();
}

} // namespace kalawa
