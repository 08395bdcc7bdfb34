/*
 * Builds a list tab from its description and drives two background connections of its own:
 * m_background for the search, and m_rowWork for the work of the row actions. search() takes the
 * fields as they are now through query(), hands searchWork's closure to m_background, and receives
 * the answer in showFound or showFailure, both of which emit searchFinished. The busyChanged
 * signal of the search connection switches the search button between "Cari" and "Batal". Row
 * actions enter through addAction, which ignores clicks while m_rowWork is busy. m_totals is
 * written by setTotals and read by exportList.
 */
#include "listtab.h"

#include "db/backgroundconnection.h"
#include "db/dberror.h"
#include "widgets/listgrid.h"
#include "widgets/messages.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalawa {

QDateEdit *datePicker(const QString &name)
{
    // The picker starts at the workstation's current date.
    auto *picker = new QDateEdit(QDate::currentDate());
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}

ListTab::ListTab(Connection &connection, const ListTabDescription &description, QWidget *parent)
    : QWidget(parent)
    , m_connection(connection)
    , m_description(description)
    , m_key(new QLineEdit)
    , m_search(new QPushButton(QStringLiteral("Cari")))
    , m_total(new QLabel(QStringLiteral("0")))
    , m_grid(new ListGrid)
    , m_buttons(new QHBoxLayout)
    , m_filters(new QHBoxLayout)
    , m_background(std::make_unique<BackgroundConnection>(connection))
    , m_rowWork(std::make_unique<BackgroundConnection>(connection))
{
    auto *top = new QHBoxLayout;
    // The pickers are created together, or not at all; query() checks only m_from and then reads
    // m_to.
    if (!description.fromDate.isEmpty()) {
        m_from = datePicker(description.fromDate);
        m_to = datePicker(description.toDate);
        top->addWidget(new QLabel(description.dateCaption));
        top->addWidget(m_from);
        top->addWidget(new QLabel(QStringLiteral("s/d ")));
        top->addWidget(m_to);
        top->addSpacing(16);
    }
    // Filters that addFilter adds later appear here, between the date range and the search field.
    top->addLayout(m_filters);
    m_key->setObjectName(description.searchField);
    m_key->setMinimumWidth(m_key->fontMetrics().averageCharWidth() * 16);
    if (!description.searchCaption.isEmpty())
        top->addWidget(new QLabel(description.searchCaption));
    top->addWidget(m_key, 1);
    m_search->setObjectName(description.searchButton);
    m_search->setDefault(true);
    top->addWidget(m_search);
    if (!description.limitField.isEmpty()) {
        m_limit = new QLineEdit(QStringLiteral("500"));
        m_limit->setObjectName(description.limitField);
        m_limit->setMaximumWidth(80);
        top->addSpacing(16);
        top->addWidget(new QLabel(QStringLiteral("Limit View")));
        top->addWidget(m_limit);
    }
    m_total->setObjectName(description.totalLabel);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Total Data")));
    top->addWidget(m_total);
    top->addStretch();

    // The stretch comes first, so the buttons sit on the right; addAction inserts its buttons
    // counting from the end of this row.
    m_buttons->addStretch();
    if (!description.exportButton.isEmpty()) {
        auto *exportButton = new QPushButton(description.exportCaption);
        exportButton->setObjectName(description.exportButton);
        m_buttons->addWidget(exportButton);
        connect(exportButton, &QPushButton::clicked, this, &ListTab::exportList);
    }
    m_grid->setObjectName(description.grid);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(m_buttons);
    layout->addWidget(m_grid, 1);

    connect(m_search, &QPushButton::clicked, this, &ListTab::searchOrCancel);
    // Only the search connection switches the button; row work leaves the caption as it is.
    connect(m_background.get(), &BackgroundConnection::busyChanged, this, &ListTab::showBusy);
}

ListTab::~ListTab() = default;

void ListTab::search()
{
    // query() is read now, so typing after the click does not change the running search.
    m_background->run<ListFound>(
        searchWork(query()), [this](const ListFound &found) { showFound(found); },
        [this](const std::exception_ptr &error) { showFailure(error); });
}

void ListTab::cancelSearch()
{
    if (!isSearching())
        return;
    m_background->cancel();
    // The grid is emptied before the note is shown, because setResult hides the note.
    showResult({});
    setTotals(QString());
    m_grid->showNote(QStringLiteral("Pencarian dibatalkan"));
}

bool ListTab::isSearching() const
{
    return m_background->isBusy();
}

