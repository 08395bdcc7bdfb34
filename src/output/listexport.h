#pragma once

#include "db/resultset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <atomic>

class QIODevice;

namespace kalawa {

// A further table of a report page, under its own heading.
struct ListTable
{
    QString title; // plain text; a workbook's sheet name
    ResultSet rows;
};

// One exported list: the rows a tab searched and the words around them. The
// preview keeps it so that "Simpan" can write the rows in any format.
struct ListExport
{
    QString title; // prefix and main window caption, plain text
    QDate from;
    QDate to;
    QString summary; // follows the row count, plain text
    ResultSet rows;
    QList<ListTable> more; // follow the list on the page; a sheet each in a workbook
    int totalRows = 0; // the last rows sum the others: not counted as data
    QString sheet = {}; // the list's name ("Data Penjualan"): a workbook's first sheet; the title when empty

    // "<prefix+caption><br> Periode dd/MM/yyyy s/d dd/MM/yyyy", the plain parts escaped.
    QString htmlTitle() const;
    // "Periode dd/MM/yyyy s/d dd/MM/yyyy"
    QString period() const;
    // "Jumlah Data = <rows but the total rows><summary>"
    QString subtitle() const;
};

// How far a long write has come, in rows, and whether the user stopped it.
// The writer sets the rows and the window reads them, from another thread.
class WriteProgress
{
public:
    int rows() const { return m_rows.load(std::memory_order_relaxed); }
    void setRows(int rows) { m_rows.store(rows, std::memory_order_relaxed); }
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    std::atomic<int> m_rows{0};
    std::atomic<bool> m_cancelled{false};
};

// Integers of every width, signed or unsigned, floating point and DECIMAL:
// right-aligned and grouped in the page, numbers in a workbook.
bool isNumericColumn(QMetaType type);

// Preview: the page as rpt.html holds it, numbers grouped as formatNumber shows
// them. Spreadsheet: the saved .xls, which a spreadsheet program reads: numbers
// without grouping, so that they are read as numbers, and text cells marked as
// text, so that "081299900001" and "0003" keep their leading zeros.
enum class PageStyle { Preview, Spreadsheet };

// The background of a list row in the page and its preview: rows alternate from 0.
QByteArrayView rowColour(int row);
// A cell as the page shows it, before escaping: numbers grouped, the rest as the lists show it.
QString pageCellText(const QVariant &value, bool numeric);

// The HTML page of a list, in UTF-8. title and subtitle are HTML as they
// stand (the title carries its own <br>); column names and cells are escaped.
QByteArray tablePage(
    const QString &title, const QString &subtitle, const ResultSet &rows, PageStyle style = PageStyle::Preview);

// The page of an exported list, with its further tables.
QByteArray listPage(const ListExport &list, PageStyle style = PageStyle::Preview);

// "rpt.html" in Kalawa's data folder: the page of the latest export or receipt.
QString reportPath();

// The writers below hand their bytes to the device in pieces as they make
// them, so that memory does not grow with the list. They stop, returning
// false, when the device fails or the user cancels progress.

// The page followed by CR LF.
bool writeListPage(
    QIODevice *out, const ListExport &list, PageStyle style = PageStyle::Preview, WriteProgress *progress = nullptr);
// The page in its spreadsheet style.
bool writeXls(QIODevice *out, const ListExport &list, WriteProgress *progress);
inline bool writeXls(QIODevice *out, const ListExport &list)
{
    return writeXls(out, list, nullptr);
}
// A real workbook: title, period and summary above a bold, frozen heading row;
// numbers as numbers, dates as dates, text as text. Each further table gets
// a sheet of its own.
bool writeXlsx(QIODevice *out, const ListExport &list, WriteProgress *progress = nullptr);
// UTF-8 with a byte order mark, comma-separated, CR LF; a heading line of the
// column names; numbers with a point, dates dd/MM/yyyy as everywhere in the
// program (with hh:mm:ss where they have a time). Further tables follow,
// each after an empty line and its title.
bool writeCsv(QIODevice *out, const ListExport &list, WriteProgress *progress = nullptr);

// The name chosen in the save dialog with an ending: a name that already ends
// in .xls, .xlsx or .csv (any case) stays; any other gets the filter's ending.
QString withSaveEnding(const QString &chosen, const QString &selectedFilter);
// Writes the list in the format its ending names (.xlsx, .csv, otherwise .xls).
// The file is replaced only when the whole write succeeded: a failed or
// cancelled write leaves the old file, or none, and no part of the new one.
bool saveList(const QString &fileName, const ListExport &list, WriteProgress *progress = nullptr);
// Replaces the file with the list's page (rpt.html) in the same way.
bool saveReport(const QString &fileName, const ListExport &list, WriteProgress *progress = nullptr);
// Replaces the file with a ready page followed by CR LF; false on any error.
bool savePage(const QString &fileName, const QByteArray &page);

} // namespace kalawa
