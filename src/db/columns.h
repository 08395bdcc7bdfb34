#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace kalawa {

class Connection;

// What the server says about one text column: its length in characters, its
// length in bytes, and the character set its text is stored in.
struct TextColumn
{
    qint64 characters = 0;
    qint64 bytes = 0;
    QString charset;
};

// The text columns of one table, by lower-case column name.
using TextColumns = QHash<QString, TextColumn>;

// A typed text on its way into a column, with the caption of the field it was
// typed into (the caption is what the user reads when it is refused).
struct FieldText
{
    QString column;
    QString value;
    QString caption;
};

// Run before a save: refuses every text that its column would cut or change,
// because it is longer than the column or holds characters that the column's
// character set cannot store. The first refusal throws InputError naming the
// field; nothing has been written then. Other failures throw DbError.
void checkFields(Connection &connection, const QString &table, const QList<FieldText> &fields);

} // namespace kalawa
