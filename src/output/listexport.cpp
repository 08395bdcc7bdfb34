#include "listexport.h"

#include "db/helpers.h"
#include "db/workstation.h"

#include <QDir>
#include <QIODevice>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace kalawa {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Escapes & < > " so that a stored value can never become markup.
void appendEscaped(QByteArray &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return c == '&' || c == '<' || c == '>' || c == '"'; })) {
        out += bytes;
        return;
    }
    for (const char c : bytes) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

// A number's text with a comma as decimal mark, as the lists show it.
QString numberText(const QVariant &value)
{
    return displayText(value).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString cellText(const QVariant &value, bool numeric, NumberStyle numbers)
{
    if (!numeric)
        return displayText(value);
    const QString text = numberText(value);
    return numbers == NumberStyle::Grouped ? formatNumber(text) : text;
}

bool writeAll(QIODevice *out, const QByteArray &bytes)
{
    return out && out->isWritable() && out->write(bytes) == bytes.size();
}

bool isDateColumn(QMetaType type)
{
    return type.id() == QMetaType::QDate || type.id() == QMetaType::QDateTime;
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvValue(const QVariant &value, QMetaType type)
{
    if (value.isNull() || displayText(value).isEmpty())
        return QString();
    if (isNumericColumn(type))
        return numberText(value).replace(QLatin1Char(','), QLatin1Char('.'));
    if (type.id() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (type.id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return displayText(value);
}

lxw_datetime excelDate(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
}

} // namespace

QString ListExport::htmlTitle() const
{
    return title.toHtmlEscaped() + QStringLiteral("<br> ") + period();
}

QString ListExport::period() const
{
    return QStringLiteral("Periode ") + from.toString(kDateFormat) + QStringLiteral(" s/d ") + to.toString(kDateFormat);
}

QString ListExport::subtitle() const
{
    return QStringLiteral("Jumlah Data = ") + QString::number(rows.rowCount()) + summary;
}

bool isNumericColumn(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

QByteArray gettabelhtml(const QString &title, const QString &subtitle, const ResultSet &rows, NumberStyle numbers)
{
    const QByteArray titleBytes = title.toUtf8();
    QByteArray page;
    // Most of a page is markup of a known size: about 60 bytes a cell.
    page.reserve(2048 + qsizetype(rows.rowCount() + 1) * (rows.columnCount() * 64 + 16));
    page += "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    page += "<title>" + titleBytes + "</title>";
    page += "<style type=\"text/css\"><!--body {margin-left: 0px;margin-top: 0px;margin-right: 0px;"
            "margin-bottom: 0px;}--></style>";
    page += "<style type=\"text/css\"><!--"
            ".style1 {font-family: Verdana, Arial, Helvetica, sans-serif; color: #333333;}"
            ".style2 {color: #3333}"
            ".normal {color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 11px}"
            "--></style></head>";
    page += "<body bgcolor=#eeeeee><font color=#000000 face=\"verdana\" size=-1><center><b>" + titleBytes
        + "</b></center></font>";
    page += "<br><div align=left><table border=1 cellspacing=0 cellpadding=0 bordercolor=#6699ff><tr height=\"25\">";
    for (const QString &name : rows.columns()) {
        page += "<td bgcolor=#ccccff  class=\"normal\"><b>&nbsp; ";
        appendEscaped(page, name);
        page += " &nbsp;</b></td>";
    }

    QList<bool> numeric;
    for (int column = 0; column < rows.columnCount(); ++column)
        numeric << isNumericColumn(rows.columnType(column));
    const QByteArray cellStart[2][2]
        = {{"<td align=left bgcolor=#eeffff class=\"normal\">", "<td align=right bgcolor=#eeffff class=\"normal\">"},
            {"<td align=left bgcolor=#dddddd class=\"normal\">", "<td align=right bgcolor=#dddddd class=\"normal\">"}};
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QVariantList &values = rows.rows().at(row);
        page += "<tr>";
        for (int column = 0; column < rows.columnCount(); ++column) {
            const bool isNumber = numeric.at(column);
            page += cellStart[row % 2][isNumber ? 1 : 0];
            appendEscaped(page, cellText(values.value(column), isNumber, numbers));
            page += "</td>";
        }
        page += "</tr>";
    }
    page += "</table>";
    page += "<font color=#000000 face=\"verdana\" size=-1><center>" + subtitle.toUtf8() + "</center><font>";
    return page;
}

QByteArray listPage(const ListExport &list, NumberStyle numbers)
{
    return gettabelhtml(list.htmlTitle(), list.subtitle().toHtmlEscaped(), list.rows, numbers);
}

QList<QByteArray> viewParts(const QByteArray &page, int rowsPerPart)
{
    const qsizetype open = page.indexOf("<table");
    const qsizetype openEnd = open < 0 ? -1 : page.indexOf('>', open) + 1;
    const qsizetype close = page.lastIndexOf("</table>");
    if (openEnd <= 0 || close < openEnd)
        return {page};
    const QByteArray tableTag = page.mid(open, openEnd - open);
    const QByteArray closeTag = "</table>";
    QList<qsizetype> cuts;
    int rows = 0;
    for (qsizetype at = page.indexOf("<tr>", openEnd); at >= 0 && at < close; at = page.indexOf("<tr>", at + 4)) {
        if (rows++ % rowsPerPart == 0)
            cuts << at;
    }
    cuts << close;
    QList<QByteArray> parts;
    for (int i = 0; i + 1 < cuts.size(); ++i) {
        const qsizetype from = i == 0 ? 0 : cuts.at(i);
        const QByteArray rowsOfPart
            = i + 2 == cuts.size() ? page.mid(from) : page.mid(from, cuts.at(i + 1) - from) + closeTag;
        parts << (i == 0 ? rowsOfPart : tableTag + rowsOfPart);
    }
    if (parts.isEmpty())
        parts << page;
    return parts;
}

QString reportPath()
{
    return QDir(dataFolder()).filePath(QStringLiteral("rpt.html"));
}

bool writePage(QIODevice *out, const QByteArray &page)
{
    return writeAll(out, page + "\r\n");
}

bool writeXls(QIODevice *out, const ListExport &list)
{
    return writePage(out, listPage(list, NumberStyle::Plain));
}

bool writeCsv(QIODevice *out, const ListExport &list)
{
    const ResultSet &rows = list.rows;
    QString text = QStringLiteral("\uFEFF");
    QStringList fields;
    for (const QString &name : rows.columns())
        fields << csvField(name);
    text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (int row = 0; row < rows.rowCount(); ++row) {
        fields.clear();
        for (int column = 0; column < rows.columnCount(); ++column)
            fields << csvField(csvValue(rows.value(row, column), rows.columnType(column)));
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return writeAll(out, text.toUtf8());
}

bool writeXlsx(QIODevice *out, const ListExport &list)
{
    // libxlsxwriter writes to a named file only; the device gets its bytes.
    QTemporaryFile file;
    if (!file.open())
        return false;
    file.close();
    const QByteArray path = file.fileName().toLocal8Bit();
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_bg_color(heading, 0xCCCCFF);
    format_set_border(heading, LXW_BORDER_THIN);
    lxw_format *whole = workbook_add_format(book);
    format_set_num_format(whole, "#,##0");
    lxw_format *fraction = workbook_add_format(book);
    format_set_num_format(fraction, "#,##0.0#########");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");

    const ResultSet &rows = list.rows;
    bool ok = worksheet_write_string(sheet, 0, 0, list.title.toUtf8().constData(), bold) == LXW_NO_ERROR
        && worksheet_write_string(sheet, 1, 0, list.period().toUtf8().constData(), nullptr) == LXW_NO_ERROR
        && worksheet_write_string(sheet, 2, 0, list.subtitle().toUtf8().constData(), nullptr) == LXW_NO_ERROR;
    const lxw_row_t headingRow = 4;
    QList<int> widths;
    for (int column = 0; ok && column < rows.columnCount(); ++column) {
        const QString &name = rows.columns().at(column);
        ok = worksheet_write_string(sheet, headingRow, lxw_col_t(column), name.toUtf8().constData(), heading)
            == LXW_NO_ERROR;
        widths << int(name.size()) + 2;
    }
    for (int row = 0; ok && row < rows.rowCount(); ++row) {
        const lxw_row_t at = headingRow + 1 + lxw_row_t(row);
        for (int column = 0; ok && column < rows.columnCount(); ++column) {
            const QVariant value = rows.value(row, column);
            const QMetaType type = rows.columnType(column);
            const QString shown = displayText(value);
            widths[column] = std::max(widths.at(column), int(shown.size()) + 2);
            lxw_error result = LXW_NO_ERROR;
            if (shown.isEmpty()) {
                continue;
            } else if (isNumericColumn(type)) {
                bool isNumber = false;
                const double number = numberText(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
                result = isNumber
                    ? worksheet_write_number(
                        sheet, at, lxw_col_t(column), number, number == std::trunc(number) ? whole : fraction)
                    : worksheet_write_string(sheet, at, lxw_col_t(column), shown.toUtf8().constData(), nullptr);
            } else if (isDateColumn(type) && value.canConvert<QDateTime>()) {
                lxw_datetime when = excelDate(value.toDateTime());
                result = worksheet_write_datetime(
                    sheet, at, lxw_col_t(column), &when, type.id() == QMetaType::QDate ? date : dateTime);
            } else {
                result = worksheet_write_string(sheet, at, lxw_col_t(column), shown.toUtf8().constData(), nullptr);
            }
            ok = result == LXW_NO_ERROR;
        }
    }
    for (int column = 0; ok && column < widths.size(); ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), std::min(widths.at(column), 60), nullptr);
    worksheet_freeze_panes(sheet, headingRow + 1, 0);
    const lxw_error closed = workbook_close(book);
    if (!ok || closed != LXW_NO_ERROR)
        return false;
    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) && writeAll(out, written.readAll());
}

QString withSaveEnding(const QString &chosen, const QString &selectedFilter)
{
    for (const char *ending : {".xls", ".xlsx", ".csv"}) {
        if (chosen.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return chosen;
    }
    if (selectedFilter.contains(QLatin1String("*.xlsx")))
        return chosen + QStringLiteral(".xlsx");
    if (selectedFilter.contains(QLatin1String("*.csv")))
        return chosen + QStringLiteral(".csv");
    return chosen + QStringLiteral(".xls");
}

bool saveList(const QString &fileName, const ListExport &list)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written = false;
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        written = writeXlsx(&file, list);
    else if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        written = writeCsv(&file, list);
    else
        written = writeXls(&file, list);
    return written && file.commit();
}

bool savePage(const QString &fileName, const QByteArray &page)
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && writePage(&file, page) && file.commit();
}

} // namespace kalawa