std::function<ListFound(Connection &)> ListTab::searchWork(const ListQuery &query) const
{
    // The description's search and the query are captured by value, so the closure touches nothing
    // of the tab while it runs. It leaves totals empty, so showFound keeps the earlier totals
    // line.
    return [search = m_description.search, query](Connection &connection) {
        return ListFound{search(connection, query), std::nullopt};
    };
}

void ListTab::searchOrCancel()
{
    if (isSearching())
        cancelSearch();
    else
        search();
}

void ListTab::showFound(const ListFound &found)
{
    showResult(found.rows);
    // The totals change only when the work supplied a totals line.
    if (found.totals)
        setTotals(*found.totals);
    emit searchFinished();
}

void ListTab::showFailure(const std::exception_ptr &error)
{
    // A failure empties the rows and the totals before the message appears, so rows of an earlier
    // search never show beside the error.
    showResult({});
    setTotals(QString());
    Messages::databaseError(this, error);
    emit searchFinished();
}

void ListTab::showBusy(bool busy)
{
    m_search->setText(busy ? QStringLiteral("Batal") : QStringLiteral("Cari"));
    if (busy)
        m_grid->setCursor(Qt::WaitCursor);
    else
        m_grid->unsetCursor();
}

ListQuery ListTab::query() const
{
    ListQuery query;
    query.key = m_key->text();
    if (m_limit)
        query.limit = m_limit->text();
    if (m_from) {
        query.from = m_from->date();
        query.to = m_to->date();
    }
    return query;
}

const ResultSet &ListTab::result() const
{
    return m_grid->result();
}

QVariant ListTab::currentValue(const QString &column) const
{
    return m_grid->currentValue(column);
}

QPushButton *ListTab::addAction(const QString &name, const QString &caption, std::function<void()> action)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    // The tab's own actions come first, the export button stays last.
    m_buttons->insertWidget(m_buttons->count() - (m_description.exportButton.isEmpty() ? 1 : 2), button);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        // One change at a time: a second click waits for the first to be answered.
        if (!m_rowWork->isBusy())
            run(action);
    });
    return button;
}

void ListTab::addFilter(const QString &caption, QWidget *filter)
{
    m_filters->addWidget(new QLabel(caption));
    m_filters->addWidget(filter);
    m_filters->addSpacing(16);
}

QPushButton *ListTab::addRowAction(const QString &name, const QString &caption, std::function<bool()> action)
{
    return addAction(name, caption, [this, action = std::move(action)] {
        // An empty list gives the action no row to work on.
        if (result().isEmpty())
            return;
        // True means stored rows changed, so the list is searched again to show them.
        if (action())
            search();
    });
}

void ListTab::startRowWork(std::function<std::function<bool()>(Connection &)> work)
{
    m_rowWork->run<std::function<bool()>>(
        std::move(work),
        [this](const std::function<bool()> &done) {
            // done runs on this thread once the work has succeeded; after a failure only the
            // message appears and the list is not searched again.
            if (done())
                search();
        },
        [this](const std::exception_ptr &error) { Messages::databaseError(this, error); });
}

bool ListTab::isRowWorkRunning() const
{
    return m_rowWork->isBusy();
}

void ListTab::keyPressEvent(QKeyEvent *event)
{
    // Fields pass Enter on to the tab, as to a form with a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter during a search cancels it, the same as clicking "Batal".
        searchOrCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ListTab::clearSearchKey()
{
    m_key->clear();
}

void ListTab::run(const std::function<void()> &action)
{
    // Only DbError is caught here; any other exception passes on to the caller.
    try {
        action();
    } catch (const DbError &error) {
        Messages::databaseError(this, error);
    }
}

void ListTab::showResult(const ResultSet &result)
{
    m_grid->setResult(result);
    // "Total Data" shows the number of rows in this result, which is 0 after a cancelled or failed
    // search.
    m_total->setText(QString::number(result.rowCount()));
}

void ListTab::exportList()
{
    if (result().isEmpty()) {
        Messages::information(this, QStringLiteral("Tidak ada data"));
        return;
    }
    const ListQuery shown = query();
    // The totals line, when there is one, takes the place of the description's summary, after ",
    // ".
    emit exportRequested(result(), m_description.exportTitle, shown.from, shown.to,
        m_totals.isEmpty() ? m_description.exportSummary : QStringLiteral(", ") + m_totals);
}

void ListTab::setTotals(const QString &text)
{
    // The text is kept for the export's summary and for totals().
    m_totals = text;
    emit totalsChanged(text);
}

} // namespace kalawa
