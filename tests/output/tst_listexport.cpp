/*
 * Checks the list and report exporters: the HTML page from listPage and tablePage, the streamed
 * report file, the XLS, XLSX and CSV writers, the shared number and column rules, and the
 * save-name helper. Each test builds a ResultSet and wraps it in a ListExport through exported().
 * It then compares bytes in memory, a file in a temporary directory, or what Python with openpyxl
 * or the csv module reads back from that file. awkwardList feeds the streaming and cancellation
 * tests, and WriteProgress serves both as the cancel switch and as the row counter read after a
 * save.
 */
#include "base/helpers.h"
#include "output/listexport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalawa;

namespace {

// Three rows: an integer, a floating and a text column, one empty value.
ResultSet smallList()
{
    // The type list given last decides how cells are handled: idx and harga become right-aligned
    // grouped numbers, and catatan is left-aligned text. The null QString in the second row gives
    // an empty cell.
    return ResultSet({"idx", "harga", "catatan"},
        {{1, 15000.0, QString("lunas")}, {2, 1234567.5, QString()}, {3, 0.0, QString("a.b")}},
        {QMetaType::fromType<int>(), QMetaType::fromType<double>(), QMetaType::fromType<QString>()});
}

ListExport exported(const ResultSet &rows)
{
    // Sets the title, the period from 1 to 31 March 2026 and the summary tail that pages append
    // after the row count. The expected strings below can therefore spell out "Periode 01/03/2026
    // s/d 31/03/2026" and "Jumlah Data = N, Total 3". The last braces leave the next member empty.
    return ListExport{"Data Penjualan Kalawa 2.1a Toko", QDate(2026, 3, 1), QDate(2026, 3, 31), ", Total 3", rows, {}};
}

QByteArray bytesOf(bool (*writer)(QIODevice *, const ListExport &), const ListExport &list)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A writer that returns false yields an empty array, so the failure shows in the comparisons
    // instead of as a partial buffer.
    if (!writer(&buffer, list))
        return {};
    return buffer.data();
}

// A list longer than any write buffer, of every awkward kind of value: markup,
// several-byte and broken UTF-8, cells longer than a buffer, nulls, short rows.
ResultSet awkwardList()
{
    // 70000 two-byte characters make 140000 UTF-8 bytes, so the markup at the very end of this
    // cell is escaped only after a long run of text.
    const QString longCell = QString(70000, QChar(0x00E9)) + "<&>";
    QList<QVariantList> rows;
    for (int i = 0; i < 3000; ++i) {
        // idx starts at -9000 and rises by 7, so it stays negative up to i = 1285. harga is -0.0
        // on every third row. catatan mixes quotes, markup and characters of two to four UTF-8
        // bytes. tanggal cycles through 400 days, kosong is a typed null string, waktu varies its
        // seconds, and jumlah lies above the int range.
        QVariantList row{i * 7 - 9000, i % 3 ? i * 1234.5 : -0.0,
            QString("Toko \"%1\" & <b>Caf\u00e9</b> \u65e5\u672c \U0001F600").arg(i),
            QDate(2026, 1, 1).addDays(i % 400), QVariant(QMetaType::fromType<QString>()),
            QDateTime(QDate(2026, 2, 3), QTime(4, 5, i % 60)), uint(4000000000u - uint(i))};
        // Applies at i = 7, 507, …, 2507: six rows keep only three cells, so their later columns
        // are missing rather than null.
        if (i % 500 == 7)
            row.resize(3);
        // Applies at i = 11, 711, 1411, 2111 and 2811: each surrogate stands alone around the x,
        // which is not valid UTF-16.
        if (i % 700 == 11)
            row[2] = QString(QChar(0xD800)) + "x" + QString(QChar(0xDC00));
        // Applies at i = 999, 1999 and 2999.
        if (i % 1000 == 999)
            row[2] = longCell;
        // Applies at i = 5, 905, 1805 and 2705, giving an invalid date. None of these is a
        // shortened row.
        if (i % 900 == 5)
            row[3] = QDate();
        rows << row;
    }
    return ResultSet({"idx", "harga", "catatan <x>", "tanggal", "kosong", "waktu", "jumlah"}, rows,
        {QMetaType::fromType<int>(), QMetaType::fromType<double>(), QMetaType::fromType<QString>(),
            QMetaType::fromType<QDate>(), QMetaType::fromType<QString>(), QMetaType::fromType<QDateTime>(),
            QMetaType::fromType<uint>()});
}

