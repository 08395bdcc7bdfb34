/*
 * Presents a ResultSet as a flat read-only table, with one cell per row and column of the result,
 * column names as horizontal headers and row numbers as vertical ones. Backgrounds come from
 * listColumnColour or, for a coloured outcome in a hasil column, from outcomeColour. setResult
 * swaps the whole set under a model reset; the grouping switch only changes how later data() calls
 * format numbers.
 */
#include "resultmodel.h"

#include "base/helpers.h"
#include "ledger/replyoutcome.h"

#include <array>

namespace kalawa {

QColor listColumnColour(int column)
{
    static const std::array<QColor, 5> palette{QColor(244, 225, 181), QColor(207, 215, 238), QColor(209, 238, 207),
        QColor(238, 207, 233), QColor(207, 238, 235)};
    // Column 7 gives 7 % 5 = 2, the third colour, so columns 2, 7 and 12 share it.
    return palette[size_t(column % 5)];
}

QColor outcomeColour(const QString &outcome)
{
    if (outcome == kSukses)
        return QColor(120, 210, 120);
    if (outcome == kGagal || outcome == kGagalKirim)
        return QColor(235, 110, 110);
    // An invalid QColor, which data() takes as no outcome colour.
    return {};
}

namespace {

bool isNumber(const QVariant &value)
{
    // Only these integer and double types count. Numbers held as text, dates and null values are
    // shown through displayText alone and keep the default alignment.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return true;
    default: return false;
    }
}

} // namespace

ResultModel::ResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ResultModel::setResult(const ResultSet &result)
{
    // The reset around the swap tells views to drop every index and re-read counts, cells and
    // headers.
    beginResetModel();
    m_result = result;
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would be a cell, and a flat table gives cells no children, so only the
    // invisible root has rows.
    return parent.isValid() ? 0 : m_result.rowCount();
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_result.columnCount();
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = m_result.value(index.row(), index.column());
        return m_grouped && isNumber(value) ? formatNumber(displayText(value)) : displayText(value);
    }
    case Qt::TextAlignmentRole:
        if (m_grouped && isNumber(m_result.value(index.row(), index.column())))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole: {
        if (m_result.columns().at(index.column()) == QLatin1String("hasil")) {
            if (const QColor colour = outcomeColour(m_result.value(index.row(), index.column()).toString());
                colour.isValid())
                return colour;
        }
        return listColumnColour(index.column());
    }
    default: return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_result.columns().value(section);
    // Vertical headers count rows from 1, so row 0 shows 1.
    return section + 1;
}

} // namespace kalawa
