/*
 * Builds the HTML page of a list, in its Preview or Spreadsheet style, and saves lists to files.
 * writeListTable calls writeTable for the head, the styles, the title, the rows and the subtitle,
 * then calls writeRows for each further table. writeRows appends the escaped cells straight into
 * the Sink's buffer and calls rowDone after each row, so the bytes reach the device in pieces.
 * tablePage and listPage run the same writers into memory. saveList, saveReport and savePage write
 * through QSaveFile, so the file is replaced only when the write commits.
 */
#include "listexport.h"

#include "output/exportsink.h"

#include "base/helpers.h"
#include "base/workstation.h"
#include "db/sql.h"

#include <QBuffer>
#include <QDir>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kalawa {

using namespace exporting;

namespace {

// Escapes & < > " so that a stored value can never become markup, and
// writes UTF-8 straight into the page: no byte array for each cell.
void appendEscaped(QByteArray &out, QStringView text)
{
    // This room is enough for the worst case: a single unit gives at most 6 bytes ("&quot;"), a
    // unit outside ASCII at most 3, and a surrogate pair gives 4 bytes for two units. The line at
    // 339 cuts the array back to what was used.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 6); // "&quot;" is the longest form of one unit
    char *p = out.data() + start;
    const auto put = [&p](const char *s, int n) {
        std::memcpy(p, s, size_t(n));
        p += n;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // ASCII bytes are copied as they are, except for the four markup characters, which become
        // entities.
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case '&': put("&amp;", 5); break;
            case '<': put("&lt;", 4); break;
            case '>': put("&gt;", 4); break;
            case '"': put("&quot;", 6); break;
            default: *p++ = char(c);
            }
            continue;
        }
        // A high surrogate followed by a low one is joined into one code point, for example D83D
        // DE00 into U+1F600. A lone surrogate becomes U+FFFD, so the bytes written are always
        // well-formed UTF-8.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        // The lead byte depends on the size: 2 bytes below U+0800, 3 below U+10000, 4 otherwise.
        // The last continuation byte is written for all three sizes, so é (U+00E9) becomes C3 A9.
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *p++ = char(0x80 | (c & 0x3F));
    }
    out.resize(p - out.constData());
}

// Used for a numeric cell whose bytes hold markup characters: the bytes are decoded and then
// escaped like any text.
void appendEscaped(QByteArray &out, QByteArrayView utf8)
{
    appendEscaped(out, QString::fromUtf8(utf8));
}

// The digits of a number as displayText shows it (comma as decimal mark),
// written into buffer; a null view when the value has no quick form.
QByteArrayView numberDigits(const QVariant &value, std::array<char, 512> &buffer)
{
    // A null value, a type other than the four integer types and Double, or a failed conversion
    // gives a null view, and the caller then falls back to numberText.
    if (value.isNull())
        return {};
    char *const first = buffer.data();
    char *const last = first + buffer.size();
    std::to_chars_result written{};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: written = std::to_chars(first, last, value.toLongLong()); break;
    case QMetaType::UInt:
    case QMetaType::ULongLong: written = std::to_chars(first, last, value.toULongLong()); break;
    case QMetaType::Double: {
        const double number = value.toDouble();
        // As sqlNumber: the shortest exact text, never an exponent; 0 for -0 and for what is no number.
        if (!std::isfinite(number) || number == 0)
            written = std::to_chars(first, last, 0);
        else
            written = std::to_chars(first, last, number, std::chars_format::fixed);
        // The decimal point becomes a comma: 1234.5 gives "1234,5".
        std::replace(first, written.ptr, '.', ',');
        break;
    }
    default: return {};
    }
    if (written.ec != std::errc())
        return {};
    return QByteArrayView(first, written.ptr - first);
}

// A number cell, grouped or plain, not yet escaped.
void appendNumber(QByteArray &out, const QVariant &value, bool grouped)
{
    std::array<char, 512> buffer;
    QByteArrayView digits = numberDigits(value, buffer);
    QByteArray slow;
    // The fallback text is kept alive in slow, because digits points into it.
    if (digits.isNull()) {
        slow = numberText(value).toUtf8();
        digits = slow;
    }
    if (grouped)
        appendFormattedNumber(out, digits);
    else
        out += digits;
}

