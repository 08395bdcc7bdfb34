#include "resultset.h"

namespace kalawa {

ResultSet::ResultSet(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns))
    , m_rows(std::move(rows))
{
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

} // namespace kalawa