// Runs a Python program over a file and gives back the JSON it prints.
QJsonValue python(const QString &program, const QString &file)
{
    QProcess process;
    process.start("/usr/bin/python3", {"-c", program, file});
    // waitForFinished(-1) waits with no time limit. A failed start, a crash or a non-zero exit
    // prints the script's error output and returns a null value, and the callers' comparisons then
    // fail.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        qWarning() << process.readAllStandardError();
        return {};
    }
    // Wrapping the output as the value of key v lets a single object parse accept any JSON the
    // script prints, array or object. Output that is not JSON leaves the parse empty and the value
    // undefined.
    return QJsonDocument::fromJson("{\"v\":" + process.readAllStandardOutput() + "}").object().value("v");
}

} // namespace

class TestListExport : public QObject
{
    Q_OBJECT
private slots:
    // Pins the whole page for smallList. The header row is #ccccff, and data rows alternate
    // #eeffff and #dddddd, starting with #eeffff. Numeric cells are right-aligned with dot
    // thousands and comma decimals: 1234567.5 gives 1.234.567,5 and 0.0 gives 0. Text is
    // left-aligned, and the count 3 precedes the summary tail.
    void pageOfSmallList()
    {
        const QString title = "Data Penjualan Kalawa 2.1a Toko<br> Periode 01/03/2026 s/d 31/03/2026";
        const QString cell = "<td align=%1 bgcolor=%2 class=\"normal\">%3</td>";
        QString expected = "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                           "<title>"
            + title + "</title>"
            + "<style type=\"text/css\"><!--body {margin-left: 0px;margin-top: 0px;margin-right: 0px;"
              "margin-bottom: 0px;}--></style>"
            + "<style type=\"text/css\"><!--.style1 {font-family: Verdana, Arial, Helvetica, sans-serif; color: "
              "#333333;}.style2 {color: #3333}.normal {color: #333333; font-family: Verdana, Arial, Helvetica, "
              "sans-serif; font-size: 11px}--></style></head>"
            + "<body bgcolor=#eeeeee><font color=#000000 face=\"verdana\" size=-1><center><b>" + title
            + "</b></center></font>"
            + "<br><div align=left><table border=1 cellspacing=0 cellpadding=0 bordercolor=#6699ff><tr height=\"25\">"
            + "<td bgcolor=#ccccff  class=\"normal\"><b>&nbsp; idx &nbsp;</b></td>"
            + "<td bgcolor=#ccccff  class=\"normal\"><b>&nbsp; harga &nbsp;</b></td>"
            + "<td bgcolor=#ccccff  class=\"normal\"><b>&nbsp; catatan &nbsp;</b></td>";
        expected += "<tr>" + cell.arg("right", "#eeffff", "1") + cell.arg("right", "#eeffff", "15.000")
            + cell.arg("left", "#eeffff", "lunas") + "</tr>";
        expected += "<tr>" + cell.arg("right", "#dddddd", "2") + cell.arg("right", "#dddddd", "1.234.567,5")
            + cell.arg("left", "#dddddd", "") + "</tr>";
        expected += "<tr>" + cell.arg("right", "#eeffff", "3") + cell.arg("right", "#eeffff", "0")
            + cell.arg("left", "#eeffff", "a.b") + "</tr>";
        expected += "</table><font color=#000000 face=\"verdana\" size=-1><center>Jumlah Data = 3, Total 3"
                    "</center><font>";
        QCOMPARE(QString::fromUtf8(listPage(exported(smallList()))), expected);
    }

