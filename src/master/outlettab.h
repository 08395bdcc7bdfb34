#pragma once

#include "widgets/listtab.h"

namespace kalawa {

struct Session;

// The "RS MKIOS" tab: the outlets created within the dates, the outlet
// window, and "Ulang SMS Buat RS" that queues an outlet's create command again.
class OutletTab : public ListTab
{
    Q_OBJECT
public:
    OutletTab(Connection &connection, const Session &session, QWidget *parent = nullptr);

private:
    std::function<ListFound(Connection &)> searchWork(const ListQuery &query) const override;
    void openNewOutlet();
    bool editCurrentOutlet();
    bool deleteCurrentOutlet();
    bool resendCreateCommand();

    const Session &m_session;
};

} // namespace kalawa
