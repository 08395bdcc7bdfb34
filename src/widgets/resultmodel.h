#pragma once

#include "db/resultset.h"

#include <QAbstractTableModel>
#include <QColor>

namespace kalawa {

// The rows of the last search of a list, read-only, every column of the
// result. Cells carry the list colouring: a background by column index
// modulo 5 from listColumnColour(), except a `hasil` cell that tells an
// order's outcome (outcomeColour()).
// Green for a success, red for a refusal or a failed send; invalid for any
// other outcome, which keeps its column's colour.
QColor outcomeColour(const QString &outcome);

class ResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultModel(QObject *parent = nullptr);

    void setResult(const ResultSet &result);
    const ResultSet &result() const { return m_result; }
    // Numbers shown grouped and right-aligned, as formatNumber writes them
    // ("1.234.567,5"), where a list is read for its sums.
    void setGroupedNumbers(bool on) { m_grouped = on; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ResultSet m_result;
    bool m_grouped = false;
};

// The five background colours of list cells, by column index modulo 5.
QColor listColumnColour(int column);

} // namespace kalawa
