/*
 * Shows an exported list or a ready HTML page in a text browser, where the user can save it or
 * print it. Both constructors call build. build lays out the window and splits the page with
 * viewParts into pieces of kRowsPerPart rows. The first piece goes in at once, and loadNextPart
 * appends one more per turn of the event loop, giving a list's tables shared column widths.
 * Printing stays disabled until the last piece is in. exportcetak builds and writes the list page
 * on a worker thread, then opens a new window over the finished page.
 */
#include "webonly.h"

#include "widgets/messages.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kalawa {

namespace {

// Rows per piece of a large page: small enough that the window keeps
// answering while the view takes in the next piece.
constexpr int kRowsPerPart = 100;
// Caps a column at 60 characters, so one long text cannot stretch its column without limit.
constexpr int kMaxColumnChars = 60;

QPushButton *button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// Each piece of a large list is a table of its own; fixed column widths from
// the longest text keep the pieces in line as one table.
QList<QTextLength> columnWidths(const ResultSet &rows, const QFontMetrics &metrics)
{
    // Each column starts at its heading length plus 4 and grows to its longest cell text plus 1. A
    // 4-letter heading gives 8, and a 15-character cell raises that to 16.
    QList<int> chars;
    for (const QString &name : rows.columns())
        chars << int(name.size()) + 4;
    for (const QVariantList &row : rows.rows()) {
        for (int column = 0; column < chars.size(); ++column)
            chars[column] = std::max(chars.at(column), int(displayText(row.value(column)).size()) + 1);
    }
    QList<QTextLength> widths;
    // Widths are measured in the font's '0' advance plus 6 pixels. At 7 pixels per character, 16
    // characters give 118 pixels, and any count above 60 is held to 60.
    const int charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    for (const int count : chars)
        widths << QTextLength(QTextLength::FixedLength, std::min(count, kMaxColumnChars) * charWidth + 6);
    return widths;
}

} // namespace

TFRwebonly::TFRwebonly(const ListExport &list, const QByteArray &page, const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_list(list)
    , m_page(page)
    , m_path(path)
{
    build();
}

TFRwebonly::TFRwebonly(const QByteArray &page, const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_page(page)
    , m_path(path)
{
    build();
}

void TFRwebonly::build()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Web Preview"));
    resize(900, 600);

    m_view = new QTextBrowser;
    m_view->setObjectName(QStringLiteral("WebBrowser2"));
    // Clicked links are not followed, so the view keeps the page it was given.
    m_view->setOpenLinks(false);
    // Undo history is off, so appending each piece records nothing for a page that is never
    // edited.
    m_view->document()->setUndoRedoEnabled(false);

    auto *save = button(QStringLiteral("JvXPButton1"), QStringLiteral("Simpan"));
    m_print = button(QStringLiteral("JvXPButton2"), QStringLiteral("Cetak"));
    auto *close = button(QStringLiteral("JvXPButton3"), QStringLiteral("Tutup"));
    auto *hintHeader = new QLabel(QStringLiteral("Untuk Cetak Tanpa PageHeader, PageFooter"));
    hintHeader->setObjectName(QStringLiteral("hintPageHeader"));
    auto *hintSetup = new QLabel(QStringLiteral("Lakukan setting Page di Internet Explorer"));
    hintSetup->setObjectName(QStringLiteral("hintPageSetup"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("loadProgress"));
    m_progress->hide();

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(save);
    bottom->addWidget(m_print);
    auto *hints = new QVBoxLayout;
    hints->addWidget(hintHeader);
    hints->addWidget(hintSetup);
    bottom->addLayout(hints);
    bottom->addWidget(m_progress, 1);
    bottom->addStretch();
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);

    connect(save, &QPushButton::clicked, this, &TFRwebonly::JvXPButton1Click);
    connect(m_print, &QPushButton::clicked, this, &TFRwebonly::JvXPButton2Click);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // A long list would freeze the window for seconds in one piece: the view
    // gets the first rows at once and the rest piece by piece.
    m_parts = viewParts(m_page, kRowsPerPart);
    // value(0) gives an empty array when viewParts returns no pieces, so an empty page shows blank
    // and already counts as loaded.
    m_view->setHtml(QString::fromUtf8(m_parts.value(0)));
    m_nextPart = 1;
    m_print->setEnabled(isLoaded());
    if (isLoaded())
        return;
    // The bar counts pieces and starts at 1 for the piece already shown. The timer shows the bar
    // only if loading still runs after a second.
    m_progress->setRange(0, int(m_parts.size()));
    m_progress->setValue(1);
    m_showProgress = new QTimer(this);
    m_showProgress->setSingleShot(true);
    connect(m_showProgress, &QTimer::timeout, m_progress, &QWidget::show);
    m_showProgress->start(1000);
    // The zero-delay shot lets the window paint before the second piece is appended.
    QTimer::singleShot(0, this, &TFRwebonly::loadNextPart);
}

bool TFRwebonly::isLoaded() const
{
    // True once every piece is in the view; with one piece or none, it is true right after build.
    return m_nextPart >= m_parts.size();
}

void TFRwebonly::loadNextPart()
{
    QTextDocument *document = m_view->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertHtml(QString::fromUtf8(m_parts.at(m_nextPart++)));
    m_progress->setValue(m_nextPart);
    if (m_list) {
        // Widths are measured once, over all rows of the list in the document's default font, and
        // reused for every later piece.
        if (m_widths.isEmpty())
            m_widths = columnWidths(m_list->rows, QFontMetrics(document->defaultFont()));
        for (QTextFrame *frame : document->rootFrame()->childFrames()) {
            if (auto *table = qobject_cast<QTextTable *>(frame)) {
                QTextTableFormat format = table->format();
                // Only frames directly under the root frame are checked, and tables that already
                // have these widths are left alone.
                if (format.columnWidthConstraints() != m_widths) {
                    format.setColumnWidthConstraints(m_widths);
                    table->setFormat(format);
                }
            }
        }
    }
    if (!isLoaded()) {
        // Another zero-delay shot rather than a loop, so input and painting are handled between
        // pieces.
        QTimer::singleShot(0, this, &TFRwebonly::loadNextPart);
        return;
    }
    // Stopping the timer means a load that ends within a second never shows the bar.
    m_showProgress->stop();
    m_progress->hide();
    m_print->setEnabled(true);
    emit loaded();
}

void TFRwebonly::JvXPButton1Click()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("JvSaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Only a list offers .xlsx and .csv; a ready page is offered .xls alone.
    QStringList filters{QStringLiteral("Excel (*.xls)")};
    if (m_list)
        filters << QStringLiteral("Excel Workbook (*.xlsx)") << QStringLiteral("CSV (*.csv)");
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = withSaveEnding(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter());
    // The save runs on the window's thread, so the window waits until the file is written.
    const bool saved = m_list ? saveList(name, *m_list) : savePage(name, m_page);
    if (saved)
        Messages::information(this, QStringLiteral("Data Tersimpan"));
    else
        Messages::error(this, QStringLiteral("Data Gagal disimpan"));
}

void TFRwebonly::JvXPButton2Click()
{
    // The preview's print button prints on the default printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_list ? m_list->title : QStringLiteral("Kalawa"));
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("printPreview"));
    // The preview asks for pages whenever it redraws, and each request prints the whole document
    // into the preview's printer.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
        [this](QPrinter *target) { m_view->document()->print(target); });
    preview.exec();
}

