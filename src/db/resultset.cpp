/*
 * Holds a query's column names, its rows of values and, when known, the column types, and formats
 * single values for display. Value lookups answer an out-of-range row or column, or an unknown
 * column name, with an invalid QVariant instead of failing.
 */
#include "resultset.h"

#include "sql.h"

#include <QDate>
#include <QDateTime>

namespace kalawa {

ResultSet::ResultSet(QStringList columns, QList<QVariantList> rows, QList<QMetaType> types)
    : m_columns(std::move(columns))
    , m_rows(std::move(rows))
    , m_types(std::move(types))
{
}

QMetaType ResultSet::columnType(int column) const
{
    if (column >= 0 && column < m_types.size())
        return m_types.at(column);
    // Without a recorded type the first row's value decides, so an empty set gives an invalid
    // type.
    return value(0, column).metaType();
}

void ResultSet::convertColumn(int column, const std::function<QVariant(const QVariant &)> &convert)
{
    if (column < 0 || column >= columnCount())
        return;
    for (QVariantList &row : m_rows)
        row[column] = convert(row.at(column));
}

QVariant ResultSet::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_rows.at(row).at(column);
}

QVariant ResultSet::value(int row, const QString &column) const
{
    return value(row, int(m_columns.indexOf(column)));
}

QString ResultSet::firstText() const
{
    return value(0, 0).toString();
}

QString displayText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Double:
    // Dates read day first, and numbers take a decimal comma without grouping: 1234.5 shows as
    // "1234,5".
    case QMetaType::Float: return sqlNumber(value.toDouble()).replace(QLatin1Char('.'), QLatin1Char(','));
    default: return value.toString();
    }
}

} // namespace kalawa
