/*
 * Builds the "Staff" list tab: the search passes the typed key and limit to searchStaff, and the
 * tab's buttons open StaffWindow to add or edit an account, delete the selected account on the
 * list's worker, or open AuditWindow. The search field, button, limit field, total label and grid
 * are named in the list description so that ListTab can find and drive them.
 */
#include "stafftab.h"

#include "accounts/passwordwindow.h"
#include "accounts/staff.h"
#include "accounts/staffwindow.h"
#include "widgets/messages.h"

namespace kalawa {

namespace {

ListTabDescription staffList()
{
    ListTabDescription list;
    list.searchCaption = QStringLiteral("Cari Staff");
    list.searchField = QStringLiteral("eop");
    list.searchButton = QStringLiteral("BitBtn5");
    list.limitField = QStringLiteral("elimitop");
    list.totalLabel = QStringLiteral("ltotalop");
    list.grid = QStringLiteral("DBOperator");
    // The lambda passes only key and limit; the rows come back as userid and isadmin, without the
    // password column.
    list.search = [](Connection &connection, const ListQuery &query) {
        return searchStaff(connection, query.key, query.limit);
    };
    return list;
}

} // namespace

StaffTab::StaffTab(Connection &connection, QWidget *parent)
    : ListTab(connection, staffList(), parent)
{
    addAction(QStringLiteral("BitBtn6"), QStringLiteral("Tambah"), [this] { openNewStaff(); });
    addRowAction(QStringLiteral("BitBtn34"), QStringLiteral("Ubah"), [this] { return editCurrentStaff(); });
    addRowAction(QStringLiteral("BitBtn7"), QStringLiteral("Hapus"), [this] { return deleteCurrentStaff(); });
    // The audit window gets this tab's connection and the top-level window as its parent.
    addAction(QStringLiteral("briwayat"), QStringLiteral("Riwayat"),
        [this] { (new AuditWindow(this->connection(), window()))->show(); });
}

void StaffTab::openNewStaff()
{
    (new StaffWindow(connection(), window()))->show();
}

bool StaffTab::editCurrentStaff()
{
    auto *staff = new StaffWindow(connection(), window());
    staff->show();
    // Edit mode is set before the id: setUserId fires textChanged, and loadStoredRights returns at
    // once unless m_editMode is already true, so in the other order no rights would be loaded.
    staff->setEditMode(true);
    staff->setUserId(currentValue(QStringLiteral("userid")).toString());
    return false;
}

bool StaffTab::deleteCurrentStaff()
{
    const QString userId = currentValue(QStringLiteral("userid")).toString();
    // The user id is read once and captured by value, so a change of the current row while the
    // delete runs does not change which account goes or which id the message names.
    runRowWork([userId](Connection &connection) { deleteStaff(connection, userId); },
        [this, userId] {
            Messages::information(this, QStringLiteral("Data Operator ") + userId + QStringLiteral(" Terhapus"));
            return true;
        });
    return false;
}

} // namespace kalawa
