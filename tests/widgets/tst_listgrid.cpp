/*
 * Tests how ResultModel turns a ResultSet into shown text, alignment and background colours, and
 * how ListGrid sizes its columns and rows and paints the current row. Most tests feed the shared
 * sample() set, six columns by three rows, either straight into a ResultModel or through
 * ListGrid::setResult, then read back roles or pixels. Colour checks compare against
 * listColumnColour and outcomeColour rather than fixed values, apart from the five-colour palette
 * test.
 */
#include "widgets/listgrid.h"
#include "widgets/resultmodel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QtTest>

using namespace kalawa;

namespace {

// Three rows covering a date, a fraction, a large whole double, a tiny fraction, negative and zero
// integers, and an always-empty text column; the sixth column wraps back to the palette's first
// colour (5 % 5 = 0).
ResultSet sample()
{
    return ResultSet({"tanggal", "nota", "harga", "qty", "kosong", "catatan"},
        {{QDate(2026, 3, 9), "N1", 12.5, 3, QString(), "a"},
            {QDate(2026, 12, 31), "N2", 1234567890123.0, -1, QString(), "b"},
            {QDate(2026, 1, 1), "N3", 0.000125, 0, QString(), "c"}});
}

} // namespace

class TestListGrid : public QObject
{
    Q_OBJECT
private slots:
    void modelShowsEveryColumnAsText()
    {
        ResultModel model;
        // The tester is attached before setResult so the reset that setResult causes is checked
        // against the model contract as it happens.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setResult(sample());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("harga"));
        const auto text = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
        // Dates read day/month/year and decimals use a comma; 1234567890123.0 must show with no
        // exponent or grouping, and 0.000125 with no exponent.
        QCOMPARE(text(0, 0), QString("09/03/2026"));
        QCOMPARE(text(0, 2), QString("12,5"));
        QCOMPARE(text(1, 2), QString("1234567890123"));
        QCOMPARE(text(2, 2), QString("0,000125"));
        QCOMPARE(text(1, 3), QString("-1"));
        // An empty QString stays empty rather than turning into a number or placeholder.
        QCOMPARE(text(0, 4), QString());
        model.setResult(ResultSet());
        QCOMPARE(model.rowCount(), 0);
    }

    // Where a list is read for its sums, numbers are grouped and right-aligned.
    void groupedNumbers()
    {
        ResultModel model;
        model.setGroupedNumbers(true);
        model.setResult(sample());
        const auto text = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
        // With grouping on, dots separate thousands (1234567890123 becomes 1.234.567.890.123)
        // while the comma decimal of 12,5 and the text N1 are unchanged.
        QCOMPARE(text(1, 2), QString("1.234.567.890.123"));
        QCOMPARE(text(0, 2), QString("12,5"));
        QCOMPARE(text(0, 1), QString("N1"));
        QCOMPARE(model.data(model.index(1, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        // Text cells return no alignment at all, leaving the view's default.
        QVERIFY(!model.data(model.index(1, 1), Qt::TextAlignmentRole).isValid());
    }

    // Columns take the width of their heading and values; a long text wraps in a row fitted to it.
    void everyValueShowsWhole()
    {
        ListGrid grid;
        grid.resize(900, 300);
        // Six repeats make the reply longer than any column may grow, so column 2 is held at
        // kWidestColumn and row 0 wraps to more than twice the height of row 1.
        const QString reply = QString("Transaksi berhasil diproses, saldo anda ").repeated(6);
        grid.setResult(ResultSet(
            {"idx", "Nilai Deposit Canvaser", "respond"}, {{1099999, 0, reply}, {1, 1234567.0, QString("ok")}}, {}));
        const QFontMetrics metrics(grid.font());
        for (int column = 0; column < 2; ++column) {
            QVERIFY(grid.columnWidth(column) >= grid.horizontalHeader()->sectionSizeHint(column));
            for (int row = 0; row < 2; ++row) {
                const QString shown = grid.model()->index(row, column).data().toString();
                // The strict comparison demands room beyond the text itself; the shown text is the
                // failure message.
                QVERIFY2(grid.columnWidth(column) > metrics.horizontalAdvance(shown), qPrintable(shown));
            }
        }
        QCOMPARE(grid.columnWidth(2), ListGrid::kWidestColumn);
        QVERIFY(grid.rowHeight(0) > 2 * grid.rowHeight(1));
    }

    void paletteByColumnModuloFive()
    {
        ResultModel model;
        model.setResult(sample());
        // Expected colour is palette[column % 5], so column 5 repeats column 0's colour.
        const QList<QColor> palette{QColor(244, 225, 181), QColor(207, 215, 238), QColor(209, 238, 207),
            QColor(238, 207, 233), QColor(207, 238, 235)};
        for (int column = 0; column < 6; ++column) {
            for (int row = 0; row < 3; ++row)
                QCOMPARE(
                    model.data(model.index(row, column), Qt::BackgroundRole).value<QColor>(), palette.at(column % 5));
        }
    }

    // Only the outcome cell changes colour, and only for a success or a failure.
    void outcomeCellColour()
    {
        ResultModel model;
        model.setResult(ResultSet({"flag", "hasil"},
            {{"TERKIRIM", "SUKSES"}, {"TERKIRIM", "GAGAL"}, {"GAGAL KIRIM", "GAGAL KIRIM"},
                {"TERKIRIM", "TIDAK DIKENAL"}, {"BELUM SMS", "ANTRI"}}));
        const auto colour = [&](int row, int column) {
            return model.data(model.index(row, column), Qt::BackgroundRole).value<QColor>();
        };
        // Only the direction of the colours is pinned: success greener than red, failure redder
        // than green.
        const QColor green = outcomeColour("SUKSES");
        const QColor red = outcomeColour("GAGAL");
        QCOMPARE(QList<QColor>({colour(0, 1), colour(1, 1), colour(2, 1), colour(3, 1), colour(4, 1)}),
            QList<QColor>({green, red, red, listColumnColour(1), listColumnColour(1)}));
        QVERIFY(green.green() > green.red() && red.red() > red.green());
        for (int row = 0; row < 5; ++row)
            QCOMPARE(colour(row, 0), listColumnColour(0));
    }

    void gridPaintsPaletteAndHighlightsTheCurrentRow()
    {
        ListGrid grid;
        grid.resize(900, 300);
        grid.setResult(sample());
        // setResult makes row 0 current, and currentValue finds the value by column name.
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(grid.currentValue("nota"), QVariant("N1"));
        grid.setCurrentIndex(grid.model()->index(1, 0));
        QCOMPARE(grid.currentValue("nota"), QVariant("N2"));

        const QImage image = grid.grab().toImage();
        const QColor highlight = grid.palette().color(QPalette::Active, QPalette::Highlight);
        // Sample each cell near its right edge, clear of its text.
        const auto cellColour = [&](int row, int column) {
            const QRect rect = grid.visualRect(grid.model()->index(row, column));
            // visualRect is in viewport coordinates; mapping to the grid lets the pixel be read
            // from the grabbed image, which also holds the header.
            const QPoint at = grid.viewport()->mapTo(&grid, QPoint(rect.right() - 3, rect.center().y()));
            return image.pixelColor(at);
        };
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(cellColour(0, column), listColumnColour(column));
            QCOMPARE(cellColour(1, column), highlight);
            QCOMPARE(cellColour(2, column), listColumnColour(column));
        }
    }
};

QTEST_MAIN(TestListGrid)
#include "tst_listgrid.moc"
