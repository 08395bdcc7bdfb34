#pragma once

#include <QDate>
#include <QString>

namespace kalawa {

// What a list tab's search fields hold when "Cari" is pressed.
struct ListQuery
{
    QString key; // the search text, as typed
    QString limit; // "Limit View" as typed; sql::limit checks it
    QDate from; // the date range; null dates on a tab without one
    QDate to;
};

} // namespace kalawa
