/*
 * Lists staff accounts through ListTab's search and adds Tambah, Ubah and Hapus buttons, each
 * known by its object name. Tambah and Ubah open the staff window, Ubah for the selected user;
 * Hapus deletes the selected account and searches again.
 */
#include "stafftab.h"

#include "widgets/messages.h"
#include "app/staff.h"
#include "app/staffwindow.h"
#include "db/dberror.h"

#include <QPushButton>

namespace kalawa {

StaffTab::StaffTab(Connection &connection, QWidget *parent)
    : ListTab({QStringLiteral("Cari Staff"), QStringLiteral("eop"), QStringLiteral("elimitop"),
                  QStringLiteral("ltotalop"), QStringLiteral("BitBtn5"), QStringLiteral("DBOperator")},
        parent)
    , m_connection(connection)
{
    connect(this, &ListTab::searchRequested, this, &StaffTab::search);
    connect(addButton(QStringLiteral("BitBtn6"), QStringLiteral("Tambah")), &QPushButton::clicked, this,
        &StaffTab::BitBtn6Click);
    connect(addButton(QStringLiteral("BitBtn34"), QStringLiteral("Ubah")), &QPushButton::clicked, this,
        &StaffTab::BitBtn34Click);
    connect(addButton(QStringLiteral("BitBtn7"), QStringLiteral("Hapus")), &QPushButton::clicked, this,
        &StaffTab::BitBtn7Click);
}

void StaffTab::search()
{
    try {
        // A database error from the search is shown here and goes no further.
        showResult(searchStaff(m_connection, searchKey(), limitText()));
    } catch (const DbError &error) {
        Messages::databaseError(this, error);
    }
}

void StaffTab::BitBtn6Click()
{
    (new Tfrtambahoperator(m_connection, window()))->show();
}

void StaffTab::BitBtn34Click()
{
    // Without a selected row there is no user id to edit.
    if (isEmpty())
        return;
    auto *staff = new Tfrtambahoperator(m_connection, window());
    // The window is shown first; edit mode and the user id are set on it afterwards.
    staff->show();
    staff->setEditMode(true);
    staff->setUserId(currentValue(QStringLiteral("userid")).toString());
}

void StaffTab::BitBtn7Click()
{
    if (isEmpty())
        return;
    const QString userId = currentValue(QStringLiteral("userid")).toString();
    try {
        deleteStaff(m_connection, userId);
    } catch (const DbError &error) {
        Messages::databaseError(this, error);
        return;
    }
    Messages::information(this, QStringLiteral("Data Operator ") + userId + QStringLiteral(" Terhapus"));
    // Searching again takes the deleted account out of the list.
    search();
}

} // namespace kalawa
