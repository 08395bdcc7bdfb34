/*
 * Shows an exported list as read-only table views, or a ready HTML page in a text browser, in a
 * window with buttons to save, print and close. The list constructor stacks a title, a subtitle
 * and one table per result set, each over a ListPageModel. The page constructor fills m_browser.
 * Both finish in build. writeInBackground runs a write on a worker thread, polls a shared
 * WriteProgress into a cancellable dialog and hands the ending to a callback on the window's
 * thread. exportAndPreview writes the report file that way and only then opens a new window.
 */
#include "webpreviewwindow.h"

#include "output/listprint.h"
#include "widgets/messages.h"
#include "widgets/resultmodel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace kalawa {

namespace {

// Columns wider than this show the start of their text; the user can widen them.
constexpr int kMaxColumnWidth = 400;

QPushButton *button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// The list with the page's look: row colours, numbers grouped and right-aligned.
// A view asks only for the cells it shows, so a long list costs little.
class ListPageModel : public ResultModel
{
public:
    // The even-row and odd-row colours come from rowColour, and each column's numeric flag is read
    // from rows before the result is set.
    ListPageModel(const ResultSet &rows, QObject *parent)
        : ResultModel(parent)
        , m_colours{QColor(QString::fromLatin1(rowColour(0))), QColor(QString::fromLatin1(rowColour(1)))}
    {
        for (int column = 0; column < rows.columnCount(); ++column)
            m_numeric << isNumericColumn(rows.columnType(column));
        setResult(rows);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // An invalid index, or one from another model, gets no data.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const bool numeric = m_numeric.at(index.column());
        switch (role) {
        // Display text comes from pageCellText with the column's numeric flag, so a cell reads as
        // it does on the page.
        case Qt::DisplayRole: return pageCellText(result().value(index.row(), index.column()), numeric);
        // The colour follows the row's parity: row 0 takes the first colour and row 3 the second.
        case Qt::BackgroundRole: return m_colours[index.row() % 2];
        case Qt::TextAlignmentRole: return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // Every other role gets nothing, so the view's defaults apply.
        default: return {};
        }
    }

private:
    QList<bool> m_numeric;
    QColor m_colours[2];
};

// The three ways a background write can end, as passed to its done callback.
enum class WriteEnd { Written, Failed, Cancelled };

// Runs write away from the window's thread. When it takes longer than a
// second, a dialog over parent counts the rows written and offers "Batal";
// done learns how the write ended, back on the window's thread.
void writeInBackground(QWidget *parent, const QString &label, int rows, std::function<bool(WriteProgress *)> write,
    std::function<void(WriteEnd)> done)
{
    // The worker, the ticker and the ending handler share progress and written, so both outlive
    // whichever of them ends first.
    auto progress = std::make_shared<WriteProgress>();
    auto written = std::make_shared<bool>(false);
    QThread *worker = QThread::create([write, progress, written] { *written = write(progress.get()); });
    // The dialog is a child of parent and may be deleted with it; the QPointer then reads null.
    QPointer<QProgressDialog> dialog = new QProgressDialog(label, QStringLiteral("Batal"), 0, rows, parent);
    dialog->setObjectName(QStringLiteral("exportProgress"));
    dialog->setMinimumDuration(1000);
    dialog->setWindowModality(Qt::WindowModal);
    // Without these, the dialog would reset and hide as soon as the count reached rows, before the
    // worker has finished.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    auto *ticker = new QTimer(dialog);
    // Every 100 ms the dialog shows the worker's row count. Polling means the worker never touches
    // the dialog.
    QObject::connect(ticker, &QTimer::timeout, dialog, [dialog, progress] { dialog->setValue(progress->rows()); });
    ticker->start(100);
    // Cancel only raises the shared flag. The worker decides when to stop, and the dialog stays up
    // until the thread finishes.
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [progress, ticker] {
        progress->cancel();
        ticker->stop();
    });
    // The worker, not the dialog, carries the ending: the dialog may go with its parent.
    QObject::connect(worker, &QThread::finished, worker, [=] {
        // Deleting a null pointer does nothing, so this line holds whether or not the dialog is
        // still there.
        delete dialog.data();
        worker->deleteLater();
        // A false result counts as Cancelled when the flag was raised, and as Failed otherwise.
        done(*written ? WriteEnd::Written : progress->isCancelled() ? WriteEnd::Cancelled : WriteEnd::Failed);
    });
    worker->start();
}