// "dd/MM/yyyy" of an ordinary date, as displayText writes it; false otherwise.
bool appendDate(QByteArray &out, const QVariant &value)
{
    if (value.typeId() != QMetaType::QDate)
        return false;
    const QDate date = value.toDate();
    // An invalid date, or a year outside 1 to 9999, does not fit the fixed four-digit form and
    // goes through displayText instead; 5 March 2024 gives "05/03/2024".
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    const int day = date.day();
    const int month = date.month();
    const int year = date.year();
    const char text[10]
        = {char('0' + day / 10), char('0' + day % 10), '/', char('0' + month / 10), char('0' + month % 10), '/',
            char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10), char('0' + year % 10)};
    out.append(text, sizeof text);
    return true;
}

// A number goes through appendNumber, a string is escaped in place, a date is written as
// dd/MM/yyyy, and anything else goes through displayText.
void appendCell(QByteArray &out, const QVariant &value, bool numeric, bool grouped)
{
    if (numeric) {
        const qsizetype start = out.size();
        appendNumber(out, value, grouped);
        // Only a value that is no number can bring markup characters.
        if (std::any_of(out.cbegin() + start, out.cend(),
                [](char c) { return c == '&' || c == '<' || c == '>' || c == '"'; })) {
            // The bytes are copied before the cut, because appendEscaped appends them back onto
            // the same array.
            const QByteArray text = out.sliced(start);
            out.truncate(start);
            appendEscaped(out, text);
        }
    } else if (value.typeId() == QMetaType::QString) {
        // The cast reads the string without copying it, and it holds only because the type was
        // checked on the line above.
        appendEscaped(out, *static_cast<const QString *>(value.constData()));
    } else if (!appendDate(out, value)) {
        appendEscaped(out, displayText(value));
    }
}

// HTML folds a run of blanks into one, and so does a spreadsheet program
// reading a page: from start on, a blank after a blank goes as &nbsp;, which
// it reads back as a blank.
void keepBlanks(QByteArray &out, qsizetype start)
{
    // A cell with no two adjacent blanks is left as it is. Otherwise every blank that follows a
    // blank in the original cell is replaced, so "a   b" becomes "a &nbsp;&nbsp;b".
    if (out.indexOf("  ", start) < 0)
        return;
    const QByteArray cell = out.sliced(start);
    out.truncate(start);
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell.at(i) == ' ' && i > 0 && cell.at(i - 1) == ' ')
            out += "&nbsp;";
        else
            out += cell.at(i);
    }
}

} // namespace

QString ListExport::htmlTitle() const
{
    // The period holds only digits and fixed ASCII words, so only the title needs escaping.
    return title.toHtmlEscaped() + QStringLiteral("<br> ") + period();
}

QString ListExport::period() const
{
    return QStringLiteral("Periode ") + from.toString(kDateFormat) + QStringLiteral(" s/d ") + to.toString(kDateFormat);
}

