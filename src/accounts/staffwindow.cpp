/*
 * Editor for one staff account: a user id field cut to the size of useram.userid, a password field
 * and one check box per rightTable() entry. In edit mode each change of the id loads that
 * account's stored rights in the background and ticks the boxes. Save waits for pending lookups,
 * gathers the fields into a StaffAccount and runs saveStaff in the background; showSaved reports
 * the outcome. The window deletes itself when closed.
 */
#include "staffwindow.h"

#include "accounts/staff.h"
#include "widgets/inputfilters.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalawa {

StaffWindow::StaffWindow(Connection &connection, QWidget *parent)
    : EntryWindow(parent)
    , m_connection(connection)
    , m_name(new QLineEdit)
    , m_pass(new QLineEdit)
{
    setObjectName(QStringLiteral("Tfrtambahoperator"));
    setWindowTitle(QStringLiteral("Tambah Staff"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_name->setObjectName(QStringLiteral("enama"));
    limitToColumn(m_name, m_connection, QStringLiteral("useram"), QStringLiteral("userid"));
    m_pass->setObjectName(QStringLiteral("epass"));
    m_pass->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("User ID"), m_name);
    form->addRow(QStringLiteral("Password"), m_pass);

    auto *boxes = new QGridLayout;
    int shown = 0;
    // Every right gets a box in table order, so m_rights index i matches rightKeys() index i,
    // which saveStaff reads by position.
    for (const StaffRight &right : rightTable()) {
        auto *box = new QCheckBox(right.caption);
        box->setObjectName(right.checkBox);
        m_rights << box;
        if (right.shown) {
            // Shown boxes fill three columns: the fourth shown box (shown = 3) goes to row 1,
            // column 0.
            boxes->addWidget(box, shown / 3, shown % 3);
            ++shown;
        } else {
            // A box outside the layout needs the window as its parent so that it is deleted with
            // it; hidden, it still carries its checked state into the save.
            box->setParent(this);
            box->hide();
        }
    }
    auto *rightsGroup = new QGroupBox(QStringLiteral("Hak Akses"));
    rightsGroup->setLayout(boxes);

    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("JvXPButton4"));
    save->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rightsGroup);
    layout->addWidget(save, 0, Qt::AlignRight);

    connect(m_name, &QLineEdit::textChanged, this, &StaffWindow::loadStoredRights);
    // A save pressed right after the user id was typed keeps that account's rights.
    connect(save, &QPushButton::clicked, this, [this] { runAfterLookups([this] { this->save(); }); });
}

void StaffWindow::setUserId(const QString &userId)
{
    m_name->setText(userId);
}

void StaffWindow::loadStoredRights()
{
    if (!m_editMode)
        return;
    // The stored password is never shown; an empty field keeps it at the save.
    m_pass->clear();
    // The id is captured when the lookup starts; rights.value(i) gives false for any index past
    // the returned list, so for an unknown user every box ends up unticked.
    lookup<QList<bool>>(
        m_name, m_connection,
        [userId = m_name->text()](Connection &connection) { return storedRights(connection, userId); },
        [this](const QList<bool> &rights) {
            for (int i = 0; i < m_rights.size(); ++i)
                m_rights.at(i)->setChecked(rights.value(i));
        });
}

void StaffWindow::save()
{
    // The rights are appended in m_rights order, which is the rightKeys() order that saveStaff
    // expects.
    StaffAccount account{m_name->text(), m_pass->text(), {}};
    for (const QCheckBox *box : std::as_const(m_rights))
        account.rights << box->isChecked();
    // Account and mode are captured by value: the background work reads no widgets, and nothing
    // changed in the window after Save alters what is written.
    runInBackground<StaffSave>(
        m_connection,
        [account, mode = m_editMode ? StaffMode::Edit : StaffMode::Add](
            Connection &connection) { return saveStaff(connection, account, mode); },
        [this](const StaffSave &saved) { showSaved(saved); });
}

void StaffWindow::showSaved(StaffSave saved)
{
    // On Duplicate the fields stay as typed so that another id can be entered.
    if (saved == StaffSave::Duplicate) {
        Messages::information(this, QStringLiteral("User sudah ada sebelumnya !"));
        return;
    }
    Messages::information(this, QStringLiteral("Data Tersimpan"));
    // In edit mode the save closes the window, which WA_DeleteOnClose then deletes.
    if (m_editMode) {
        close();
        return;
    }
    // In add mode only the id and password are cleared; the boxes stay ticked, so the next account
    // starts with the same rights. Clearing the id does not reload rights, because
    // loadStoredRights returns outside edit mode.
    m_name->clear();
    m_pass->clear();
    m_name->setFocus();
}

} // namespace kalawa
