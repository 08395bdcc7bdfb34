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
    list.search = [](Connection &connection, const ListQuery &query) {
        return searchStaff(connection, query.key, query.limit);
    };
    return list;
}

} // namespace

StaffTab::StaffTab(Connection &connection, QWidget *parent)
    : ListTab(connection, staffList(), parent)
{
    addAction(QStringLiteral("BitBtn6"), QStringLiteral("Tambah"), [this] { BitBtn6Click(); });
    addRowAction(QStringLiteral("BitBtn34"), QStringLiteral("Ubah"), [this] { return BitBtn34Click(); });
    addRowAction(QStringLiteral("BitBtn7"), QStringLiteral("Hapus"), [this] { return BitBtn7Click(); });
    addAction(QStringLiteral("briwayat"), QStringLiteral("Riwayat"),
        [this] { (new AuditWindow(this->connection(), window()))->show(); });
}

void StaffTab::BitBtn6Click()
{
    (new Tfrtambahoperator(connection(), window()))->show();
}

bool StaffTab::BitBtn34Click()
{
    auto *staff = new Tfrtambahoperator(connection(), window());
    staff->show();
    staff->setEditMode(true);
    staff->setUserId(currentValue(QStringLiteral("userid")).toString());
    return false;
}

bool StaffTab::BitBtn7Click()
{
    const QString userId = currentValue(QStringLiteral("userid")).toString();
    deleteStaff(connection(), userId);
    Messages::information(this, QStringLiteral("Data Operator ") + userId + QStringLiteral(" Terhapus"));
    return true;
}

} // namespace kalawa
