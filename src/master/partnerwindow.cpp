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

// Where the canvaser and agent windows differ.
struct PartnerTexts
{
    const char *window;
    const char *caption;
    const char *editCaption;
    const char *idLabel;
    const char *missingId;
    const char *missingName;
    const char *duplicate;
};

const PartnerTexts &textsOf(PartnerKind kind)
{
    static const PartnerTexts canvasers{"Tfrtambahcanvas", "Tambah Canvaser", "Ubah Data Canvaser", "IDCanvaser",
        "IDCanvaser belum diisi ", "NAMA Canvaser belum diisi ", "Canvaser sudah ada sebelumnya dengan nama "};
    static const PartnerTexts agents{"Tfrtambahagen", "Tambah Agen Pulsa", "Ubah Data Agen", "ID",
        "IDAgen belum diisi ", "NAMA  belum diisi ", "Agen sudah ada sebelumnya dengan nama "};
    return kind == PartnerKind::Canvaser ? canvasers : agents;
}

} // namespace

PartnerWindow::PartnerWindow(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent)
    : EntryWindow(parent)
    , m_kind(kind)
    , m_connection(connection)
    , m_session(session)
    , m_id(field(QStringLiteral("eid")))
    , m_name(field(QStringLiteral("enama")))
    , m_phone(field(QStringLiteral("ehp")))
{
    const PartnerTexts &texts = textsOf(kind);
    setObjectName(QLatin1String(texts.window));
    setWindowTitle(QString::fromUtf8(texts.caption));
    setAttribute(Qt::WA_DeleteOnClose);
    const PartnerTable &table = partnerTable(kind);
    limitToColumn(m_id, connection, table.table, table.id);
    limitToColumn(m_name, connection, table.table, table.name);
    limitToColumn(m_phone, connection, table.table, table.phone);

    auto *form = new QFormLayout;
    form->addRow(QString::fromUtf8(texts.idLabel), m_id);
    form->addRow(QStringLiteral("Nama"), m_name);
    form->addRow(QStringLiteral("Nomor HP"), m_phone);
    auto *save = button(QStringLiteral("JvXPButton1"), QStringLiteral("Simpan "));
    save->setDefault(true);
    auto *done = button(QStringLiteral("speedbutton4"), QStringLiteral("Tutup"));
    setForm(form, {save, done});
    setMinimumWidth(360);

    connect(m_id, &QLineEdit::textChanged, this, &PartnerWindow::eidChange);
    connect(save, &QPushButton::clicked, this, &PartnerWindow::JvXPButton1Click);
    connect(done, &QPushButton::clicked, this, &QWidget::close);
}

void PartnerWindow::editPartner(const QString &id)
{
    m_editMode = true;
    setWindowTitle(QString::fromUtf8(textsOf(m_kind).editCaption));
    m_id->setText(id);
}

void PartnerWindow::showEvent(QShowEvent *event)
{
    EntryWindow::showEvent(event);
    if (event->spontaneous())
        return;
    for (QLineEdit *edit : {m_id, m_name, m_phone})
        edit->clear();
}

void PartnerWindow::eidChange()
{
    if (!m_editMode)
        return;
    m_name->clear();
    m_phone->clear();
    try {
        if (const std::optional<PartnerInput> partner = findPartner(m_connection, m_kind, m_id->text())) {
            m_name->setText(partner->name);
            m_phone->setText(partner->phone);
        }
    } catch (const DbError &error) {
        Messages::databaseError(this, error);
    }
}

void PartnerWindow::JvXPButton1Click()
{
    const PartnerTexts &texts = textsOf(m_kind);
    PartnerInput partner{m_id->text(), m_name->text(), m_phone->text()};
    MasterSave result;
    try {
        result = savePartner(m_connection, m_kind, partner, m_editMode, m_session.user, QDateTime::currentDateTime());
    } catch (const DbError &error) {
        Messages::databaseError(this, error);
        return;
    }
    // Trimmed as stored; writing the id back in edit mode loads the row again.
    m_id->setText(partner.id);
    m_name->setText(partner.name);
    switch (result.status) {
    case MasterSave::MissingId: Messages::information(this, QString::fromUtf8(texts.missingId)); return;
    case MasterSave::MissingName: Messages::information(this, QString::fromUtf8(texts.missingName)); return;
    case MasterSave::Duplicate:
        Messages::information(this, QString::fromUtf8(texts.duplicate) + result.storedName);
        return;
    case MasterSave::Saved: break;
    }
    Messages::information(this, QStringLiteral("Data Tersimpan !"));
    m_name->clear();
    m_phone->clear();
}

} // namespace kalawa
