#pragma once

#include "widgets/listtab.h"

namespace kalawa {

// The "Staff" tab: the staff accounts, and the staff window to add, change
// and delete them.
class StaffTab : public ListTab
{
    Q_OBJECT
public:
    explicit StaffTab(Connection &connection, QWidget *parent = nullptr);

private:
    void openNewStaff();
    bool editCurrentStaff();
    bool deleteCurrentStaff();
};

} // namespace kalawa