// What became of "Simpan"; over no window when the preview was closed meanwhile.
void showSaved(QWidget *window, WriteEnd end)
{
    switch (end) {
    case WriteEnd::Written: Messages::information(window, QStringLiteral("Data Tersimpan")); break;
    case WriteEnd::Failed: Messages::error(window, QStringLiteral("Data Gagal disimpan")); break;
    case WriteEnd::Cancelled:
        Messages::information(window, QStringLiteral("Simpan dibatalkan, file tidak ditulis"));
        break;
    }
}

// Plain text stops a title that contains markup characters from being read as rich text.
QLabel *centred(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

QTableView *pageTable(const ResultSet &rows)
{
    auto *table = new QTableView;
    // The model is a child of the table and is deleted with it.
    table->setModel(new ListPageModel(rows, table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->setWordWrap(false);
    // With word wrap off, a row is one line high plus 6 pixels.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->resizeColumnsToContents();
    // Columns are first sized to their contents, then any column wider than kMaxColumnWidth is cut
    // back: a 520-pixel column becomes 400.
    for (int column = 0; column < rows.columnCount(); ++column)
        table->setColumnWidth(column, std::min(table->columnWidth(column), kMaxColumnWidth));
    return table;
}

} // namespace

WebPreviewWindow::WebPreviewWindow(const ListExport &list, const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_list(list)
    , m_path(path)
{
    QTableView *table = pageTable(list.rows);

    // The bold title label holds two lines, the list's title over its period; each further table
    // gets a bold heading above it.
    auto *title = centred(QStringLiteral("pageTitle"), list.title + QLatin1Char('\n') + list.period());
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(centred(QStringLiteral("pageSubtitle"), list.subtitle()));
    // Each table has stretch 1, so the tables share the spare height.
    layout->addWidget(table, 1);
    table->setObjectName(QStringLiteral("WebBrowser2"));
    for (const ListTable &more : list.more) {
        QLabel *heading = centred(QStringLiteral("pageTableTitle"), more.title);
        heading->setFont(bold);
        layout->addWidget(heading);
        layout->addWidget(pageTable(more.rows), 1);
    }
    build(page);
}

WebPreviewWindow::WebPreviewWindow(const QByteArray &page, const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_page(page)
    , m_path(path)
{
    auto *browser = new QTextBrowser;
    browser->setObjectName(QStringLiteral("WebBrowser2"));
    browser->setOpenLinks(false);
    browser->document()->setUndoRedoEnabled(false);
    browser->setHtml(QString::fromUtf8(page));
    build(browser);
    // Only this constructor sets m_browser, so printPage uses it only when m_list is empty.
    m_browser = browser;
}

void WebPreviewWindow::build(QWidget *view)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Web Preview"));
    resize(900, 600);

    auto *save = button(QStringLiteral("JvXPButton1"), QStringLiteral("Simpan"));
    auto *print = button(QStringLiteral("JvXPButton2"), QStringLiteral("Cetak"));
    auto *close = button(QStringLiteral("JvXPButton3"), QStringLiteral("Tutup"));
    auto *hintHeader = new QLabel(QStringLiteral("Untuk Cetak Tanpa PageHeader, PageFooter"));
    hintHeader->setObjectName(QStringLiteral("hintPageHeader"));
    auto *hintSetup = new QLabel(QStringLiteral("Lakukan setting Page di jendela Cetak"));
    hintSetup->setObjectName(QStringLiteral("hintPageSetup"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(save);
    bottom->addWidget(print);
    auto *hints = new QVBoxLayout;
    hints->addWidget(hintHeader);
    hints->addWidget(hintSetup);
    bottom->addLayout(hints);
    bottom->addStretch();
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view, 1);
    layout->addLayout(bottom);

    connect(save, &QPushButton::clicked, this, &WebPreviewWindow::saveAs);
    connect(print, &QPushButton::clicked, this, &WebPreviewWindow::printPage);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void WebPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WebPreviewWindow::saveAs()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("JvSaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    useLastSaveFolder(dialog);
    // A list is best kept as a workbook: numbers, dates and texts keep their kinds.
    dialog.setNameFilters(m_list ? QStringList{QStringLiteral("Excel Workbook (*.xlsx)"),
                              QStringLiteral("Excel (*.xls)"), QStringLiteral("CSV (*.csv)")}
                                 : QStringList{QStringLiteral("Excel (*.xls)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = withSaveEnding(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter());
    // A page is written at once on the window's thread. A list goes through writeInBackground,
    // with the main table's row count as the dialog's maximum.
    if (!m_list) {
        showSaved(this, savePage(name, m_page) ? WriteEnd::Written : WriteEnd::Failed);
        return;
    }
    // The lambdas hold a copy of the list and a QPointer to the window, so the write and its
    // message still work after the window has closed and deleted itself.
    writeInBackground(
        this, QStringLiteral("Menyimpan ") + name + QStringLiteral(" ..."), m_list->rows.rowCount(),
        [list = *m_list, name](WriteProgress *progress) { return saveList(name, list, progress); },
        [window = QPointer<QWidget>(this)](WriteEnd end) { showSaved(window, end); });
}

void WebPreviewWindow::printPage()
{
    // The preview's print button prints on the default printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_list ? m_list->title : QStringLiteral("Kalawa"));
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("printPreview"));
    // A list is drawn by printList and a page by its document. A list with nine or more columns
    // switches the printer to landscape before the preview draws.
    if (m_list) {
        // Wide lists read better across the page.
        if (m_list->rows.columnCount() > 8)
            printer.setPageOrientation(QPageLayout::Landscape);
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { printList(target, *m_list, this); });
    } else {
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { m_browser->document()->print(target); });
    }
    preview.exec();
}

void useLastSaveFolder(QFileDialog &dialog)
{
    // One folder serves every save dialog during the run. It stays empty until the first accepted
    // save, so the first dialog opens in QFileDialog's default folder.
    static QString folder;
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    // The handler is tied to the dialog, so it ends with it; it keeps the folder of the first
    // selected file.
    QObject::connect(&dialog, &QDialog::accepted, &dialog, [&dialog] {
        if (!dialog.selectedFiles().isEmpty())
            folder = QFileInfo(dialog.selectedFiles().constFirst()).absolutePath();
    });
}

void exportAndPreview(QWidget *parent, const ResultSet &rows, const QString &titlePrefix, const QDate &from,
    const QDate &to, const QString &summary)
{
    if (rows.isEmpty()) {
        Messages::information(parent, QStringLiteral("Tidak ada data"));
        return;
    }
    // The title joins the prefix and the parent window's caption. No further tables are passed,
    // and the trimmed prefix goes in as the list's last field.
    const QString caption = parent ? parent->window()->windowTitle() : QString();
    exportAndPreview(parent, ListExport{titlePrefix + caption, from, to, summary, rows, {}, 0, titlePrefix.trimmed()});
}

void exportAndPreview(QWidget *parent, const ListExport &list)
{
    const QString path = reportPath();
    // If parent is gone by the time the write ends, the messages and the new window appear without
    // a parent.
    QPointer<QWidget> owner(parent);
    writeInBackground(
        parent, QStringLiteral("Menyiapkan halaman ..."), list.rows.rowCount(),
        [list, path](WriteProgress *progress) { return saveReport(path, list, progress); },
        [owner, list, path](WriteEnd end) {
            // Only a written file opens a window. A failure names the path, and a cancel gets its
            // own message.
            if (end == WriteEnd::Written)
                (new WebPreviewWindow(list, path, owner))->show();
            else if (end == WriteEnd::Failed)
                Messages::error(owner, QStringLiteral("Gagal menulis file ") + path);
            else
                Messages::information(owner, QStringLiteral("Export dibatalkan"));
        });
}

} // namespace kalawa
