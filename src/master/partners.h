#pragma once

#include "db/listquery.h"
#include "db/resultset.h"
#include "master/mastersave.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kalawa {

class Connection;

// Canvasers and credit agents: two lists kept the same way, each in a table of its own.
enum class PartnerKind { Canvaser, Agent };

// The table of a list and its id, name and phone columns.
struct PartnerTable
{
    QString table;
    QString id;
    QString name;
    QString phone;
};
const PartnerTable &partnerTable(PartnerKind kind);

// A canvaser or agent as its window edits it.
struct PartnerInput
{
    QString id;
    QString name;
    QString phone;
};

// Rows created within the dates whose name, id or phone contains the key;
// newest first, at most limit rows.
ResultSet searchPartners(Connection &connection, PartnerKind kind, const ListQuery &query);

std::optional<PartnerInput> findPartner(Connection &connection, PartnerKind kind, const QString &id);

// Id, name and phone are trimmed first, the id upper-cased (in partner, so
// the window shows them so); the phone holds digits and an optional leading
// + (else InputError). A new row is stamped with now and user; an edit
// changes name, phone and user, and is NotFound when no row has the id.
MasterSave savePartner(Connection &connection, PartnerKind kind, PartnerInput &partner, bool edit, const QString &user,
    const QDateTime &now);

// Orders and transfers that name the id are left as they are.
void deletePartner(Connection &connection, PartnerKind kind, const QString &id);

// The stored name of the id; empty when there is none.
QString partnerName(Connection &connection, PartnerKind kind, const QString &id);

} // namespace kalawa
