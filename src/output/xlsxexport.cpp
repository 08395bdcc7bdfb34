/*
 * libxlsxwriter writes only to a named file, so writeXlsx builds the workbook in a temporary file
 * and then copies its bytes to the device in pieces of Sink::kPiece. writeSheet fills one sheet at
 * a time from shared formats. It reports each row to WriteProgress and stops at a cancel or at the
 * first failed write.
 */
#include "output/listexport.h"

#include "db/resultset.h"
#include "output/exportsink.h"

#include <QTemporaryFile>

#include <xlsxwriter.h>

// A list as an .xlsx workbook (libxlsxwriter): the list's sheet and one more per further table.
namespace kalawa {

using namespace exporting;

namespace {

lxw_datetime excelDate(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // Seconds are written as whole numbers, so milliseconds are dropped.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
}

struct SheetFormats
{
    lxw_format *bold;
    lxw_format *heading;
    lxw_format *whole;
    lxw_format *fraction;
    lxw_format *date;
    lxw_format *dateTime;
};

// Lines of words, then the heading row and the rows below it, frozen.
bool writeSheet(lxw_worksheet *sheet, const SheetFormats &formats, const QStringList &words, const ResultSet &rows,
    WriteProgress *progress)
{
    // ok ends every loop at the first failed write, leaving the rest of the sheet unwritten.
    bool ok = true;
    for (int line = 0; ok && line < words.size(); ++line) {
        ok = worksheet_write_string(
                 sheet, lxw_row_t(line), 0, words.at(line).toUtf8().constData(), line == 0 ? formats.bold : nullptr)
            == LXW_NO_ERROR;
    }
    // The heading always sits on row 4, whatever the number of word lines. With three lines, row 3
    // stays blank and data starts on row 5.
    const lxw_row_t headingRow = 4;
    QList<int> widths;
    for (int column = 0; ok && column < rows.columnCount(); ++column) {
        const QString &name = rows.columns().at(column);
        ok = worksheet_write_string(sheet, headingRow, lxw_col_t(column), name.toUtf8().constData(), formats.heading)
            == LXW_NO_ERROR;
        widths << int(name.size()) + 2;
    }
    for (int row = 0; ok && row < rows.rowCount(); ++row) {
        const lxw_row_t at = headingRow + 1 + lxw_row_t(row);
        for (int column = 0; ok && column < rows.columnCount(); ++column) {
            const QVariant value = rows.value(row, column);
            const QMetaType type = rows.columnType(column);
            const QString shown = displayText(value);
            // Widths count the shown text's characters plus 2, and are capped at 60 when set.
            widths[column] = std::max(widths.at(column), int(shown.size()) + 2);
            lxw_error result = LXW_NO_ERROR;
            if (shown.isEmpty()) {
                continue;
            } else if (isNumericColumn(type)) {
                bool isNumber = false;
                // Numbers are parsed from numberText, with a comma read as the decimal point. 1500
                // gets the whole format, 12.5 gets the fraction format, and text that does not
                // parse is written as a string.
                const double number = numberText(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
                result = isNumber
                    ? worksheet_write_number(sheet, at, lxw_col_t(column), number,
                        number == std::trunc(number) ? formats.whole : formats.fraction)
                    : worksheet_write_string(sheet, at, lxw_col_t(column), shown.toUtf8().constData(), nullptr);
            } else if (isDateColumn(type) && value.canConvert<QDateTime>()) {
                // A date column value that converts to QDateTime becomes a true date; a QDate
                // column gets the format without time.
                lxw_datetime when = excelDate(value.toDateTime());
                result = worksheet_write_datetime(sheet, at, lxw_col_t(column), &when,
                    type.id() == QMetaType::QDate ? formats.date : formats.dateTime);
            } else {
                result = worksheet_write_string(sheet, at, lxw_col_t(column), shown.toUtf8().constData(), nullptr);
            }
            ok = result == LXW_NO_ERROR;
        }
        if (progress) {
            progress->setRows(row + 1);
            // Cancellation is checked after each row, and the count restarts with each sheet.
            ok = ok && !progress->isCancelled();
        }
    }
    for (int column = 0; ok && column < widths.size(); ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), std::min(widths.at(column), 60), nullptr);
    // The heading and the rows above it stay in view while the data scrolls.
    worksheet_freeze_panes(sheet, headingRow + 1, 0);
    return ok;
}

// A sheet name without the characters a workbook refuses, at most 31 long.
QString sheetName(QString title)
{
    // Each of these characters becomes a space, so "A/B" gives "A B"; the result is then cut to 31
    // characters.
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        title.replace(c, QLatin1Char(' '));
    return title.left(31);
}

} // namespace

bool writeXlsx(QIODevice *out, const ListExport &list, WriteProgress *progress)
{
    // libxlsxwriter writes to a named file only; the device gets its bytes.
    QTemporaryFile file;
    // Opening creates the file and fixes its name. Closing it lets the library write to that path,
    // and the file is removed when file goes out of scope.
    if (!file.open())
        return false;
    file.close();
    const QByteArray path = file.fileName().toLocal8Bit();
    // Rows go to a temporary file as they are written, not into memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book)
        return false;
    SheetFormats formats{};
    formats.bold = workbook_add_format(book);
    format_set_bold(formats.bold);
    formats.heading = workbook_add_format(book);
    format_set_bold(formats.heading);
    format_set_bg_color(formats.heading, 0xCCCCFF);
    format_set_border(formats.heading, LXW_BORDER_THIN);
    formats.whole = workbook_add_format(book);
    format_set_num_format(formats.whole, "#,##0");
    formats.fraction = workbook_add_format(book);
    format_set_num_format(formats.fraction, "#,##0.0#########");
    formats.date = workbook_add_format(book);
    format_set_num_format(formats.date, "dd/mm/yyyy");
    formats.dateTime = workbook_add_format(book);
    format_set_num_format(formats.dateTime, "dd/mm/yyyy hh:mm:ss");

    // The first sheet takes the list's sheet name, or its title when that is empty.
    const QString firstSheet = sheetName(list.sheet.isEmpty() ? list.title : list.sheet);
    bool ok = writeSheet(workbook_add_worksheet(book, firstSheet.toUtf8().constData()), formats,
        {list.title, list.period(), list.subtitle()}, list.rows, progress);
    for (const ListTable &table : list.more) {
        // After a failure no further sheet is added, and a null sheet also counts as failure.
        lxw_worksheet *sheet = ok ? workbook_add_worksheet(book, sheetName(table.title).toUtf8().constData()) : nullptr;
        ok = sheet && writeSheet(sheet, formats, {table.title, list.period()}, table.rows, progress);
    }
    // The workbook is closed even after a failure, which also frees it.
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR)
        return false;
    QFile written(file.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray piece = written.read(Sink::kPiece); !piece.isEmpty(); piece = written.read(Sink::kPiece)) {
        if (!writeAll(out, piece))
            return false;
    }
    // read returns empty both at the end and on an error; atEnd tells the two apart.
    return written.atEnd();
}

} // namespace kalawa
