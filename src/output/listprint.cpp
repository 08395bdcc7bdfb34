#include "listprint.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kalawa {

namespace {

// Widths are measured on the first rows only: a long list prints at once.
constexpr int kMeasuredRows = 200;
const QColor kHeadingColour(0xcc, 0xcc, 0xff);
const QColor kBorderColour(0x66, 0x99, 0xff);

} // namespace

void printList(QPagedPaintDevice *printer, const ListExport &list, QWidget *parent)
{
    const ResultSet &rows = list.rows;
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
    const int rowHeight = metrics.height() + 2 * pad;
    // Fractional widths: a text measured a pixel short would be cut.
    const QFontMetricsF headingWidths(boldMetrics);
    const QFontMetricsF textWidths(metrics);
    const QRect area(QPoint(0, 0), printer->pageLayout().paintRectPixels(printer->logicalDpiX()).size());

    QList<bool> numeric;
    QList<int> widths;
    for (int column = 0; column < rows.columnCount(); ++column) {
        numeric << isNumericColumn(rows.columnType(column));
        qreal width = headingWidths.horizontalAdvance(rows.columns().at(column));
        for (int row = 0; row < std::min(rows.rowCount(), kMeasuredRows); ++row) {
            width
                = std::max(width, textWidths.horizontalAdvance(pageCellText(rows.value(row, column), numeric.last())));
        }
        widths << int(std::ceil(width)) + 1 + 2 * pad;
    }
    // A list wider than the page shrinks every column alike; long texts are cut.
    const qint64 total = std::max<qint64>(1, std::accumulate(widths.cbegin(), widths.cend(), qint64(0)));
    if (total > area.width()) {
        for (int &width : widths)
            width = int(width * qint64(area.width()) / total);
    }

    const auto drawCell
        = [&](int x, int y, int column, const QString &text, const QColor &colour, Qt::Alignment align) {
              const QRect cell(x, y, widths.at(column), rowHeight);
              painter.fillRect(cell, colour);
              painter.setPen(kBorderColour);
              painter.drawRect(cell);
              painter.setPen(Qt::black);
              const QRect inner = cell.adjusted(pad, 0, -pad, 0);
              painter.drawText(inner, int(align | Qt::AlignVCenter),
                  painter.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
          };
    const auto drawHeading = [&](int y) {
        painter.setFont(bold);
        int x = 0;
        for (int column = 0; column < rows.columnCount(); ++column) {
            drawCell(x, y, column, rows.columns().at(column), kHeadingColour, Qt::AlignLeft);
            x += widths.at(column);
        }
        painter.setFont(font);
        return y + rowHeight;
    };

    QProgressDialog progress(QStringLiteral("Menyiapkan cetakan ..."), QString(), 0, rows.rowCount(), parent);
    progress.setObjectName(QStringLiteral("printProgress"));
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(1000);
    progress.setWindowModality(Qt::ApplicationModal);

    const QColor colours[2] = {QColor(QString::fromLatin1(rowColour(0))), QColor(QString::fromLatin1(rowColour(1)))};
    painter.setFont(bold);
    const QRect titleBox(area.left(), 0, area.width(), 2 * boldMetrics.height());
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, list.title + QLatin1Char('\n') + list.period());
    int y = drawHeading(titleBox.bottom() + boldMetrics.height());
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (y + rowHeight > area.bottom()) {
            printer->newPage();
            y = drawHeading(0);
            progress.setValue(row);
            // Until the dialog shows (and answers events itself), timers such as the clock still run.
            if (!progress.isVisible())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        int x = 0;
        for (int column = 0; column < rows.columnCount(); ++column) {
            drawCell(x, y, column, pageCellText(rows.value(row, column), numeric.at(column)), colours[row % 2],
                numeric.at(column) ? Qt::AlignRight : Qt::AlignLeft);
            x += widths.at(column);
        }
        y += rowHeight;
    }
    if (y + 2 * rowHeight > area.bottom()) {
        printer->newPage();
        y = 0;
    }
    painter.drawText(
        QRect(area.left(), y + pad, area.width(), 2 * rowHeight), Qt::AlignHCenter | Qt::AlignTop, list.subtitle());
}

} // namespace kalawa
