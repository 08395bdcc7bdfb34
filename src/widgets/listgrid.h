#pragma once

#include "db/resultset.h"

#include <QTableView>

class QLabel;

namespace kalawa {

class ResultModel;

// The read-only grid of every list of the program. Cells are painted with
// the list colouring of ResultModel; the current row, a selected cell and
// the focused cell take the system highlight colour instead. Each result
// sizes the columns to their headings and values, so that every value shows
// whole; a text wider than kWidestColumn wraps within its column.
class ListGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    static constexpr int kWidestColumn = 480;
    // Rows are fitted to wrapped texts up to this many rows; beyond, a long
    // list stays quick to show and its long texts are cut.
    static constexpr int kFittedRows = 2000;

    // Shows the rows and makes the first one current.
    void setResult(const ResultSet &result);
    // Numbers grouped and right-aligned ("1.234.567").
    void setGroupedNumbers(bool on);
    // A line across the empty grid that says why it is empty, until the next result.
    void showNote(const QString &text);
    QString note() const;
    const ResultSet &result() const;
    // The current row's value of a column; invalid when the list is empty.
    QVariant currentValue(const QString &column) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ResultModel *m_model;
    QLabel *m_note;
};

} // namespace kalawa
