#pragma once

#include "widgets/listtab.h"

namespace kalawa {

class Connection;

// The "Staff" tab: the staff accounts, and the staff window to add, change
// and delete them.
class StaffTab : public ListTab
{
    Q_OBJECT
public:
    explicit StaffTab(Connection &connection, QWidget *parent = nullptr);

    void search();

private:
    void BitBtn6Click();
    void BitBtn34Click();
    void BitBtn7Click();

    Connection &m_connection;
};

} // namespace kalawa
