#pragma once

#include "db/resultset.h"

#include <QTableView>

namespace kalawa {

class ResultModel;

// The read-only grid of every list of the program. Cells are painted with
// the list colouring of ResultModel; the current row, a selected cell and
// the focused cell take the system highlight colour instead.
class ListGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    // Shows the rows and makes the first one current.
    void setResult(const ResultSet &result);
    const ResultSet &result() const;
    // The current row's value of a column; invalid when the list is empty.
    QVariant currentValue(const QString &column) const;

private:
    ResultModel *m_model;
};

} // namespace kalawa
