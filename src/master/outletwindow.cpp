/*
 * Entry form for one row of the rs table, used both to add outlets and to edit one. Each line edit
 * is tied to its rs column, and a show triggered by the program empties the form and loads the
 * default SD name. In edit mode every change to the MSISDN loads that outlet through outletForm.
 * Saving copies the fields into an OutletInput and runs saveOutlet in the background with the
 * session user and the current time. showSaved then writes back the trimmed texts and reports the
 * status: a new entry leaves the window open for the next outlet, while a saved edit emits edited
 * and closes it.
 */
#include "outletwindow.h"

#include "base/session.h"
#include "master/outlets.h"
#include "shop/shopsettings.h"
#include "widgets/inputfilters.h"
#include "widgets/messages.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace kalawa {

OutletWindow::OutletWindow(Connection &connection, const Session &session, QWidget *parent)
    : EntryWindow(parent)
    , m_connection(connection)
    , m_session(session)
    , m_msisdn(field(QStringLiteral("eid")))
    , m_name(field(QStringLiteral("enama")))
    , m_sdName(field(QStringLiteral("enamasd")))
    , m_remark(field(QStringLiteral("eformat")))
    , m_address(new QPlainTextEdit)
    , m_district(field(QStringLiteral("ekec")))
    , m_regency(field(QStringLiteral("ekab")))
    , m_phone(field(QStringLiteral("etelp")))
{
    setObjectName(QStringLiteral("Tfrtambahbeli"));
    setWindowTitle(QStringLiteral("Tambah RS Baru"));
    // Tabs create these windows with new and keep no pointer, so the window frees itself on close.
    setAttribute(Qt::WA_DeleteOnClose);
    m_address->setObjectName(QStringLiteral("malamat"));
    m_address->setTabChangesFocus(true);
    // Four text lines high, and Tab moves focus instead of inserting a tab character.
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 4);
    allowDigits(m_msisdn, QString());
    allowPhoneNumber(m_phone);
    const QString table = QStringLiteral("rs");
    // Each edit is tied by limitToColumn to the rs column its value is saved into.
    limitToColumn(m_msisdn, m_connection, table, QStringLiteral("msisdn"));
    limitToColumn(m_name, m_connection, table, QStringLiteral("namars"));
    limitToColumn(m_sdName, m_connection, table, QStringLiteral("namasd"));
    limitToColumn(m_remark, m_connection, table, QStringLiteral("keterangan"));
    limitToColumn(m_district, m_connection, table, QStringLiteral("kecamatan"));
    limitToColumn(m_regency, m_connection, table, QStringLiteral("kabupaten"));
    limitToColumn(m_phone, m_connection, table, QStringLiteral("notelp"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("MSISDN RS"), m_msisdn);
    form->addRow(QStringLiteral("Nama"), m_name);
    form->addRow(QStringLiteral("Nama SD"), m_sdName);
    form->addRow(QStringLiteral("Keterangan"), m_remark);
    form->addRow(QStringLiteral("Alamat"), m_address);
    form->addRow(QStringLiteral("Kecamatan"), m_district);
    form->addRow(QStringLiteral("Kabupaten"), m_regency);
    form->addRow(QStringLiteral("No Telp Lain"), m_phone);
    auto *save = button(QStringLiteral("JvXPButton1"), QStringLiteral("Simpan "));
    save->setDefault(true);
    auto *done = button(QStringLiteral("speedbutton4"), QStringLiteral("Tutup"));
    setForm(form, {save, done});
    setMinimumWidth(420);

    connect(m_msisdn, &QLineEdit::textChanged, this, &OutletWindow::fillFromMsisdn);
    // The save is wrapped in runAfterLookups rather than called directly from the click.
    connect(save, &QPushButton::clicked, this, [this] { runAfterLookups([this] { this->save(); }); });
    connect(done, &QPushButton::clicked, this, &QWidget::close);
}

void OutletWindow::editOutlet(const QString &msisdn)
{
    // The flag must be set before setText, because the textChanged it fires reaches
    // fillFromMsisdn, which does nothing outside edit mode.
    m_editMode = true;
    setWindowTitle(QStringLiteral("Ubah Data RS"));
    m_msisdn->setText(msisdn);
}

