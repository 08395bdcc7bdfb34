/*
 * Fills and paints the read-only grid of a list. ListGrid owns a ResultModel that holds the rows,
 * a ListCellDelegate that paints every cell, and a QLabel placed on the viewport that carries the
 * note of an empty list. setResult hides the note, hands the rows to the model, sizes the columns,
 * caps wide ones at kWidestColumn and makes the first row current. showNote and resizeEvent both
 * stretch the label over the whole viewport, so the note stays centred across the grid when the
 * window is resized.
 */
#include "listgrid.h"

#include "widgets/resultmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kalawa {

namespace {

class ListCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const auto *view = qobject_cast<const QAbstractItemView *>(cell.widget);
        // A cell counts as highlighted when it is selected, when it has focus, or when it lies in
        // the view's current row, so the whole current row shows highlighted even though only one
        // of its cells is current.
        const bool highlighted = (cell.state & (QStyle::State_Selected | QStyle::State_HasFocus))
            || (view && view->currentIndex().row() == index.row());
        if (highlighted) {
            cell.backgroundBrush = cell.palette.brush(QPalette::Active, QPalette::Highlight);
            cell.palette.setBrush(QPalette::Text, cell.palette.brush(QPalette::Active, QPalette::HighlightedText));
            // The style would lay its own selection colour over ours.
            cell.state &= ~QStyle::State_Selected;
        }
        // A delegate used without a widget still paints, with the application's style.
        QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    }
};

} // namespace

ListGrid::ListGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new ResultModel(this))
    , m_note(new QLabel(viewport()))
{
    m_note->setObjectName(QStringLiteral("catatanlist"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->hide();
    setModel(m_model);
    setItemDelegate(new ListCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
}

void ListGrid::setResult(const ResultSet &result)
{
    m_note->hide();
    m_note->clear();
    m_model->setResult(result);
    resizeColumnsToContents();
    // Wrapping only matters when some column was capped; otherwise every value already fits on one
    // line.
    bool wrapped = false;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (columnWidth(column) > kWidestColumn) {
            setColumnWidth(column, kWidestColumn);
            wrapped = true;
        }
    }
    // Fitting rows measures every row, so it is skipped for big lists: with 2500 rows and a capped
    // column, rows keep their default height.
    if (wrapped && m_model->rowCount() <= kFittedRows)
        resizeRowsToContents();
    // An empty result leaves no current index, and currentValue then falls back to row 0.
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
}

void ListGrid::showNote(const QString &text)
{
    m_note->setText(text);
    m_note->setGeometry(viewport()->rect());
    m_note->show();
}

QString ListGrid::note() const
{
    // A hidden note reads as empty, so after the next setResult note() returns an empty string.
    return m_note->isVisible() ? m_note->text() : QString();
}

void ListGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    m_note->setGeometry(viewport()->rect());
}

void ListGrid::setGroupedNumbers(bool on)
{
    m_model->setGroupedNumbers(on);
}

const ResultSet &ListGrid::result() const
{
    return m_model->result();
}

QVariant ListGrid::currentValue(const QString &column) const
{
    // Without a current index, row 0 is read.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    return m_model->result().value(row, column);
}

} // namespace kalawa
