#pragma once

#include "db/listquery.h"
#include "db/resultset.h"
#include "master/mastersave.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kalawa {

class Connection;

// A retail outlet as the outlet window edits it.
struct OutletInput
{
    QString msisdn;
    QString name;
    QString sdName;
    QString remark;
    QString address; // may span lines
    QString district;
    QString regency;
    QString phone;
};

// Outlets created within the dates whose name, number, remark, address,
// district, regency or reply contains the key; newest first, at most limit rows.
ResultSet searchOutlets(Connection &connection, const ListQuery &query);
// " Sukses N, Gagal N" over every outlet the search finds.
QString outletTotals(Connection &connection, const ListQuery &query);

std::optional<OutletInput> findOutlet(Connection &connection, const QString &msisdn);
// What the outlet window shows for a typed number: the stored outlet, or an
// empty form with the shop's SD name when none is stored.
OutletInput outletForm(Connection &connection, const QString &msisdn);

// The condition of the outlets whose MSISDN ends with the digits (% and _
// among them plain characters), answered by the index on the reversed number.
QString msisdnEndsWith(const QString &digits);

// The first outlet whose MSISDN ends with the digits.
std::optional<OutletInput> findOutletEndingWith(Connection &connection, const QString &digits);

// Address, district, regency and phone are trimmed first (in outlet, so the
// window shows them trimmed). A new outlet is queued for its create-outlet
// command (flag 0, stamped with now and user); an edited one for its address
// command (flag -1, date, time and reply kept); an edit of a MSISDN not
// stored is NotFound. A MissingName result means the SD name is missing: an
// outlet's own name may be empty.
MasterSave saveOutlet(
    Connection &connection, OutletInput &outlet, bool edit, const QString &user, const QDateTime &now);

void deleteOutlet(Connection &connection, const QString &msisdn);

// "Ulang SMS Buat RS": the create-outlet command is sent again (on the day the
// outlet was created: the worker takes only today's outlets).
void requeueOutlet(Connection &connection, const QString &msisdn);

} // namespace kalawa