QString ListExport::subtitle() const
{
    // The sum rows are not counted: 10 rows with totalRows 1 give "Jumlah Data = 9", with summary
    // added right after it.
    return QStringLiteral("Jumlah Data = ") + QString::number(rows.rowCount() - totalRows) + summary;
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

QByteArrayView rowColour(int row)
{
    // Even rows get the light colour and odd rows the grey one.
    return row % 2 == 0 ? "#eeffff" : "#dddddd";
}

// The text is not escaped here: non-numeric values go through displayText, and numbers are always
// grouped.
QString pageCellText(const QVariant &value, bool numeric)
{
    if (!numeric)
        return displayText(value);
    QByteArray text;
    appendNumber(text, value, true);
    return QString::fromUtf8(text);
}

namespace {

// The table of one list, its heading row first, into sink row by row; false
// when it stopped early.
bool writeRows(Sink &sink, const ResultSet &rows, bool spreadsheet)
{
    QByteArray &page = sink.bytes();
    page += "<table border=1 cellspacing=0 cellpadding=0 bordercolor=#6699ff><tr height=\"25\">";
    for (const QString &name : rows.columns()) {
        page += "<td bgcolor=#ccccff  class=\"normal\"><b>&nbsp; ";
        appendEscaped(page, name);
        page += " &nbsp;</b></td>";
    }

    // Number cells are right-aligned. Text is used only in the spreadsheet style, for columns that
    // are neither numbers nor dates, and gets the text class. Other covers the rest, left-aligned
    // with the normal class.
    enum CellKind { Number, Text, Other };
    QList<bool> numeric;
    QList<CellKind> kinds;
    for (int column = 0; column < rows.columnCount(); ++column) {
        const QMetaType type = rows.columnType(column);
        numeric << isNumericColumn(type);
        kinds << (numeric.last() ? Number : spreadsheet && !isDateColumn(type) ? Text : Other);
    }
    // The six cell openings are built once, indexed by row parity and kind, so each cell only
    // appends a ready prefix.
    QByteArray cellStart[2][3];
    for (int row = 0; row < 2; ++row) {
        for (const CellKind kind : {Number, Text, Other}) {
            QByteArray &start = cellStart[row][kind];
            start = kind == Number ? "<td align=right bgcolor=" : "<td align=left bgcolor=";
            start.append(rowColour(row)).append(kind == Text ? " class=\"text\">" : " class=\"normal\">");
        }
    }
    const QVariant empty;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QVariantList &values = rows.rows().at(row);
        page += "<tr>";
        for (int column = 0; column < rows.columnCount(); ++column) {
            page += cellStart[row % 2][kinds.at(column)];
            const qsizetype start = page.size();
            // A row shorter than the column count gets empty cells. Numbers are grouped only in
            // the preview style, so the spreadsheet reads them as numbers.
            appendCell(page, column < values.size() ? values.at(column) : empty, numeric.at(column), !spreadsheet);
            // keepBlanks begins at the cell's own content, so the td prefix is left untouched.
            if (kinds.at(column) == Text)
                keepBlanks(page, start);
            page += "</td>";
        }
        page += "</tr>";
        // page refers to the sink's own buffer, so it stays valid when rowDone flushes and empties
        // it.
        if (!sink.rowDone(row + 1))
            return false;
    }
    page += "</table>";
    return true;
}

// The page of a list, into sink row by row; false when it stopped early.
bool writeTable(Sink &sink, const QString &title, const QString &subtitle, const ResultSet &rows, PageStyle style)
{
    // The title is HTML given by the caller; it goes into both the title tag and the heading
    // without escaping.
    const QByteArray titleBytes = title.toUtf8();
    const bool spreadsheet = style == PageStyle::Spreadsheet;
    QByteArray &page = sink.bytes();
    page += "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    page += "<title>" + titleBytes + "</title>";
    page += "<style type=\"text/css\"><!--body {margin-left: 0px;margin-top: 0px;margin-right: 0px;"
            "margin-bottom: 0px;}--></style>";
    page += "<style type=\"text/css\"><!--"
            ".style1 {font-family: Verdana, Arial, Helvetica, sans-serif; color: #333333;}"
            ".style2 {color: #3333}"
            ".normal {color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 11px}";
    // Spreadsheet programs read a cell of this class as text as it stands (LibreOffice
    // takes the number format from a cell's one class, not from an inline style).
    if (spreadsheet) {
        // The mso-number-format value \@ is what marks these cells as text for the spreadsheet
        // program.
        page += ".text {color: #333333; font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 11px; "
                "mso-number-format:\"\\@\"}";
    }
    page += "--></style></head>";
    page += "<body bgcolor=#eeeeee><font color=#000000 face=\"verdana\" size=-1><center><b>" + titleBytes
        + "</b></center></font>";
    page += "<br><div align=left>";
    if (!writeRows(sink, rows, spreadsheet))
        return false;
    // A spreadsheet program drops a line that follows the table outside a paragraph.
    if (spreadsheet)
        page += "<p align=center><font color=#000000 face=\"verdana\" size=-1>" + subtitle.toUtf8() + "</font></p>";
    else
        page += "<font color=#000000 face=\"verdana\" size=-1><center>" + subtitle.toUtf8() + "</center><font>";
    return true;
}

bool writeListTable(Sink &sink, const ListExport &list, PageStyle style)
{
    // The subtitle is escaped here; htmlTitle escapes its own plain parts.
    if (!writeTable(sink, list.htmlTitle(), list.subtitle().toHtmlEscaped(), list.rows, style))
        return false;
    for (const ListTable &table : list.more) {
        QByteArray &page = sink.bytes();
        page += "<br><font color=#000000 face=\"verdana\" size=-1><b>";
        appendEscaped(page, table.title);
        page += "</b></font><br>";
        // A further table gets only its bold title and its rows, with no subtitle of its own.
        if (!writeRows(sink, table.rows, style == PageStyle::Spreadsheet))
            return false;
    }
    return true;
}

// What write puts into a sink, in memory.
template <typename Write> QByteArray inMemory(Write write)
{
    // With no progress object the write never cancels, and its result is ignored: the whole page
    // is kept in memory and returned.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Sink sink(&buffer, nullptr);
    write(sink);
    sink.finish();
    return bytes;
}

// Replaces the file with what write puts into it, or leaves it as it was.
template <typename Write> bool replaceFile(const QString &fileName, Write write)
{
    QSaveFile file(fileName);
    // commit is reached only after a successful open and write; otherwise QSaveFile drops its
    // temporary file and the old file stays.
    return file.open(QIODevice::WriteOnly) && write(&file) && file.commit();
}

} // namespace

