/*
 * Writes a list as comma-separated values. writeCsv puts a UTF-8 byte order mark first, then for
 * the main rows and for each further table a heading line of column names and one line per row.
 * Each value goes through csvValue to get its text and through csvField to get its quoting. All
 * bytes pass through a Sink, which hands them to the device in pieces and reports progress after
 * each row; the write stops with false as soon as a row reports a failed device or a cancel.
 */
#include "output/listexport.h"

#include "db/resultset.h"
#include "output/exportsink.h"

// A list as comma-separated values.
namespace kalawa {

using namespace exporting;

namespace {

// A field is quoted only when it holds a comma, a double quote, CR or LF, and inner quotes are
// doubled: a,b becomes "a,b", and say "hi" becomes "say ""hi""".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvValue(const QVariant &value, QMetaType type)
{
    // A null value, or one whose text is empty, gives an empty field whatever the column type.
    if (value.isNull() || displayText(value).isEmpty())
        return QString();
    // numberText turns the decimal point into a comma, so it is turned back here: 12.5 gives
    // "12,5" and then "12.5".
    if (isNumericColumn(type))
        return numberText(value).replace(QLatin1Char(','), QLatin1Char('.'));
    if (type.id() == QMetaType::QDate)
        return value.toDate().toString(kDateFormat);
    if (type.id() == QMetaType::QDateTime)
        return value.toDateTime().toString(kDateFormat + QStringLiteral(" hh:mm:ss"));
    return displayText(value);
}

} // namespace

bool writeCsv(QIODevice *out, const ListExport &list, WriteProgress *progress)
{
    Sink sink(out, progress);
    const auto append = [&sink](const ResultSet &rows) {
        QStringList fields;
        for (const QString &name : rows.columns())
            fields << csvField(name);
        sink.bytes() += (fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
        for (int row = 0; row < rows.rowCount(); ++row) {
            fields.clear();
            for (int column = 0; column < rows.columnCount(); ++column)
                fields << csvField(csvValue(rows.value(row, column), rows.columnType(column)));
            sink.bytes() += (fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
            // The count passed on is the rows done in this table alone, so it starts again at 1
            // for each further table.
            if (!sink.rowDone(row + 1))
                return false;
        }
        return true;
    };
    // The byte order mark comes once, before the first heading line.
    sink.bytes() += QStringLiteral("\uFEFF").toUtf8();
    if (!append(list.rows))
        return false;
    for (const ListTable &table : list.more) {
        // Each further table starts with an empty line and then a line holding its title as a
        // single field.
        sink.bytes() += (QStringLiteral("\r\n") + csvField(table.title) + QStringLiteral("\r\n")).toUtf8();
        if (!append(table.rows))
            return false;
    }
    // finish hands over what is left in the buffer and is false if any write to the device failed.
    return sink.finish();
}

} // namespace kalawa
