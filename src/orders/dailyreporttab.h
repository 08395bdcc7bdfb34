#pragma once

#include "orders/dailyreport.h"

#include <QWidget>

#include <memory>

class QChartView;
class QDateEdit;
class QPushButton;

namespace kalawa {

class BackgroundConnection;
class Connection;
class ListGrid;

// "Laporan Harian": the sales, deposits and outcomes of a range of days per
// day, per product and per canvaser, the days drawn as a chart; and each
// day's last balance of every modem's chip.
class DailyReportTab : public QWidget
{
    Q_OBJECT
public:
    explicit DailyReportTab(Connection &connection, QWidget *parent = nullptr);
    ~DailyReportTab() override;

    // "Tampilkan": reads the report of the pickers' range on a connection of
    // its own, the window answering meanwhile; a failed read empties the
    // grids. Pressed while a report is read, it cancels that one.
    void showOrCancelReport();
    bool isSearching() const;
    // Writes the chart as a PNG file; false when it could not be written.
    bool saveChart(const QString &fileName) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showReport(const DailyReport &report, const ResultSet &chipBalances);
    void showBusy(bool busy);
    // The days as bars (sales) and a line (deposits), or "Tidak ada data".
    void drawChart(const ResultSet &days);
    // Every how many days a date label fits under the chart as wide as it is now.
    int labelStep(int days) const;
    void exportReport();
    void saveChartAs();

    std::unique_ptr<BackgroundConnection> m_background;
    QPushButton *m_show;
    QDateEdit *m_from;
    QDateEdit *m_to;
    ListGrid *m_days;
    ListGrid *m_products;
    ListGrid *m_canvasers;
    ListGrid *m_chipBalances;
    QChartView *m_chart;
    DailyReport m_report;
    QString m_shop;
    int m_labelStep = 1;
};

} // namespace kalawa