QByteArray tablePage(const QString &title, const QString &subtitle, const ResultSet &rows, PageStyle style)
{
    return inMemory([&](Sink &sink) { writeTable(sink, title, subtitle, rows, style); });
}

QByteArray listPage(const ListExport &list, PageStyle style)
{
    return inMemory([&](Sink &sink) { writeListTable(sink, list, style); });
}

QString reportPath()
{
    return QDir(dataFolder()).filePath(QStringLiteral("rpt.html"));
}

bool writeListPage(QIODevice *out, const ListExport &list, PageStyle style, WriteProgress *progress)
{
    Sink sink(out, progress);
    if (!writeListTable(sink, list, style))
        return false;
    sink.bytes() += "\r\n";
    return sink.finish();
}

bool writeXls(QIODevice *out, const ListExport &list, WriteProgress *progress)
{
    return writeListPage(out, list, PageStyle::Spreadsheet, progress);
}

QString withSaveEnding(const QString &chosen, const QString &selectedFilter)
{
    // A name that already ends in one of the three endings is kept, whatever its case. Otherwise
    // the filter picks the ending, so "jual" with a filter naming *.xlsx becomes "jual.xlsx", and
    // any other filter gives .xls.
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

bool saveList(const QString &fileName, const ListExport &list, WriteProgress *progress)
{
    // .xls and any ending other than .xlsx or .csv get the spreadsheet-style page.
    bool (*writer)(QIODevice *, const ListExport &, WriteProgress *) = writeXls;
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        writer = writeXlsx;
    else if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        writer = writeCsv;
    return replaceFile(fileName, [&](QIODevice *out) { return writer(out, list, progress); });
}

bool saveReport(const QString &fileName, const ListExport &list, WriteProgress *progress)
{
    return replaceFile(
        fileName, [&](QIODevice *out) { return writeListPage(out, list, PageStyle::Preview, progress); });
}

bool savePage(const QString &fileName, const QByteArray &page)
{
    // The page is written first and CR LF after it; a failure of either write leaves the old file.
    return replaceFile(fileName, [&](QIODevice *out) { return writeAll(out, page) && writeAll(out, "\r\n"); });
}

} // namespace kalawa