void OutletWindow::showEvent(QShowEvent *event)
{
    EntryWindow::showEvent(event);
    // Spontaneous shows, which the window system sends, keep what was typed; only a show() from
    // the program starts an empty form.
    if (event->spontaneous())
        return;
    m_msisdn->clear();
    resetForm();
}

void OutletWindow::resetForm()
{
    clearForm();
    // The SD name's default comes from the shop settings' namasd; the lookup is attached to the SD
    // name edit.
    lookup<QString>(
        m_sdName, m_connection, [](Connection &connection) { return loadShopSettings(connection).namasd; },
        [this](const QString &sdName) { m_sdName->setText(sdName); });
}

void OutletWindow::clearForm()
{
    // The MSISDN is left alone, because fillFromMsisdn calls this in response to the MSISDN
    // changing.
    for (QLineEdit *edit : {m_name, m_sdName, m_remark, m_district, m_regency, m_phone})
        edit->clear();
    m_address->clear();
}

void OutletWindow::fillFromMsisdn()
{
    // When adding, typing an MSISDN loads nothing, so a new outlet is not filled from an existing
    // row.
    if (!m_editMode)
        return;
    // Cleared first, so no values from a previous MSISDN remain visible while the lookup runs.
    clearForm();
    lookup<OutletInput>(
        m_msisdn, m_connection,
        [msisdn = m_msisdn->text()](Connection &connection) { return outletForm(connection, msisdn); },
        [this](const OutletInput &outlet) {
            m_name->setText(outlet.name);
            m_sdName->setText(outlet.sdName);
            m_remark->setText(outlet.remark);
            m_address->setPlainText(outlet.address);
            m_district->setText(outlet.district);
            m_regency->setText(outlet.regency);
            m_phone->setText(outlet.phone);
        });
}

void OutletWindow::save()
{
    // Positional initialisation: the order must follow OutletInput's members (msisdn, name, SD
    // name, remark, address, district, regency, phone).
    const OutletInput outlet{m_msisdn->text(), m_name->text(), m_sdName->text(), m_remark->text(),
        m_address->toPlainText(), m_district->text(), m_regency->text(), m_phone->text()};
    runInBackground<std::pair<MasterSave, OutletInput>>(
        m_connection,
        [outlet, edit = m_editMode, user = m_session.user](Connection &connection) {
            OutletInput stored = outlet; // trimmed by the save
            // The timestamp is taken when the work runs, not when Save was clicked.
            const MasterSave result = saveOutlet(connection, stored, edit, user, QDateTime::currentDateTime());
            return std::pair{result, stored};
        },
        [this](const std::pair<MasterSave, OutletInput> &saved) { showSaved(saved.first, saved.second); });
}

void OutletWindow::showSaved(const MasterSave &result, const OutletInput &outlet)
{
    // The trimmed texts, as they were (or would have been) stored.
    m_address->setPlainText(outlet.address);
    // Only address, district, regency and phone are written back; the MSISDN, name, SD name and
    // remark keep their typed text.
    m_district->setText(outlet.district);
    m_regency->setText(outlet.regency);
    m_phone->setText(outlet.phone);
    switch (result.status) {
    // Each status other than Saved shows its message and returns, leaving the form as it is for
    // correction.
    case MasterSave::MissingId: Messages::information(this, QStringLiteral("MSISDNRS belum diisi ")); return;
    case MasterSave::MissingName: Messages::information(this, QStringLiteral("NAMA SD belum diisi ")); return;
    case MasterSave::Duplicate:
        // storedName is the name of the row that already has this MSISDN.
        Messages::information(this, QStringLiteral("RS sudah ada sebelumnya dengan nama ") + result.storedName);
        return;
    case MasterSave::NotFound:
        Messages::information(
            this, QStringLiteral("RS ") + outlet.msisdn + QStringLiteral(" tidak ditemukan, tidak ada yang diubah"));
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
    markSaved();
    // Everything except the MSISDN is emptied and the default SD name is loaded again, ready for
    // the next entry.
    resetForm();
}

} // namespace kalawa