void exportcetak(QWidget *parent, const ResultSet &rows, const QString &titlePrefix, const QDate &from, const QDate &to,
    const QString &summary)
{
    if (rows.isEmpty()) {
        Messages::information(parent, QStringLiteral("Tidak ada data"));
        return;
    }
    // Without a parent the title is the prefix alone; otherwise the caption of the parent's
    // top-level window follows the prefix.
    const QString caption = parent ? parent->window()->windowTitle() : QString();
    const ListExport list{titlePrefix + caption, from, to, summary, rows};
    const QString path = reportPath();
    // The worker lambda and the finished handler both copy these shared pointers, so the handler
    // reads what the worker stored.
    auto page = std::make_shared<QByteArray>();
    auto written = std::make_shared<bool>(false);
    QThread *worker = QThread::create([list, path, page, written] {
        *page = listPage(list);
        *written = savePage(path, *page);
    });
    // Shown only when building takes longer than a second.
    auto *progress = new QProgressDialog(QStringLiteral("Menyiapkan halaman ..."), QString(), 0, 0, parent);
    // A range of 0 to 0 gives a busy indicator with no count, and with no cancel button the build
    // cannot be stopped.
    progress->setObjectName(QStringLiteral("exportProgress"));
    progress->setCancelButton(nullptr);
    progress->setMinimumDuration(1000);
    progress->setWindowModality(Qt::WindowModal);
    QPointer<QWidget> owner(parent);
    // The handler runs on the window's thread because progress, its context object, lives there.
    // It frees the dialog and the thread object, then reports the failed write or opens the
    // preview.
    QObject::connect(worker, &QThread::finished, progress, [=] {
        progress->deleteLater();
        worker->deleteLater();
        if (!*written) {
            Messages::error(owner, QStringLiteral("Gagal menulis file ") + path);
            return;
        }
        auto *preview = new TFRwebonly(list, *page, path, owner);
        preview->show();
    });
    worker->start();
}

} // namespace kalawa
