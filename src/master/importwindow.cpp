/*
 * Builds the window that loads outlets, canvasers or agents from a tab-separated file, and runs
 * the load on a thread of its own. chooseFile puts the file's text into the memo. startLoad checks
 * that text with importProblem, asks the sample question, locks the inputs and starts a QThread
 * that opens its own Connection and calls runImport. The thread writes m_handled and reads
 * m_cancelled, both atomic, while a timer copies m_handled into the progress bar. m_result is read
 * only in loadFinished, after the thread has finished, and the destructor waits for a running
 * thread so it never writes into a deleted window.
 */
#include "importwindow.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "widgets/messages.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace kalawa {

namespace {

// What the window of each list shows.
struct ImportWindowText
{
    QString name;
    QString caption;
    QString hint;
};

// Function-local statics are built once, on first call. Canvasers and agents share one
// three-column hint, and any kind the switch does not return for falls through to outlets.
const ImportWindowText &windowText(ImportKind kind)
{
    static const ImportWindowText outlets{QStringLiteral("Tfrtambahrsfile"), QStringLiteral("Tambah Retail dari File"),
        QStringLiteral(
            "- Buat di Excel dengan Kolom (tanpa title) : MSISDN RS, Nama RS, NamaSD, BO, Keterangan, Alamat, "
            "Kecamatan, Kabupaten, NoTelp Lain")};
    static const QString threeFields
        = QStringLiteral("- Buat di Excel dengan Kolom (tanpa title) : IDCanvaser, Nama, NomorHP");
    static const ImportWindowText canvasers{
        QStringLiteral("Tfrtambahcanvasfile"), QStringLiteral("Tambah Canvaser dari File"), threeFields};
    static const ImportWindowText agents{
        QStringLiteral("Tfrtambahagenfile"), QStringLiteral("Tambah AgenPulsa dari File"), threeFields};
    switch (kind) {
    case ImportKind::Canvasers: return canvasers;
    case ImportKind::Agents: return agents;
    case ImportKind::Outlets: break;
    }
    return outlets;
}

} // namespace

