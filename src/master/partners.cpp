/*
 * Database access for the canvaser and agent lists, which share one row shape in two tables.
 * partnerTable maps a kind to its table and column names, and each function builds its SQL by
 * concatenating those names with values quoted by sql::text. savePartner normalises the input in
 * place, validates it before any write, and then either updates the row or inserts a new one after
 * a duplicate check. The other functions search, fetch, delete or name one row by id.
 */
#include "partners.h"

#include "db/columns.h"
#include "db/connection.h"
#include "db/sql.h"
#include "master/commandtext.h"

namespace kalawa {

namespace {

// Example: canvaser id X gives " WHERE idcanvaser=" followed by X quoted by sql::text.
QString whereId(const PartnerTable &t, const QString &id)
{
    return " WHERE " + t.id + "=" + sql::text(id);
}

} // namespace

const PartnerTable &partnerTable(PartnerKind kind)
{
    // Function-local statics are built once, so the returned reference stays valid for the whole
    // program.
    static const PartnerTable canvasers{"canvaser", "idcanvaser", "namacanvas", "hpcanvaser"};
    static const PartnerTable agents{"agenpulsa", "idagen", "nama", "hp"};
    // Every kind other than Canvaser maps to the agent table.
    return kind == PartnerKind::Canvaser ? canvasers : agents;
}

ResultSet searchPartners(Connection &connection, PartnerKind kind, const ListQuery &query)
{
    const PartnerTable &t = partnerTable(kind);
    // One contains-pattern is built once and matched against the name, id and phone columns.
    const QString key = sql::contains(query.key);
    // BETWEEN includes both end dates; sql::limit converts the row limit.
    return connection.select("select * from " + t.table + " WHERE (" + t.name + " like " + key + " or " + t.id
            + " like " + key + " or " + t.phone + " like " + key + ") and tanggal between " + sql::date(query.from)
            + " AND " + sql::date(query.to) + "  ORDER BY tanggal desc,waktu desc limit " + sql::limit(query.limit),
        Retry::Yes);
}

std::optional<PartnerInput> findPartner(Connection &connection, PartnerKind kind, const QString &id)
{
    const PartnerTable &t = partnerTable(kind);
    const ResultSet rows = connection.select("SELECT * FROM " + t.table + whereId(t, id));
    // No row gives nullopt; with several rows, only the first is read.
    if (rows.isEmpty())
        return std::nullopt;
    return PartnerInput{
        rows.value(0, t.id).toString(), rows.value(0, t.name).toString(), rows.value(0, t.phone).toString()};
}

MasterSave savePartner(Connection &connection, PartnerKind kind, PartnerInput &partner, bool edit, const QString &user,
    const QDateTime &now)
{
    const PartnerTable &t = partnerTable(kind);
    // The normalised values are written back into partner, which the window then shows.
    partner.id = idText(partner.id);
    partner.name = partner.name.trimmed();
    partner.phone = partner.phone.trimmed();
    // The emptiness checks run after trimming, so an id of only spaces is MissingId.
    if (partner.id.isEmpty())
        return {MasterSave::MissingId, {}};
    if (partner.name.isEmpty())
        return {MasterSave::MissingName, {}};
    const QString idCaption = kind == PartnerKind::Canvaser ? QStringLiteral("IDCanvaser") : QStringLiteral("ID");
    // All validation runs before any SQL write.
    checkCommandValue(CommandValue::Id, partner.id, idCaption);
    checkCommandValue(CommandValue::Phone, partner.phone, QStringLiteral("Nomor HP"));
    checkFields(connection, t.table,
        {{t.id, partner.id, idCaption}, {t.name, partner.name, QStringLiteral("Nama")},
            {t.phone, partner.phone, QStringLiteral("Nomor HP")}});
    if (edit) {
        // An edit changes only name, phone and op; the id, tanggal and waktu stay as stored.
        const int changed = connection.exec("UPDATE " + t.table + " SET " + t.name + "=" + sql::text(partner.name) + ","
            + t.phone + "=" + sql::text(partner.phone) + ",op=" + sql::text(user) + whereId(t, partner.id));
        // No row changed: the same values again, or no row with the id.
        if (changed == 0 && !findPartner(connection, kind, partner.id))
            return {MasterSave::NotFound, {}};
        return {};
    }
    // A new entry first looks for an existing row with the same id and returns that row's name as
    // Duplicate.
    const ResultSet stored
        = connection.select("SELECT " + t.name + " FROM " + t.table + whereId(t, partner.id), Retry::Yes);
    if (!stored.isEmpty())
        return {MasterSave::Duplicate, stored.firstText()};
    // The new row is stamped with now's date and time as separate columns, and op is set to user.
    connection.exec("INSERT INTO " + t.table + " (" + t.id + "," + t.name + "," + t.phone
        + ",tanggal,waktu,op) VALUES (" + sql::text(partner.id) + "," + sql::text(partner.name) + ","
        + sql::text(partner.phone) + "," + sql::date(now.date()) + "," + sql::time(now.time()) + "," + sql::text(user)
        + ")");
    return {};
}

void deletePartner(Connection &connection, PartnerKind kind, const QString &id)
{
    const PartnerTable &t = partnerTable(kind);
    connection.exec("DELETE FROM " + t.table + whereId(t, id), Retry::Yes);
}

QString partnerName(Connection &connection, PartnerKind kind, const QString &id)
{
    const PartnerTable &t = partnerTable(kind);
    // Only the first row's name is used.
    return connection.select("SELECT " + t.name + " FROM " + t.table + whereId(t, id), Retry::Yes).firstText();
}

} // namespace kalawa
