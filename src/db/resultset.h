#pragma once

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kalawa {

// The rows of one SELECT, detached from the connection. A zero date comes
// back as an empty text, never as an invalid date.
class ResultSet
{
public:
    ResultSet() = default;
    // types: the field type of each column as the driver reports it; without
    // them a column takes the type of its value in the first row.
    ResultSet(QStringList columns, QList<QVariantList> rows, QList<QMetaType> types = {});

    const QStringList &columns() const { return m_columns; }
    const QList<QVariantList> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    QMetaType columnType(int column) const;
    // Gives every value of one column convert(value), in place; no column, no change.
    void convertColumn(int column, const std::function<QVariant(const QVariant &)> &convert);

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;
    // First column of the first row as text; empty when there is no row.
    QString firstText() const;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    QList<QMetaType> m_types;
};

// A value as the lists show it: dates "dd/MM/yyyy", numbers with a comma as
// decimal mark and never in exponent form, a zero date as empty text.
QString displayText(const QVariant &value);

} // namespace kalawa
