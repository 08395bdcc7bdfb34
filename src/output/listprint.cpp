#include "listprint.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kalawa {

namespace {

// Widths are measured on the first rows only: a long list prints at once.
// A later, wider value wraps in its column.
constexpr int kMeasuredRows = 200;
// No column is wider than this share of the page; longer values wrap.
constexpr int kWidestShare = 3;
// Values up to this many digits wide (dates, notas, MSISDNs, amounts) are
// never broken while the page can hold them; longer texts wrap.
constexpr int kKeyDigits = 20;
// What a wrapping column keeps at least.
constexpr int kWrapDigits = 6;
const QColor kHeadingColour(0xcc, 0xcc, 0xff);
const QColor kBorderColour(0x66, 0x99, 0xff);

// Hands out room to the wishes, smallest first: a wish that fits its equal
// share is met whole, the larger ones share what is left alike.
QList<int> shareOut(QList<int> wishes, int room)
{
    QList<qsizetype> smallFirst(wishes.size());
    std::iota(smallFirst.begin(), smallFirst.end(), 0);
    std::stable_sort(smallFirst.begin(), smallFirst.end(),
        [&wishes](qsizetype a, qsizetype b) { return wishes.at(a) < wishes.at(b); });
    for (qsizetype i = 0; i < smallFirst.size(); ++i) {
        const int share = std::max(0, room / int(smallFirst.size() - i));
        if (wishes.at(smallFirst.at(i)) > share) {
            for (qsizetype j = i; j < smallFirst.size(); ++j)
                wishes[smallFirst.at(j)] = share;
            break;
        }
        room -= wishes.at(smallFirst.at(i));
    }
    return wishes;
}

struct ColumnNeed
{
    int whole; // heading and widest value on one line each
    int least; // a short value whole; a long one wraps in a narrow column
};

// Column widths that fit the page: every column whole while the page allows;
// then the short values (dates, notas, numbers) stay whole and the headings
// and long texts wrap in what is left; on a page too narrow even for that,
// every column shrinks alike and wraps.
QList<int> fitColumns(const QList<ColumnNeed> &needs, int page)
{
    QList<int> whole;
    QList<int> least;
    for (const ColumnNeed &need : needs) {
        whole << std::min(need.whole, std::max(1, page / kWidestShare));
        least << std::min(need.least, whole.last());
    }
    const int leastSum = std::accumulate(least.cbegin(), least.cend(), 0);
    if (leastSum > page)
        return shareOut(least, page);
    QList<int> extra;
    for (qsizetype i = 0; i < whole.size(); ++i)
        extra << whole.at(i) - least.at(i);
    extra = shareOut(extra, page - leastSum);
    for (qsizetype i = 0; i < least.size(); ++i)
        least[i] += extra.at(i);
    return least;
}

// A cell's text in the lines its column holds: broken at blanks and line
// ends, and inside a word longer than the column, so nothing is cut off.
QStringList cellLines(QString text, const QFont &font, QPaintDevice *device, qreal width)
{
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

} // namespace

void printList(QPagedPaintDevice *printer, const ListExport &list, QWidget *parent)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    QFont font(QStringLiteral("Verdana"), 7);
    QFont bold = font;
    bold.setBold(true);
    // Measured as the painter will draw.
    painter.setFont(bold);
    const QFontMetrics boldMetrics = painter.fontMetrics();
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const int pad = metrics.height() / 4;
    const int lineHeight = std::max(metrics.height(), boldMetrics.height());
    // Fractional widths: a text measured a pixel short would wrap.
    const QFontMetricsF headingWidths(boldMetrics);
    const QFontMetricsF textWidths(metrics);
    const QRect area(QPoint(0, 0), printer->pageLayout().paintRectPixels(printer->logicalDpiX()).size());

    const int digit = int(std::ceil(textWidths.horizontalAdvance(QLatin1Char('0'))));
    const auto cellWidth = [pad](qreal text) { return int(std::ceil(text)) + 1 + 2 * pad; };
    const QColor colours[2] = {QColor(QString::fromLatin1(rowColour(0))), QColor(QString::fromLatin1(rowColour(1)))};
    int total = list.rows.rowCount();
    for (const ListTable &table : list.more)
        total += table.rows.rowCount();
    QProgressDialog progress(QStringLiteral("Menyiapkan cetakan ..."), QStringLiteral("Batal"), 0, total, parent);
    progress.setObjectName(QStringLiteral("printProgress"));
    progress.setMinimumDuration(1000);
    progress.setWindowModality(Qt::ApplicationModal);
    int done = 0; // rows of the tables before this one
    // A printer gets no part of a cancelled list; a preview keeps the pages so far.
    const auto stop = [printer] {
        if (auto *paper = dynamic_cast<QPrinter *>(printer))
            paper->abort();
    };

