/*
 * Checks typed texts against a table's text columns before a save, with the server as the judge.
 * checkFields takes each column's length limits and character set from Connection::textColumns,
 * and columnOf validates them. It then sends one SELECT that converts every value into its
 * column's character set and reads back the converted text, its character count and its byte
 * count. Fields are compared in the given order; the first that is too long or came back changed
 * throws InputError, with lostCharacters naming the changed characters.
 */
#include "columns.h"

#include "connection.h"
#include "dberror.h"
#include "sql.h"

#include <QRegularExpression>

namespace kalawa {

namespace {

// Column names are looked up in lower case, as textColumns keys them; a column the table has no
// text entry for throws DbError.
TextColumn columnOf(const TextColumns &columns, const QString &table, const QString &column)
{
    const auto found = columns.constFind(column.toLower());
    if (found == columns.constEnd())
        throw DbError(QStringLiteral("Kolom teks %1.%2 tidak ditemukan").arg(table, column));
    // The name goes into the statement as a name, not as a literal.
    static const QRegularExpression charsetName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!charsetName.match(found->charset).hasMatch())
        throw DbError(QStringLiteral("Set karakter tidak dikenal: ") + found->charset);
    return *found;
}

// The typed characters that came back changed, each once, when the server
// replaced them one for one; empty when it cannot be told which.
QString lostCharacters(const QString &typed, const QString &stored)
{
    const QList<uint> before = typed.toUcs4();
    const QList<uint> after = stored.toUcs4();
    QList<uint> lost;
    if (before.size() == after.size()) {
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before.at(i) != after.at(i) && !lost.contains(before.at(i)))
                lost << before.at(i);
        }
    }
    QStringList shown;
    for (const uint c : std::as_const(lost))
        shown << QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    return shown.join(QLatin1Char(' '));
}

QString refusal(const QString &caption, const QString &fault)
{
    return QStringLiteral("Isian \"%1\" %2. Data tidak disimpan.").arg(caption, fault);
}

} // namespace

void checkFields(Connection &connection, const QString &table, const QList<FieldText> &fields)
{
    if (fields.isEmpty())
        return;
    const TextColumns columns = connection.textColumns(table);
    QList<TextColumn> targets;
    QStringList converted;
    QStringList measures;
    for (int i = 0; i < fields.size(); ++i) {
        const TextColumn column = columnOf(columns, table, fields.at(i).column);
        targets << column;
        const QString name = QStringLiteral("v%1").arg(i);
        // Each value enters as a quoted literal and is named v0, v1 and so on, so the outer SELECT
        // can name it three times: field i lands in result columns 3i, 3i+1 and 3i+2, e.g. field 2
        // in 6, 7 and 8.
        converted << "CONVERT(" + sql::text(fields.at(i).value) + " USING " + column.charset + ") AS " + name;
        measures << name << "CHAR_LENGTH(" + name + ")"
                 << "LENGTH(" + name + ")";
    }
    // The server converts each text into its column's character set and
    // measures it there, exactly as the save would store it.
    const ResultSet measured = connection.select(
        "SELECT " + measures.join(QLatin1Char(',')) + " FROM (SELECT " + converted.join(QLatin1Char(',')) + ") AS t",
        Retry::Yes);
    for (int i = 0; i < fields.size(); ++i) {
        const FieldText &field = fields.at(i);
        const TextColumn &column = targets.at(i);
        const QString stored = measured.value(0, 3 * i).toString();
        const qint64 characters = measured.value(0, 3 * i + 1).toLongLong();
        const qint64 bytes = measured.value(0, 3 * i + 2).toLongLong();
        if (characters > column.characters) {
            throw InputError(refusal(field.caption,
                QStringLiteral("terlalu panjang: %1 karakter, paling banyak %2 karakter")
                    .arg(characters)
                    .arg(column.characters)));
        }
        if (bytes > column.bytes) {
            throw InputError(refusal(field.caption,
                QStringLiteral("terlalu panjang: %1 byte, paling banyak %2 byte").arg(bytes).arg(column.bytes)));
        }
        // Reached only when both lengths fit, so a difference here means the conversion replaced
        // characters.
        if (stored != field.value) {
            const QString lost = lostCharacters(field.value, stored);
            throw InputError(refusal(field.caption,
                QStringLiteral("memuat karakter yang tidak dapat disimpan")
                    + (lost.isEmpty() ? QString() : QStringLiteral(": ") + lost)));
        }
    }
}

} // namespace kalawa
