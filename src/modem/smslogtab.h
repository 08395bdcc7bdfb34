#pragma once

#include "widgets/listtab.h"

namespace kalawa {

// The "SMS Masuk" tab: the SMS that the dispatch worker logged, by date and text.
class SmsLogTab : public ListTab
{
    Q_OBJECT
public:
    explicit SmsLogTab(Connection &connection, QWidget *parent = nullptr);
};

} // namespace kalawa