    // One table from top down, its heading row again on every page; returns
    // where it ended, or -1 when the user cancelled.
    const auto printTable = [&](const ResultSet &rows, int top) {
        QList<bool> numeric;
        QList<ColumnNeed> needs;
        for (int column = 0; column < rows.columnCount(); ++column) {
            numeric << isNumericColumn(rows.columnType(column));
            qreal widest = 0;
            for (int row = 0; row < std::min(rows.rowCount(), kMeasuredRows); ++row) {
                widest = std::max(
                    widest, textWidths.horizontalAdvance(pageCellText(rows.value(row, column), numeric.last())));
            }
            const qreal heading = headingWidths.horizontalAdvance(rows.columns().at(column));
            needs << ColumnNeed{cellWidth(std::max(widest, heading)),
                cellWidth(widest <= kKeyDigits * digit ? widest : kWrapDigits * digit)};
        }
        const QList<int> widths = fitColumns(needs, area.width());

        // The cells of one row in lines; the row is as high as its tallest cell.
        const auto layOut = [&](const QStringList &texts, const QFont &f, const QFontMetricsF &measure) {
            QList<QStringList> cells;
            for (int column = 0; column < texts.size(); ++column) {
                const qreal inner = widths.at(column) - 2 * pad;
                cells << (measure.horizontalAdvance(texts.at(column)) <= inner && !texts.at(column).contains(u'\n')
                        ? QStringList{texts.at(column)}
                        : cellLines(texts.at(column), f, printer, inner));
            }
            return cells;
        };
        const auto heightOf = [&](const QList<QStringList> &cells) {
            qsizetype lines = 1;
            for (const QStringList &cell : cells)
                lines = std::max(lines, cell.size());
            return int(lines) * lineHeight + 2 * pad;
        };
        const auto drawRow = [&](int y, const QList<QStringList> &cells, const QColor &colour, bool byColumn) {
            const int height = heightOf(cells);
            int x = 0;
            for (int column = 0; column < cells.size(); ++column) {
                const QRect cell(x, y, widths.at(column), height);
                painter.fillRect(cell, colour);
                painter.setPen(kBorderColour);
                painter.drawRect(cell);
                painter.setPen(Qt::black);
                const Qt::Alignment align = byColumn && numeric.at(column) ? Qt::AlignRight : Qt::AlignLeft;
                const QStringList &lines = cells.at(column);
                int top = y + (height - int(lines.size()) * lineHeight) / 2;
                for (const QString &line : lines) {
                    painter.drawText(QRect(x + pad, top, widths.at(column) - 2 * pad, lineHeight),
                        int(align | Qt::AlignVCenter), line);
                    top += lineHeight;
                }
                x += widths.at(column);
            }
            return y + height;
        };
        const QList<QStringList> heading = layOut(rows.columns(), bold, headingWidths);
        const auto drawHeading = [&](int y) {
            painter.setFont(bold);
            y = drawRow(y, heading, kHeadingColour, false);
            painter.setFont(font);
            return y;
        };

        int y = drawHeading(top);
        int pageTop = y; // where the page's first row goes
        QStringList texts;
        for (int row = 0; row < rows.rowCount(); ++row) {
            texts.clear();
            for (int column = 0; column < rows.columnCount(); ++column)
                texts << pageCellText(rows.value(row, column), numeric.at(column));
            const QList<QStringList> cells = layOut(texts, font, textWidths);
            // A row taller than a whole page is printed where it starts.
            if (y + heightOf(cells) > area.bottom() && y > pageTop) {
                if (progress.wasCanceled())
                    return -1;
                printer->newPage();
                y = pageTop = drawHeading(0);
                progress.setValue(done + row);
                // Until the dialog shows (and answers events itself), timers such as the clock still run.
                if (!progress.isVisible())
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            y = drawRow(y, cells, colours[row % 2], true);
        }
        done += rows.rowCount();
        return y;
    };

    painter.setFont(bold);
    const QRect titleBox(area.left(), 0, area.width(), 2 * boldMetrics.height());
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, list.title + QLatin1Char('\n') + list.period());
    int y = printTable(list.rows, titleBox.bottom() + boldMetrics.height());
    if (y < 0)
        return stop();
    if (y + 2 * lineHeight + 2 * pad > area.bottom()) {
        printer->newPage();
        y = 0;
    }
    painter.drawText(QRect(area.left(), y + pad, area.width(), 2 * (lineHeight + 2 * pad)),
        Qt::AlignHCenter | Qt::AlignTop, list.subtitle());
    // A report's further tables, each from a new page under its title.
    for (const ListTable &table : list.more) {
        printer->newPage();
        painter.setFont(bold);
        painter.drawText(QRect(area.left(), 0, area.width(), boldMetrics.height()), Qt::AlignHCenter, table.title);
        painter.setFont(font);
        if (printTable(table.rows, 2 * boldMetrics.height()) < 0)
            return stop();
    }
}

} // namespace kalawa
