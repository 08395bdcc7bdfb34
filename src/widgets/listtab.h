#pragma once

#include "db/resultset.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kalawa {

class ListGrid;

// The names and search caption of one list tab's controls.
struct ListTabNames
{
    QString searchCaption; // e.g. "Cari Staff"
    QString searchField;
    QString limitField;
    QString totalLabel;
    QString searchButton;
    QString grid;
};

// The shape every list tab shares: a search field, "Limit View" (500),
// "Total Data", the "Cari" button (Enter in a field searches too), the
// action buttons of the tab and the coloured read-only grid.
class ListTab : public QWidget
{
    Q_OBJECT
public:
    explicit ListTab(const ListTabNames &names, QWidget *parent = nullptr);

    QString searchKey() const;
    QString limitText() const;
    ListGrid *grid() const { return m_grid; }
    bool isEmpty() const;
    QVariant currentValue(const QString &column) const;

    // Shows the rows of a search and their number.
    void showResult(const ResultSet &result);

    // A button of the tab's own actions, in the row below the search.
    QPushButton *addButton(const QString &name, const QString &caption);

signals:
    void searchRequested();

private:
    QLineEdit *m_search;
    QLineEdit *m_limit;
    QLabel *m_total;
    ListGrid *m_grid;
    QHBoxLayout *m_buttons;
};

} // namespace kalawa
