/*
 * Builds the SMS log tab as a ListTab. All of its behaviour comes from the description that
 * smsLogList fills: the object names of the two date fields, the search field and button, the
 * total label, the grid and the export button, the export caption, title and summary, and
 * searchSmsLog as the query the list runs.
 */
#include "smslogtab.h"

#include "modem/smslog.h"

namespace kalawa {

namespace {

ListTabDescription smsLogList()
{
    ListTabDescription list;
    list.fromDate = QStringLiteral("dtlapstok1");
    list.toDate = QStringLiteral("dtlapstok2");
    list.searchField = QStringLiteral("ekeylapstok");
    list.searchButton = QStringLiteral("BitBtn33");
    list.totalLabel = QStringLiteral("ltotalsms");
    list.grid = QStringLiteral("DBGrid6");
    list.exportButton = QStringLiteral("JvXPButton10");
    list.exportCaption = QStringLiteral("Excel / Print");
    list.exportTitle = QStringLiteral("SMS Masuk ");
    list.exportSummary = QStringLiteral(" ");
    // ListTab calls this with its connection and the current dates and key.
    list.search = &searchSmsLog;
    return list;
}

} // namespace

SmsLogTab::SmsLogTab(Connection &connection, QWidget *parent)
    : ListTab(connection, smsLogList(), parent)
{
}

} // namespace kalawa
