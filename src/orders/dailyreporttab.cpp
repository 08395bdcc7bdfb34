/*
 * Shows a daily report for the range chosen in two date pickers, as three grids, a chart of the
 * days and a grid of chip balances. "Tampilkan" or Enter starts the read on a
 * BackgroundConnection, and the same button cancels it while busy. A successful read goes through
 * showReport, which keeps the report in m_report, fills the grids and calls drawChart. drawChart
 * builds a new QChart from the day rows every time it runs. The event filter on the chart view
 * redraws it when a resize changes how many date labels fit. Export and chart saving work from
 * whatever report was last shown.
 */
#include "dailyreporttab.h"

#include "db/backgroundconnection.h"
#include "modem/chipbalance.h"
#include "output/webpreviewwindow.h"
#include "shop/shopsettings.h"
#include "widgets/listgrid.h"
#include "widgets/listtab.h"
#include "widgets/messages.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace kalawa {

namespace {

QPushButton *button(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

ListGrid *grid(const char *name)
{
    auto *g = new ListGrid;
    g->setObjectName(QLatin1String(name));
    return g;
}

} // namespace

// The widgets are created without a parent and are parented to the tab once the layouts are
// installed on it below.
DailyReportTab::DailyReportTab(Connection &connection, QWidget *parent)
    : QWidget(parent)
    , m_background(std::make_unique<BackgroundConnection>(connection))
    , m_show(button("btampil", QStringLiteral("Tampilkan")))
    , m_from(datePicker(QStringLiteral("dtlapharian1")))
    , m_to(datePicker(QStringLiteral("dtlapharian2")))
    , m_days(grid("gridharian"))
    , m_products(grid("gridproduk"))
    , m_canvasers(grid("gridcanvaser"))
    , m_chipBalances(grid("gridsaldoharian"))
    , m_chart(new QChartView)
{
    m_chart->setObjectName(QStringLiteral("chartharian"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(220);
    // Lets eventFilter see the chart view's resizes, so the label step can be worked out again for
    // the new width.
    m_chart->installEventFilter(this);
    // Only the three report grids get grouped numbers; the chip balance grid is left as it is.
    for (ListGrid *sums : {m_days, m_products, m_canvasers})
        sums->setGroupedNumbers(true);
    m_show->setDefault(true);
    auto *exportButton = button("blapexport", QStringLiteral("Export / Cetak"));
    auto *saveChartButton = button("bsimpangrafik", QStringLiteral("Simpan Grafik"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Tanggal")));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("s/d ")));
    top->addWidget(m_to);
    top->addWidget(m_show);
    top->addStretch();
    top->addWidget(saveChartButton);
    top->addWidget(exportButton);

    auto *grids = new QGridLayout;
    grids->addWidget(m_days, 0, 0, 1, 2);
    grids->addWidget(m_chart, 1, 0, 1, 2);
    grids->addWidget(m_products, 2, 0);
    grids->addWidget(m_canvasers, 2, 1);
    grids->addWidget(new QLabel(QStringLiteral("Saldo Chip")), 3, 0, 1, 2);
    grids->addWidget(m_chipBalances, 4, 0, 1, 2);
    grids->setRowStretch(0, 2);
    grids->setRowStretch(1, 2);
    grids->setRowStretch(2, 2);
    grids->setRowStretch(4, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);

    connect(m_show, &QPushButton::clicked, this, &DailyReportTab::showOrCancelReport);
    connect(m_background.get(), &BackgroundConnection::busyChanged, this, &DailyReportTab::showBusy);
    connect(exportButton, &QPushButton::clicked, this, &DailyReportTab::exportReport);
    connect(saveChartButton, &QPushButton::clicked, this, &DailyReportTab::saveChartAs);
    // Puts the "Tidak ada data" chart in place before any report exists, and sets m_labelStep for
    // an empty report.
    drawChart({});
}

DailyReportTab::~DailyReportTab() = default;

void DailyReportTab::keyPressEvent(QKeyEvent *event)
{
    // "Tampilkan" is the tab's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter behaves like the button, so while a read runs it cancels instead of starting
        // another.
        showOrCancelReport();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DailyReportTab::showOrCancelReport()
{
    if (isSearching()) {
        // The grids never show a report of other dates than the pickers'.
        m_background->cancel();
        // Clearing m_report as well as the grids also leaves export with no rows, so it answers
        // "Tidak ada data".
        showReport({}, {});
        m_days->showNote(QStringLiteral("Laporan dibatalkan"));
        return;
    }
    // The shop's name heads the export of the report.
    struct Read
    {
        DailyReport report;
        ResultSet chipBalances;
        QString shop;
    };
    // The worker lambda copies the picker dates when the read starts, so changing the pickers
    // later does not change that read. The report, the chip balances and the shop name all come
    // back in one Read. m_shop changes only when a read succeeds.
    m_background->run<Read>(
        [from = m_from->date(), to = m_to->date()](Connection &connection) {
            return Read{dailyReport(connection, from, to), dayChipBalances(connection, from, to),
                loadShopSettings(connection).namatoko};
        },
        [this](const Read &read) {
            m_shop = read.shop;
            showReport(read.report, read.chipBalances);
        },
        [this](const std::exception_ptr &error) {
            // A failed read empties the grids and the chart before the error is shown.
            showReport({}, {});
            Messages::databaseError(this, error);
        });
}

bool DailyReportTab::isSearching() const
{
    return m_background->isBusy();
}

void DailyReportTab::showBusy(bool busy)
{
    // The caption follows the busy state, which tells the user that a second click cancels.
    m_show->setText(busy ? QStringLiteral("Batal") : QStringLiteral("Tampilkan"));
    if (busy)
        m_days->setCursor(Qt::WaitCursor);
    else
        m_days->unsetCursor();
}

void DailyReportTab::showReport(const DailyReport &report, const ResultSet &chipBalances)
{
    m_report = report;
    m_days->setResult(report.days);
    m_products->setResult(report.products);
    m_canvasers->setResult(report.canvasers);
    m_chipBalances->setResult(chipBalances);
    drawChart(report.days);
}

// Example: if "00/00/00" measures 60 px, then label = 72. A view 840 px wide gives room = 720 and
// fit = 10, so 31 days give a step of (31 + 9) / 10 = 4. In a narrow view room is at least one
// label, which makes fit 1 and the step equal to the day count, so only the first day gets a
// label. Zero days give a step of 0, and drawChart never divides by that.
int DailyReportTab::labelStep(int days) const
{
    // A label "dd/MM" and room around it; the value axis takes its part of the width.
    const int label = m_chart->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00")) + 12;
    const int room = std::max(label, m_chart->width() - 120);
    const int fit = std::max(1, room / label);
    return (days + fit - 1) / fit;
}

// The view always gets a new chart. The series and axes belong to the new chart, so no earlier
// series have to be removed first.
void DailyReportTab::drawChart(const ResultSet &days)
{
    auto *chart = new QChart;
    // Axis numbers as the grids show them: 1.500.000.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The grid's last row is the total.
    const int dayCount = std::max(0, days.rowCount() - 1);
    m_labelStep = labelStep(dayCount);
    if (dayCount == 0) {
        chart->setTitle(QStringLiteral("Tidak ada data"));
        chart->legend()->hide();
    } else {
        auto *sales = new QBarSet(QStringLiteral("Nilai Penjualan"));
        auto *deposits = new QLineSeries;
        deposits->setName(QStringLiteral("Nilai Deposit"));
        auto *dayAxis = new QCategoryAxis;
        dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // Each day sits at an integer position from 0 to dayCount - 1. The half-unit margins
        // centre the bars on those positions, which is also where the line's points and the labels
        // go.
        dayAxis->setRange(-0.5, dayCount - 0.5);
        // Over more than a year a day and month come back: the year tells them apart.
        const bool years = days.value(0, 0).toString().right(4) != days.value(dayCount - 1, 0).toString().right(4);
        double highest = 0;
        // Oldest day on the left, a label every m_labelStep days.
        for (int day = 0; day < dayCount; ++day) {
            // The grid lists the newest day first, so the row index is reversed to put the oldest
            // day at position 0.
            const int row = dayCount - 1 - day;
            const double sold = days.value(row, QStringLiteral("Nilai Penjualan")).toDouble();
            const double deposited = days.value(row, QStringLiteral("Nilai Deposit Canvaser")).toDouble()
                + days.value(row, QStringLiteral("Nilai Deposit Agen")).toDouble();
            *sales << sold;
            deposits->append(double(day), deposited);
            highest = std::max({highest, sold, deposited});
            // With a step of 4, labels go on days 0, 4, 8 and so on, counted from the oldest day.
            if (day % m_labelStep == 0) {
                const QString date = days.value(row, 0).toString();
                dayAxis->append(years ? date.left(6) + date.right(2) : date.left(5), day);
            }
        }
        auto *bars = new QBarSeries;
        bars->append(sales);
        chart->addSeries(bars);
        chart->addSeries(deposits);
        auto *valueAxis = new QValueAxis;
        // Ten percent of headroom sits above the highest bar or point. When every value is 0, the
        // range becomes 0 to 1 so the axis is not empty. applyNiceNumbers may widen the range to
        // round ticks.
        valueAxis->setRange(0, highest > 0 ? highest * 1.1 : 1);
        valueAxis->setLabelFormat(QStringLiteral("%.0f"));
        valueAxis->applyNiceNumbers();
        chart->addAxis(dayAxis, Qt::AlignBottom);
        chart->addAxis(valueAxis, Qt::AlignLeft);
        // Both series use both axes, so the line's x values land on the bars' day positions.
        for (QAbstractSeries *series :
            {static_cast<QAbstractSeries *>(bars), static_cast<QAbstractSeries *>(deposits)}) {
            series->attachAxis(dayAxis);
            series->attachAxis(valueAxis);
        }
    }
    // The view takes the new chart, and the chart it showed before is deleted here.
    QChart *old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

// The chart is rebuilt from the last shown report only when the step would change, so small
// resizes keep the chart as it is.
bool DailyReportTab::eventFilter(QObject *watched, QEvent *event)
{
    // A wider or narrower chart has room for more or fewer day labels.
    if (watched == m_chart && event->type() == QEvent::Resize
        && labelStep(std::max(0, m_report.days.rowCount() - 1)) != m_labelStep)
        drawChart(m_report.days);
    return QWidget::eventFilter(watched, event);
}

bool DailyReportTab::saveChart(const QString &fileName) const
{
    // grab renders the view at its current size on screen. This returns false when the image
    // cannot be written as a PNG.
    return m_chart->grab().save(fileName, "PNG");
}

void DailyReportTab::saveChartAs()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dialogsimpangrafik"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PNG (*.png)")});
    // A name typed without an extension gets ".png".
    dialog.setDefaultSuffix(QStringLiteral("png"));
    useLastSaveFolder(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (saveChart(dialog.selectedFiles().constFirst()))
        Messages::information(this, QStringLiteral("Data Tersimpan"));
    else
        Messages::error(this, QStringLiteral("Data Gagal disimpan"));
}

void DailyReportTab::exportReport()
{
    // Only the total row: no day had any activity.
    if (m_report.days.rowCount() < 2) {
        Messages::information(this, QStringLiteral("Tidak ada data"));
        return;
    }
    ListExport page{QStringLiteral("Laporan Harian ") + m_shop, m_report.from, m_report.to, QString(), m_report.days,
        {{QStringLiteral("Produk"), m_report.products}, {QStringLiteral("Canvaser"), m_report.canvasers},
            {QStringLiteral("Saldo Chip"), m_chipBalances->result()}},
        // The TOTAL row is no day.
        1, QStringLiteral("Laporan Harian")};
    exportAndPreview(this, page);
}

} // namespace kalawa