    // rpt.html is written as the page is built; its bytes are the page's as
    // it has always been made, followed by CR LF.
    void reportFileIsThePageByteForByte()
    {
        // The directory and the file in it are removed when dir leaves scope.
        QTemporaryDir dir;
        const QString path = dir.filePath("rpt.html");
        const ListExport list = exported(awkwardList());
        WriteProgress progress;
        // progress counts rows as they are written, so after a completed save it must equal all
        // 3000 rows.
        QVERIFY(saveReport(path, list, &progress));
        QCOMPARE(progress.rows(), list.rows.rowCount());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Streaming must not change a byte: the file is the in-memory page followed by a final CR
        // LF.
        QCOMPARE(bytes, listPage(list) + "\r\n");
        // The page of this list as the program wrote it before it was streamed.
        QCOMPARE(bytes.size(), 1880481);
        // The SHA-256 digest pins the content as well as the size, so a change that alters
        // listPage and the streamed file alike still fails here.
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
            QByteArray("63f0586410aa399c2f338a8e49623ad068fd5a3f26f24d3cb3f9da1d70023e5d"));
    }

    // A cancelled write leaves the file as it was, or none, and no temporary file beside it.
    void cancelledSaveLeavesNoHalfFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        // Eight rows: each of the four endings with no prior file, and again over a file that
        // already holds "old".
        for (const char *name : {"daftar.xls", "daftar.xlsx", "daftar.csv", "rpt.html"}) {
            QTest::newRow(name) << QString(name) << false;
            QTest::newRow(qPrintable(QString(name) + " over an old file")) << QString(name) << true;
        }
    }
    void cancelledSaveLeavesNoHalfFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The QFile closes when this block ends, so its three bytes are on disk before the save
        // runs.
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // "Batal" pressed before the first row is done.
        WriteProgress progress;
        // The flag is set before the call, so the save must stop early and report failure.
        progress.cancel();
        const ListExport list = exported(awkwardList());
        // rpt.html goes through saveReport and every other name through saveList, which picks the
        // format from the ending.
        QVERIFY(!(name == "rpt.html" ? saveReport(path, list, &progress) : saveList(path, list, &progress)));
        QVERIFY(progress.rows() < list.rows.rowCount());
        // Hidden entries are listed too, so a leftover temporary file starting with a dot would
        // also fail this comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), existing ? QStringList{name} : QStringList{});
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
        }
    }

    void hostileTextIsEscapedAndUtf8Kept()
    {
        const ResultSet rows({"<b>Toko</b>", "nama"},
            {{QString("Budi </table>"), QString("<script>alert(1)</script>")},
                {QString("\"Café\" & Ñoño 日本 😀"), QString("x")}},
            {QMetaType::fromType<QString>(), QMetaType::fromType<QString>()});
        ListExport list = exported(rows);
        // Title and summary are escaped as well, while the <br> the page puts between title and
        // period stays markup.
        list.title = "Data RS <i>&";
        list.summary = ", <b>akhir</b>";
        const QString page = QString::fromUtf8(listPage(list));
        // Exactly one opening and one closing table tag show that no header or cell text ended the
        // table early.
        QCOMPARE(page.count("<table"), 1);
        QCOMPARE(page.count("</table>"), 1);
        QVERIFY(!page.contains("<script>"));
        QVERIFY(!page.contains("<b>Toko"));
        QVERIFY(page.contains("&nbsp; &lt;b&gt;Toko&lt;/b&gt; &nbsp;"));
        QVERIFY(page.contains(">Budi &lt;/table&gt;</td>"));
        QVERIFY(page.contains(">&lt;script&gt;alert(1)&lt;/script&gt;</td>"));
        QVERIFY(page.contains(">&quot;Café&quot; &amp; Ñoño 日本 😀</td>"));
        QVERIFY(page.contains("<title>Data RS &lt;i&gt;&amp;<br> Periode 01/03/2026 s/d 31/03/2026</title>"));
        QVERIFY(page.contains("<center>Jumlah Data = 2, &lt;b&gt;akhir&lt;/b&gt;</center>"));
    }

    void numericColumns_data()
    {
        QTest::addColumn<QMetaType>("type");
        QTest::addColumn<bool>("numeric");
        // Every integer width, signed or unsigned, and double count as numeric; text and dates do
        // not.
        QTest::newRow("int") << QMetaType::fromType<int>() << true;
        QTest::newRow("unsigned int (automatic numbers)") << QMetaType::fromType<uint>() << true;
        QTest::newRow("unsigned short") << QMetaType::fromType<ushort>() << true;
        QTest::newRow("64-bit") << QMetaType::fromType<qlonglong>() << true;
        QTest::newRow("unsigned 64-bit") << QMetaType::fromType<qulonglong>() << true;
        QTest::newRow("double (also DECIMAL)") << QMetaType::fromType<double>() << true;
        QTest::newRow("text") << QMetaType::fromType<QString>() << false;
        QTest::newRow("date") << QMetaType::fromType<QDate>() << false;
    }
    void numericColumns()
    {
        QFETCH(QMetaType, type);
        QFETCH(bool, numeric);
        QCOMPARE(isNumericColumn(type), numeric);
    }

    // The page writes its cells without a QString each; what it writes must
    // stay what the lists show and what formatNumber makes of it.
    void pageCellsFollowTheSharedRules_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QMetaType>("type");
        const QMetaType integer = QMetaType::fromType<int>();
        const QMetaType floating = QMetaType::fromType<double>();
        QTest::newRow("int") << QVariant(1234567) << integer;
        QTest::newRow("negative int") << QVariant(-100000) << integer;
        QTest::newRow("null int") << QVariant(integer) << integer;
        QTest::newRow("unsigned") << QVariant(4000000000u) << QMetaType::fromType<uint>();
        QTest::newRow("64-bit") << QVariant(Q_INT64_C(-9223372036854775807)) << QMetaType::fromType<qlonglong>();
        QTest::newRow("unsigned 64-bit") << QVariant(Q_UINT64_C(18446744073709551615))
                                         << QMetaType::fromType<qulonglong>();
        for (const double number : {0.1, 2.5, 1234567.5, 1e20, 1e-7, 123456789.123, -0.0, -98765.4321})
            QTest::newRow(qPrintable(QString::number(number))) << QVariant(number) << floating;
        QTest::newRow("not a number") << QVariant(qQNaN()) << floating;
        QTest::newRow("text in a number column") << QVariant(QString("1.500<x>")) << floating;
        QTest::newRow("date") << QVariant(QDate(2026, 3, 9)) << QMetaType::fromType<QDate>();
        QTest::newRow("zero date") << QVariant(QDate()) << QMetaType::fromType<QDate>();
        QTest::newRow("early date") << QVariant(QDate(987, 1, 2)) << QMetaType::fromType<QDate>();
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 3, 9), QTime(10, 11, 12)))
                                       << QMetaType::fromType<QDateTime>();
        QTest::newRow("time text") << QVariant(QString("838:59:59")) << QMetaType::fromType<QString>();
    }
    void pageCellsFollowTheSharedRules()
    {
        QFETCH(QVariant, value);
        QFETCH(QMetaType, type);
        const ResultSet rows({"v"}, {{value}}, {type});
        // The expected text comes from the shared helpers. A numeric value takes displayText with
        // dots turned into commas, then formatNumber groups it, so 1234567.5 becomes 1234567,5 and
        // then 1.234.567,5. Other types keep displayText unchanged.
        const bool numeric = isNumericColumn(type);
        const QString plain = numeric ? displayText(value).replace('.', ',') : displayText(value);
        const QString grouped = numeric ? formatNumber(plain) : plain;
        QCOMPARE(pageCellText(value, numeric), grouped);
        // The header row opens with "<tr height=", so the first plain "<tr>" is the data row. The
        // cell text runs from the end of its first "<td align=" tag to the next "</td>".
        const auto cellOf = [](const QByteArray &page) {
            const qsizetype from = page.indexOf(">", page.indexOf("<td align=", page.indexOf("<tr>"))) + 1;
            return QString::fromUtf8(page.mid(from, page.indexOf("</td>", from) - from));
        };
        // The default style shows the grouped text escaped. The Spreadsheet style shows the plain
        // text, so 1234567.5 appears there as 1234567,5.
        QCOMPARE(cellOf(tablePage("t", "s", rows)), grouped.toHtmlEscaped());
        QCOMPARE(cellOf(tablePage("t", "s", rows, PageStyle::Spreadsheet)), plain.toHtmlEscaped());
    }

    void xlsKeepsTextAndPlainNumbers()
    {
        const ResultSet rows({"harga", "catatan"},
            {{15000.0, QString("kirim ke a.b@toko.id, Rp 1.500,50.")}, {1234567.5, QString("a  b   c")}},
            {QMetaType::fromType<double>(), QMetaType::fromType<QString>()});
        // XLS keeps numbers ungrouped with a comma decimal, so 15000.0 is written as 15000. Text
        // cells keep their dots and commas. A run of n blanks becomes one space and n − 1 &nbsp;,
        // so three blanks give " &nbsp;&nbsp;".
        const QString xls = QString::fromUtf8(bytesOf(writeXls, exported(rows)));
        // The file ends with the count line in a centred paragraph, then CR LF.
        QVERIFY(xls.endsWith("<p align=center><font color=#000000 face=\"verdana\" size=-1>Jumlah Data = 2, Total "
                             "3</font></p>\r\n"));
        QVERIFY(xls.contains("class=\"normal\">15000</td>"));
        QVERIFY(xls.contains("class=\"normal\">1234567,5</td>"));
        QVERIFY(xls.contains("class=\"text\">kirim ke a.b@toko.id, Rp 1.500,50.</td>"));
        QVERIFY(xls.contains("charset=utf-8"));
        // Blanks in a row are kept: HTML would fold them into one.
        QVERIFY(xls.contains("class=\"text\">a &nbsp;b &nbsp;&nbsp;c</td>"));
    }

    void xlsxReadsBackWithTypes()
    {
        const ResultSet rows({"idx", "tanggal", "harga", "nota", "respond"},
            {{7u, QDate(2026, 3, 9), 15000.0, QString("00123"), QString("Café 1.500")},
                {8u, QString(), 12.5, QString("N2"), QString()}},
            {QMetaType::fromType<uint>(), QMetaType::fromType<QDate>(), QMetaType::fromType<double>(),
                QMetaType::fromType<QString>(), QMetaType::fromType<QString>()});
        QTemporaryDir dir;
        const QString path = dir.filePath("daftar.xlsx");
        QVERIFY(saveList(path, exported(rows)));
        // Rows 5 to 7 of the active sheet are the header and both data rows. Rows 1 to 3 hold
        // title, period and summary, and the sheet is named after the title.
        const QJsonObject book = python("import sys, json, openpyxl\n"
                                        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                        "assert ws.title == 'Data Penjualan Kalawa 2.1a Toko'\n"
                                        "cells = [[[type(c.value).__name__, str(c.value)] for c in r]"
                                        " for r in ws.iter_rows(min_row=5, max_row=7)]\n"
                                        "print(json.dumps({'title': ws['A1'].value, 'period': ws['A2'].value,"
                                        " 'summary': ws['A3'].value, 'freeze': ws.freeze_panes,"
                                        " 'bold': ws['B5'].font.b, 'cells': cells}))",
            path)
                                     .toObject();
        QCOMPARE(book.value("title").toString(), QString("Data Penjualan Kalawa 2.1a Toko"));
        QCOMPARE(book.value("period").toString(), QString("Periode 01/03/2026 s/d 31/03/2026"));
        QCOMPARE(book.value("summary").toString(), QString("Jumlah Data = 2, Total 3"));
        // Freezing at A6 keeps rows 1 to 5, the title block and the header, in view while
        // scrolling.
        QCOMPARE(book.value("freeze").toString(), QString("A6"));
        QVERIFY(book.value("bold").toBool());
        const QJsonArray cells = book.value("cells").toArray();
        // cell(row, column) gives "type:text", counting rows from the header at sheet row 5.
        const auto cell = [&](int row, int column) {
            const QJsonArray c = cells.at(row).toArray().at(column).toArray();
            return c.at(0).toString() + ":" + c.at(1).toString();
        };
        QCOMPARE(cell(0, 0), QString("str:idx"));
        // Values come back typed. The uint and the whole double 15000.0 read as int, the date as a
        // datetime at midnight, and 12.5 as float. The text 00123 stays a string with its zeros.
        // An empty string in the date column leaves the cell empty, which reads as None.
        QCOMPARE(cell(1, 0), QString("int:7"));
        QCOMPARE(cell(1, 1), QString("datetime:2026-03-09 00:00:00"));
        QCOMPARE(cell(1, 2), QString("int:15000"));
        QCOMPARE(cell(1, 3), QString("str:00123"));
        QCOMPARE(cell(1, 4), QString("str:Café 1.500"));
        QCOMPARE(cell(2, 1), QString("NoneType:None"));
        QCOMPARE(cell(2, 2), QString("float:12.5"));
    }

    // A report: its further tables follow on the page and get a sheet each.
    void moreTablesOnThePageAndInTheWorkbook()
    {
        ListExport report = exported(smallList());
        report.sheet = "Laporan Harian";
        // Each extra table is a name paired with a ResultSet. Canvaser's has one column and no
        // type list.
        report.more = {{"Produk",
                           ResultSet({"Kode Produk", "Nilai"}, {{QString("S5<"), 5500.0}},
                               {QMetaType::fromType<QString>(), QMetaType::fromType<double>()})},
            {"Canvaser", ResultSet({"ID Canvaser"}, {{QString("CV01")}})}};
        const QString page = QString::fromUtf8(listPage(report));
        // On the page the extra tables follow the main list in order, each under its bold name.
        // Their numbers are grouped like the main list's, so 5500.0 shows as 5.500.
        QVERIFY(page.indexOf("lunas") < page.indexOf("<b>Produk</b>"));
        QVERIFY(page.indexOf("<b>Produk</b>") < page.indexOf("S5&lt;"));
        QVERIFY(page.indexOf("S5&lt;") < page.indexOf("<b>Canvaser</b>"));
        QVERIFY(page.contains("5.500"));
        QVERIFY(page.indexOf("<b>Canvaser</b>") < page.indexOf("CV01"));

        QTemporaryDir dir;
        const QString path = dir.filePath("laporan.xlsx");
        QVERIFY(saveList(path, report));
        const QJsonArray sheets = python("import sys, json, openpyxl\n"
                                         "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                         "print(json.dumps([[ws.title, ws['A1'].value, ws['A5'].value,"
                                         " str(ws['A6'].value), str(ws['B6'].value)] for ws in wb]))",
            path)
                                      .toArray();
        // There is one sheet per table, in order. The first is named by sheet and has the list
        // title in A1. Each extra sheet takes its table name, which also fills A1. The header is
        // in row 5 and the first data row in row 6. Canvaser has a single column, so B6 is empty
        // and reads as None.
        QCOMPARE(sheets,
            QJsonArray({QJsonArray({"Laporan Harian", "Data Penjualan Kalawa 2.1a Toko", "idx", "1", "15000"}),
                QJsonArray({"Produk", "Produk", "Kode Produk", "S5<", "5500"}),
                QJsonArray({"Canvaser", "Canvaser", "ID Canvaser", "CV01", "None"})}));
    }

    void csvReadsBack()
    {
        const ResultSet rows({"nama", "harga", "tanggal"},
            {{QString("Toko \"Maju\", Jaya"), 1234567.5, QDate(2026, 3, 9)},
                {QString("dua\nbaris ñ"), 15000.0, QString()}},
            {QMetaType::fromType<QString>(), QMetaType::fromType<double>(), QMetaType::fromType<QDate>()});
        QTemporaryDir dir;
        // An upper-case .CSV ending still selects CSV.
        const QString path = dir.filePath("daftar.CSV");
        QVERIFY(saveList(path, exported(rows)));
        // utf-8-sig reads the file with or without a byte-order mark, and newline='' lets the
        // reader keep the line break inside a quoted field.
        const QJsonArray read = python("import sys, csv, json\n"
                                       "print(json.dumps(list(csv.reader(open(sys.argv[1], encoding='utf-8-sig',"
                                       " newline='')))))",
            path)
                                    .toArray();
        // Quotes, commas and the embedded line break survive quoting. Numbers are plain with a dot
        // decimal, unlike the comma used in HTML and XLS. Dates are dd/MM/yyyy, and an empty value
        // is an empty field.
        QCOMPARE(read,
            QJsonArray({QJsonArray({"nama", "harga", "tanggal"}),
                QJsonArray({"Toko \"Maju\", Jaya", "1234567.5", "09/03/2026"}),
                QJsonArray({"dua\nbaris ñ", "15000", ""})}));
    }

    void saveEnding_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        // With no ending, the filter's ending is added. An ending matching the filter in any
        // letter case is kept, and .csv is kept under another filter. Any other ending stays and
        // gets the filter's ending appended.
        QTest::newRow("no ending: .xls") << "/d/laporan"
                                         << "Excel (*.xls)"
                                         << "/d/laporan.xls";
        QTest::newRow(".XLS kept") << "/d/laporan.XLS"
                                   << "Excel (*.xls)"
                                   << "/d/laporan.XLS";
        QTest::newRow("workbook filter") << "/d/laporan"
                                         << "Excel Workbook (*.xlsx)"
                                         << "/d/laporan.xlsx";
        QTest::newRow("csv typed under xls filter") << "/d/a.csv"
                                                    << "Excel (*.xls)"
                                                    << "/d/a.csv";
        QTest::newRow("other ending gets one") << "/d/a.txt"
                                               << "CSV (*.csv)"
                                               << "/d/a.txt.csv";
    }
    void saveEnding()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QCOMPARE(withSaveEnding(chosen, filter), name);
    }

    void failedSaveIsReported()
    {
        QTemporaryDir dir;
        // A path inside a missing directory cannot be opened, so both savers must return false.
        QVERIFY(!saveList(dir.filePath("missing/a.xls"), exported(smallList())));
        QVERIFY(!savePage(dir.filePath("missing/rpt.html"), "x"));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestListExport)
#include "tst_listexport.moc"