ImportWindow::ImportWindow(ImportKind kind, Connection &connection, const Session &session, QWidget *parent)
    : EntryWindow(parent)
    , m_kind(kind)
    , m_connection(connection)
    , m_session(session)
    , m_file(new QLineEdit)
    , m_browse(new QPushButton(QStringLiteral("Browse")))
    , m_update(new QRadioButton(QStringLiteral("Update Data")))
    , m_skip(new QRadioButton(QStringLiteral("Skip bila sudah ada")))
    , m_stop(new QRadioButton(QStringLiteral("Stop bila sudah ada")))
    , m_memo(new QPlainTextEdit)
    , m_progress(new QProgressBar)
    , m_cancelLoad(new QPushButton(QStringLiteral("Batal")))
    , m_load(new QPushButton(QStringLiteral("Load to Database")))
    , m_progressTimer(new QTimer(this))
{
    const ImportWindowText &text = windowText(kind);
    setObjectName(text.name);
    setWindowTitle(text.caption);
    // Closing deletes the window, so the destructor's cancel-and-wait runs whenever the window is
    // closed during a load.
    setAttribute(Qt::WA_DeleteOnClose);
    m_file->setObjectName(QStringLiteral("enmfile"));
    m_file->setReadOnly(true);
    m_browse->setObjectName(QStringLiteral("JvXPButton1"));
    m_update->setObjectName(QStringLiteral("rupdate"));
    m_skip->setObjectName(QStringLiteral("rskip"));
    m_stop->setObjectName(QStringLiteral("rstop"));
    m_stop->setChecked(true);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_progress->setObjectName(QStringLiteral("pbload"));
    m_progress->setValue(0);
    m_cancelLoad->setObjectName(QStringLiteral("bbatal"));
    // Batal is enabled only while a thread runs; setLoading turns it on and off.
    m_cancelLoad->setEnabled(false);
    m_load->setObjectName(QStringLiteral("bload"));
    auto *close = new QPushButton(QStringLiteral("Tutup"));
    close->setObjectName(QStringLiteral("JvXPButton3"));

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("File Sumber")));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    auto *methods = new QGroupBox(QStringLiteral("Metode Import"));
    auto *methodRow = new QHBoxLayout(methods);
    methodRow->addWidget(m_update);
    methodRow->addWidget(m_skip);
    methodRow->addWidget(m_stop);
    auto *contents = new QGroupBox(QStringLiteral("Isi File"));
    auto *contentsLayout = new QVBoxLayout(contents);
    contentsLayout->addWidget(m_memo);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancelLoad);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_load);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(new QLabel(text.hint));
    layout->addWidget(methods);
    layout->addWidget(contents, 1);
    layout->addLayout(progressRow);
    layout->addLayout(buttons);
    resize(720, 480);

    // The worker thread emits nothing per line. The bar is polled from the atomic counter at most
    // ten times a second, however many lines the file has.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { m_progress->setValue(m_handled); });
    connect(m_browse, &QPushButton::clicked, this, &ImportWindow::chooseFile);
    connect(m_load, &QPushButton::clicked, this, &ImportWindow::startLoad);
    // runImport's progress callback returns the negation of this flag, so the load stops after the
    // line in hand. Disabling the button keeps a second click from doing anything.
    connect(m_cancelLoad, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_cancelLoad->setEnabled(false);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

ImportWindow::~ImportWindow()
{
    // Closing during a load stops it after the line in hand; what is written stays.
    if (m_thread) {
        m_cancelled = true;
        // The thread's lambda captures this and writes m_result and m_handled, so it must have
        // returned before the members go. The thread is deleted here directly because the window
        // is going away.
        m_thread->wait();
        delete m_thread;
    }
}

ImportMethod ImportWindow::method() const
{
    // The three radio buttons share one group box and are auto-exclusive, so Stop is the answer
    // whenever neither of the other two is checked.
    if (m_update->isChecked())
        return ImportMethod::Update;
    return m_skip->isChecked() ? ImportMethod::Skip : ImportMethod::Stop;
}

void ImportWindow::chooseFile()
{
    QFileDialog dialog(this, QString(), QString(), QStringLiteral("Text File (*.txt)"));
    dialog.setObjectName(QStringLiteral("JvOpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().first();
    m_file->setText(fileName);
    m_memo->setPlainText(readImportFile(fileName));
    // readImportFile gives an empty text both for an unreadable file and for an empty one, so both
    // show this message; the file name stays in the box.
    if (m_memo->toPlainText().isEmpty())
        Messages::information(this, QStringLiteral("Gagal Membuka File"));
}

void ImportWindow::startLoad()
{
    const QString text = m_memo->toPlainText();
    const QString problem = importProblem(m_kind, text);
    if (!problem.isEmpty()) {
        Messages::information(this, problem);
        return;
    }
    if (!Messages::question(this, sampleQuestion(m_kind, text)))
        return;

    setLoading(true);
    // The range is the line count that importLines gives. For "a\tb\nc\td\n" it is 2, because the
    // last empty piece is dropped, so the bar is full when every line has been handled.
    m_progress->setRange(0, int(importLines(text).size()));
    m_progress->setValue(0);
    // A previous load leaves both values behind; they are reset before the new thread can read
    // them.
    m_handled = 0;
    m_cancelled = false;
    // The thread gets copies only; its connection lives and dies on it.
    m_thread = QThread::create(
        [this, settings = m_connection.settings(), kind = m_kind, method = method(), text, user = m_session.user] {
            static std::atomic<int> serial{0};
            // Each load's connection gets a distinct name ("import-1", "import-2", …), so two
            // windows loading at once do not share one name.
            Connection connection(QStringLiteral("import-%1").arg(++serial));
            connection.setSettings(settings);
            if (!connection.open()) {
                m_result = ImportResult();
                m_result.end = ImportResult::End::Failed;
                m_result.line = 1;
                m_result.error = connection.lastError();
                return;
            }
            // This callback runs on the worker thread, which is why it touches only the atomics.
            m_result = runImport(connection, kind, method, text, user, [this](int handled) {
                m_handled = handled;
                return !m_cancelled;
            });
        });
    // finished is emitted from the worker thread while this window lives on the GUI thread, so the
    // connection is queued and loadFinished runs on the GUI thread.
    connect(m_thread, &QThread::finished, this, &ImportWindow::loadFinished);
    m_thread->start();
    m_progressTimer->start();
}

void ImportWindow::loadFinished()
{
    m_progressTimer->stop();
    // The last timer tick may be up to 100 ms old, so the final count is set once here.
    m_progress->setValue(m_handled);
    m_thread->wait();
    // deleteLater is used because this slot was invoked by the thread's own signal.
    m_thread->deleteLater();
    m_thread = nullptr;
    setLoading(false);
    // The list behind shows what the load stored, even a part of it.
    emit imported();
    // Finished, Stopped and Cancelled all end with the summary message; only Failed takes the
    // error path below.
    if (m_result.end != ImportResult::End::Failed) {
        markSaved();
        Messages::information(this, importMessage(m_kind, m_result));
        return;
    }
    // The load ends here and stays ended until the window is closed.
    m_load->setEnabled(false);
    // The server's text comes first, then the counts of what was stored before the failing line.
    Messages::databaseError(this, DbError(m_result.error + QLatin1Char('\n') + importMessage(m_kind, m_result)));
}

void ImportWindow::setLoading(bool loading)
{
    m_load->setEnabled(!loading);
    m_browse->setEnabled(!loading);
    m_update->setEnabled(!loading);
    m_skip->setEnabled(!loading);
    m_stop->setEnabled(!loading);
    // The memo is made read-only rather than disabled, so the text stays scrollable during the
    // load while it cannot be edited.
    m_memo->setReadOnly(loading);
    m_cancelLoad->setEnabled(loading);
}

} // namespace kalawa
