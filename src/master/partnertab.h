#pragma once

#include "master/partners.h"
#include "widgets/listtab.h"

namespace kalawa {

struct Session;

// The "Canvas.MKIOS" and "Agen Pulsa" tabs: one tab for both lists, the rows
// created within the dates, and the canvaser or agent window.
class PartnerTab : public ListTab
{
    Q_OBJECT
public:
    PartnerTab(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent = nullptr);

private:
    void openNewPartner();
    bool editCurrentPartner();
    bool deleteCurrentPartner();

    PartnerKind m_kind;
    const Session &m_session;
};

} // namespace kalawa
