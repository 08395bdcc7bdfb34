#pragma once

#include "db/listquery.h"
#include "db/resultset.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kalawa {

class BackgroundConnection;
class Connection;
class ListGrid;

// A date picker of a range: today, dd/MM/yyyy, with a calendar.
QDateEdit *datePicker(const QString &name);

// What a search found: the rows, and the totals line on a tab with totals.
struct ListFound
{
    ResultSet rows;
    std::optional<QString> totals;
};

// What makes one list tab: the names of its controls and its search. A name
// left empty leaves that control out (the staff list has no date range, the
// SMS log no "Limit View", a tab without an export no export button).
struct ListTabDescription
{
    QString fromDate; // "Tanggal" ... "s/d" pickers, both starting at today
    QString toDate;
    QString dateCaption = QStringLiteral("Tanggal");
    QString searchCaption; // label before the search field, e.g. "Cari Staff"
    QString searchField;
    QString searchButton; // "Cari", the tab's default button
    QString limitField; // "Limit View", initial "500"
    QString totalLabel; // beside "Total Data"
    QString grid;
    QString exportButton;
    QString exportCaption; // "Export / Cetak" on most tabs
    QString exportTitle; // the page title's start, e.g. "Data RS "
    QString exportSummary; // after the row count of a tab without totals (" " on the SMS log)
    std::function<ResultSet(Connection &, const ListQuery &)> search;
};

// The shape every list tab shares: the date range, the search field, "Limit
// View", "Total Data", "Cari" (Enter in any field of the tab searches), a row
// of the tab's own action buttons, the export button and the coloured
// read-only grid. Actions run through one error path: a failed statement is
// shown with the server's text and ends the action. The search runs on a
// connection of the tab's own in the background, so the window never waits
// for it: meanwhile "Cari" reads "Batal" and cancels it.
class ListTab : public QWidget
{
    Q_OBJECT
public:
    ListTab(Connection &connection, const ListTabDescription &description, QWidget *parent = nullptr);
    ~ListTab() override;

    // Starts the search from the fields as they are now, ending one that
    // runs; searchFinished follows when the list shows its result. A failed
    // one empties the list instead of leaving old rows.
    void search();
    // Ends a running search; the list is emptied and says the search was
    // cancelled, so that it never shows rows of another search text.
    void cancelSearch();
    bool isSearching() const;

    ListQuery query() const;
    void clearSearchKey();
    ListGrid *grid() const { return m_grid; }
    const ResultSet &result() const;
    // The current row's value of a column; invalid when the list is empty.
    QVariant currentValue(const QString &column) const;

    // A button of the tab's own: the action runs through the error path.
    QPushButton *addAction(const QString &name, const QString &caption, std::function<void()> action);
    // A button that works on the current row: nothing happens while the list
    // is empty. The action returns true when it changed stored rows; the list
    // is then searched again.
    QPushButton *addRowAction(const QString &name, const QString &caption, std::function<bool()> action);
    // A filter of the tab's own, with its caption, after the date range.
    void addFilter(const QString &caption, QWidget *filter);

    // The totals line of the last search (" Total = 5.000"); empty on a tab
    // without totals, and after a failed search.
    QString totals() const { return m_totals; }

    // Runs a row action's database work on the window's background
    // connection, so the window keeps answering however long the server takes;
    // done then gets its result on this thread and returns true when the list
    // is to be searched again. The tab's actions ignore clicks meanwhile; a
    // failure is shown with the server's text.
    template <typename T> void runRowWork(std::function<T(Connection &)> work, std::function<bool(const T &)> done)
    {
        startRowWork([work = std::move(work), done = std::move(done)](Connection &connection) {
            return std::function<bool()>([result = work(connection), done] { return done(result); });
        });
    }
    // The same for work that returns nothing.
    void runRowWork(std::function<void(Connection &)> work, std::function<bool()> done)
    {
        startRowWork([work = std::move(work), done = std::move(done)](Connection &connection) {
            work(connection);
            return done;
        });
    }
    bool isRowWorkRunning() const;

signals:
    // The export button with rows in the list, with the description's title
    // prefix; the dates are the pickers' at this moment, even when they
    // changed after the search. The summary follows the row count: ", " and
    // this tab's totals, or the description's summary on a tab without.
    void exportRequested(
        const ResultSet &rows, const QString &titlePrefix, const QDate &from, const QDate &to, const QString &summary);
    void totalsChanged(const QString &text);
    void searchFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    Connection &connection() const { return m_connection; }
    // The search of the fields as they are now, to run on the background
    // connection: it takes what it needs from the window now, by value. The
    // description's search by default; a tab with filters or totals has its own.
    virtual std::function<ListFound(Connection &)> searchWork(const ListQuery &query) const;

private:
    void run(const std::function<void()> &action);
    void startRowWork(std::function<std::function<bool()>(Connection &)> work);
    void searchOrCancel();
    void showFound(const ListFound &found);
    void showFailure(const std::exception_ptr &error);
    void showBusy(bool busy);
    void showResult(const ResultSet &result);
    void setTotals(const QString &text);
    void exportList();

    Connection &m_connection;
    ListTabDescription m_description;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_key;
    QLineEdit *m_limit = nullptr;
    QPushButton *m_search;
    QLabel *m_total;
    ListGrid *m_grid;
    QHBoxLayout *m_buttons;
    QHBoxLayout *m_filters;
    QString m_totals;
    // Goes first, while the controls its signals reach are still there.
    std::unique_ptr<BackgroundConnection> m_background;
    std::unique_ptr<BackgroundConnection> m_rowWork;
};

} // namespace kalawa
