/*
 * Builds the program's main window. It holds a tab bar with one slot per Page value, a row of
 * status panels with a one-second clock, the modem controller's wiring and the login window. Each
 * slot starts as an empty widget until a subsystem's tab replaces it. Every tab gets the same
 * Connection and Session by reference, so a change of settings or user reaches all of them at
 * once. start() runs the shown step and opens the login window. Each activation reloads the filter
 * lists in the background and sends them to the sales and deposit tabs; closing waits for the
 * modem worker's pending reply.
 */
#include "mainwindow.h"

#include "accounts/access.h"
#include "accounts/passwordwindow.h"
#include "accounts/stafftab.h"
#include "app/databasetab.h"
#include "app/login.h"
#include "base/connectionfile.h"
#include "base/workstation.h"
#include "db/backgroundconnection.h"
#include "db/dberror.h"
#include "master/filterlists.h"
#include "master/outlettab.h"
#include "master/partnertab.h"
#include "master/producttab.h"
#include "modem/modemcontroller.h"
#include "modem/modemsettingsgroup.h"
#include "modem/smslogtab.h"
#include "orders/dailyreporttab.h"
#include "orders/deposittab.h"
#include "orders/salestab.h"
#include "orders/settingtab.h"
#include "output/webpreviewwindow.h"
#include "widgets/messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace kalawa {

namespace {

// One tab slot: the object name its widget receives and the caption shown on its tab.
struct PageInfo
{
    const char *name;
    const char *caption;
};

// Indexed by Page, so the order must follow the enum; tab index and Page value stay equal because
// tabs are only hidden, and installPage reinserts at the same index.
const PageInfo kPages[MainWindow::PageCount] = {
    {"tsDatabase", "Database"},
    {"tsPenjualan", "Penjualan"},
    {"tsDepositMkios", "Deposit MKIOS"},
    {"tsDepositAgen", "Deposit Agen"},
    {"tsRsMkios", "RS MKIOS"},
    {"tsCanvas", "Canvas.MKIOS"},
    {"tsProduk", "Produk MKIOS"},
    {"tsAgenPulsa", "Agen Pulsa"},
    {"tsStaff", "Staff"},
    {"tsSetting", "Setting"},
    {"tsSmsMasuk", "SMS Masuk"},
    {"LaporanHarian", "Laporan Harian"},
};

// Minimum pixel widths of the status panels, indexed by StatusPanel.
const int kPanelWidths[MainWindow::PanelCount] = {100, 180, 250, 250, 400, 100, 250};
const QString kVendorText = QStringLiteral("Kalawa - MKIOS");

// Gives, for example, "Tgl : 28/12/2000, Jam : 00:00:00"; every field is zero-padded, so the text
// always has the same number of characters.
QString clockText(const QDateTime &now)
{
    return QStringLiteral("Tgl : ") + now.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(", Jam : ")
        + now.time().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

MainWindow::MainWindow(const QString &appFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_appFolder(QDir(appFolder).absolutePath())
    , m_connection(QStringLiteral("kalawa-main"))
    , m_filterReads(std::make_unique<BackgroundConnection>(m_connection))
    , m_paymentMethodReads(std::make_unique<BackgroundConnection>(m_connection))
    , m_pages(new QTabWidget(this))
    , m_databaseTab(new DatabaseTab)
    , m_settingTab(new SettingTab(m_connection))
    , m_smsLogTab(new SmsLogTab(m_connection))
    , m_clock(new QTimer(this))
{
    setObjectName(QStringLiteral("Tfrutama"));
    setWindowTitle(QStringLiteral("Kalawa " KALAWA_VERSION));

    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setDocumentMode(true);
    for (int i = 0; i < PageCount; ++i) {
        // The Database slot holds its real tab from the start; every other slot gets a placeholder
        // that installPage deletes and replaces below.
        QWidget *widget = i == PageDatabase ? m_databaseTab : new QWidget;
        widget->setObjectName(QString::fromLatin1(kPages[i].name));
        m_pageWidgets[i] = widget;
        m_pages->addTab(widget, QString::fromLatin1(kPages[i].caption));
    }
    setCentralWidget(m_pages);
    // The sales tab and the deposit tabs receive the filter lists that onActivated and
    // loadPaymentMethodFilter read in the background.
    auto *sales = new SalesTab(m_connection, m_session);
    installPage(PagePenjualan, sales);
    connect(this, &MainWindow::paymentMethodFilterLoaded, sales, &SalesTab::setPaymentMethods);
    connect(this, &MainWindow::canvaserFilterLoaded, sales, &SalesTab::setCanvasers);
    // Two deposit tabs from one class: Deposit MKIOS for canvasers, Deposit Agen for agents.
    for (const auto &[page, kind] :
        {std::pair{PageDepositMkios, PartnerKind::Canvaser}, std::pair{PageDepositAgen, PartnerKind::Agent}}) {
        auto *deposits = new DepositTab(kind, m_connection, m_session);
        installPage(page, deposits);
        connect(this, &MainWindow::paymentMethodFilterLoaded, deposits, &DepositTab::setPaymentMethods);
    }
    installPage(PageRsMkios, new OutletTab(m_connection, m_session));
    installPage(PageCanvas, new PartnerTab(PartnerKind::Canvaser, m_connection, m_session));
    installPage(PageProduk, new ProductTab(m_connection));
    installPage(PageAgenPulsa, new PartnerTab(PartnerKind::Agent, m_connection, m_session));
    installPage(PageStaff, new StaffTab(m_connection));
    installPage(PageSetting, m_settingTab);
    installPage(PageSmsMasuk, m_smsLogTab);
    installPage(PageLaporanHarian, new DailyReportTab(m_connection));

    // Set before the modem group and controller are made, since both are handed the workstation id
    // here.
    m_session.workstation = workstationId();
    m_modemGroup = new ModemSettingsGroup(m_connection, m_session.workstation);
    // The setting tab gets the group together with a callback that reloads the group's fields.
    m_settingTab->setModemGroup(m_modemGroup, [group = m_modemGroup] { group->load(); });
    // The controller is given a function rather than settings, so gateway.ini and the current
    // connection settings are read again each time it calls it.
    m_modemController = new ModemController(
        m_modemGroup, [this] { return modemConnectionSettings(connectionFilePath(), m_connection.settings()); },
        m_session.workstation, this);
    connect(m_modemController, &ModemController::commandText, this,
        [this](const QString &text) { setStatusText(PanelCommand, text); });
    connect(m_modemController, &ModemController::modemText, this,
        [this](const QString &text) { setStatusText(PanelModem, text); });
    connect(m_modemController, &ModemController::chipBalanceText, this, [this](const QString &note, bool low) {
        setStatusText(PanelBalance, note);
        // The balance turns red when the controller reports it low, and goes back to the default
        // colour otherwise.
        m_panels[PanelBalance]->setStyleSheet(low ? QStringLiteral("color: red;") : QString());
        m_settingTab->showChipBalances();
    });
    connect(m_modemController, &ModemController::workerStopped, this, [this] {
        // Finishes a close that closeEvent put off until the worker stopped.
        if (m_closeWhenModemStops)
            close();
    });

    for (int i = 0; i < PanelCount; ++i) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setMinimumWidth(kPanelWidths[i]);
        label->setTextFormat(Qt::PlainText); // modem answers and typed texts pass through here
        // One line high whatever the text; a long text is cut at the panel's end.
        label->setFixedHeight(label->fontMetrics().height());
        statusBar()->addWidget(label);
        m_panels[i] = label;
    }
    // The clock's text at its widest, so it always shows whole.
    m_panels[PanelClock]->setMinimumWidth(
        m_panels[PanelClock]->fontMetrics().horizontalAdvance(clockText(QDateTime(QDate(2000, 12, 28), QTime(0, 0))))
        + 2 * m_panels[PanelClock]->fontMetrics().averageCharWidth());
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_changePassword = new QPushButton(QStringLiteral("Ganti Password"));
    m_changePassword->setObjectName(QStringLiteral("bgantipassword"));
    // Hidden until the login calls offerPasswordChange(true).
    m_changePassword->hide();
    statusBar()->addPermanentWidget(m_changePassword);
    connect(
        m_changePassword, &QPushButton::clicked, this, [this] { (new PasswordWindow(m_connection, this))->show(); });
    setStatusText(PanelVendor, kVendorText);
    // The totals panel follows the page shown: its own totals, or none.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        // A page that is not a ListTab leaves the totals panel empty.
        const auto *list = qobject_cast<const ListTab *>(m_pages->currentWidget());
        setStatusText(PanelTotals, list ? list->totals() : QString());
    });
    m_connection.onServerMoved(
        [this](const QString &server) { setStatusText(PanelCommand, QStringLiteral("Database pindah ke ") + server); });

    connect(m_databaseTab, &DatabaseTab::saveAndTestRequested, this, &MainWindow::saveAndTest);
    connect(m_settingTab, &SettingTab::paymentMethodsEdited, this, &MainWindow::loadPaymentMethodFilter);

    m_clock->setObjectName(QStringLiteral("timewaktu"));
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MainWindow::tick);
    m_clock->start();
    tick();

    m_login = new LoginWindow(this);
}

MainWindow::~MainWindow()
{
    delete m_login;
    // A list tab ends its running search on this window's connection: the
    // pages go while it is still there.
    disconnect(m_pages, nullptr, this, nullptr);
    // The tab widget's signals to this window were cut just before, so removing its tabs during
    // this delete does not run the totals handler on a window being torn down.
    delete m_pages;
}

QString MainWindow::connectionFilePath() const
{
    return connectionFileLocation(m_appFolder);
}

void MainWindow::offerPasswordChange(bool offer)
{
    m_changePassword->setVisible(offer);
}

void MainWindow::reconnectDatabase()
{
    m_connection.setSettings(m_databaseTab->settings());
    m_connection.reconnect();
}

QWidget *MainWindow::page(Page page) const
{
    return m_pageWidgets[page];
}

// The widget it replaces is deleted, so a pointer taken earlier from page() for this slot no
// longer holds.
void MainWindow::installPage(Page page, QWidget *widget)
{
    // Read before the tab goes, so the new tab keeps the old one's shown or hidden state.
    const bool visible = isPageVisible(page);
    widget->setObjectName(QString::fromLatin1(kPages[page].name));
    m_pages->removeTab(page);
    delete m_pageWidgets[page];
    m_pageWidgets[page] = widget;
    m_pages->insertTab(page, widget, QString::fromLatin1(kPages[page].caption));
    m_pages->setTabVisible(page, visible);
    // For a list tab the window takes over two jobs: export with preview, and showing its totals
    // in the status bar.
    if (auto *list = qobject_cast<ListTab *>(widget)) {
        connect(list, &ListTab::exportRequested, this,
            [list](const ResultSet &rows, const QString &titlePrefix, const QDate &from, const QDate &to,
                const QString &summary) { exportAndPreview(list, rows, titlePrefix, from, to, summary); });
        // Totals of a page not in front are not shown; the currentChanged handler picks them up
        // when that page is chosen.
        connect(list, &ListTab::totalsChanged, this, [this, list](const QString &text) {
            if (m_pages->currentWidget() == list)
                setStatusText(PanelTotals, text);
        });
    }
}

void MainWindow::setPageVisible(Page page, bool visible)
{
    m_pages->setTabVisible(page, visible);
}

bool MainWindow::isPageVisible(Page page) const
{
    return m_pages->isTabVisible(page);
}

void MainWindow::applyAccess(const Access &access)
{
    // Entry i of access.pages shows or hides page PagePenjualan + i, so entry 0 is Penjualan and
    // entry 8 is Setting; the Database page is left alone here.
    for (int i = 0; i < access.pages.size(); ++i)
        setPageVisible(Page(PagePenjualan + i), access.pages.at(i));
    setPageVisible(PageLaporanHarian, access.dailyReport);
    // access.controls and controlRights() run in step: entry i names a page and an object name,
    // and every widget of that name on that page follows access.controls[i].
    for (int i = 0; i < access.controls.size(); ++i) {
        const ControlRight &right = controlRights().at(i);
        for (QWidget *control : page(Page(right.page))->findChildren<QWidget *>(right.control))
            control->setVisible(access.controls.at(i));
    }
}

void MainWindow::setStatusText(StatusPanel panel, const QString &text)
{
    m_panels[panel]->setText(text);
}

QString MainWindow::statusText(StatusPanel panel) const
{
    return m_panels[panel]->text();
}

void MainWindow::start()
{
    // The shown step runs here because the main window stays hidden while the login window is up,
    // so the workstation id and modem choices are ready before any login.
    onShown();
    m_login->show();
}

void MainWindow::showWorking()
{
    // Marks the login as done on the set-up path too.
    m_loginDone = true;
    showMaximized();
}

void MainWindow::showDatabaseSetup()
{
    // The loop starts after PageDatabase, so every other page is hidden, including any that an
    // earlier applyAccess showed.
    for (int i = PagePenjualan; i < PageCount; ++i)
        setPageVisible(Page(i), false);
    setPageVisible(PageDatabase, true);
    m_pages->setCurrentIndex(PageDatabase);
    showWorking();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // While the modem runs, the program ends only when the worker has finished
    // the command in hand, so that its reply is stored; the window answers meanwhile.
    if (m_modemController->workerRunning()) {
        event->ignore();
        // The user learns whether a command's reply is still awaited, and for how long.
        const int left = m_modemController->replySecondsLeft();
        // With 12 seconds left, say, the question names 12; a negative value means no command
        // awaits a reply.
        const QString question = left >= 0
            ? QStringLiteral("Modem masih menunggu balasan perintah yang sudah terkirim (paling lama %1 detik lagi). "
                             "Tutup Kalawa setelah balasan itu?")
                  .arg(left)
            : QStringLiteral("Modem masih berjalan, tidak ada perintah yang menunggu balasan. Tutup Kalawa?");
        // A second close while already waiting, or a No, leaves the window open and the worker
        // running.
        if (m_closeWhenModemStops || !Messages::question(this, question))
            return;
        m_closeWhenModemStops = true;
        // The flag makes workerStopped call close() again; by then the worker no longer runs, so
        // that call goes straight on to quit.
        m_modemController->disable();
        // workerStopped closes the window again, unless the worker ended during the question.
        if (m_modemController->workerRunning())
            return;
        event->accept();
    }
    // Closing the main window ends the program, also while only the
    // "Database" page is offered and the login window waits behind it.
    QMainWindow::closeEvent(event);
    // quit ends the event loop even while other top-level windows, such as the login window, are
    // still open.
    QCoreApplication::quit();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar is not shown anew: the loaded modem fields stay.
    if (!event->spontaneous())
        onShown();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Only gaining activation counts, not losing it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        onActivated();
}

void MainWindow::onShown()
{
    m_session.workstation = workstationId();
    // Refills the modem choices for the workstation id just read.
    m_modemGroup->fillChoices();
    // Files opened by a bare name (the modem trace files) land in the data folder.
    dataFolder();
}

void MainWindow::onActivated()
{
    m_smsLogTab->clearSearchKey();
    const bool connected = m_connection.isOpen();
    // The Database page is offered exactly while the connection is closed.
    setPageVisible(PageDatabase, !connected);
    if (connected) {
        using Filters = std::pair<QStringList, QStringList>;
        // Both lists are read in one background job; the success callback sends them out and then
        // announces the activation.
        m_filterReads->run<Filters>(
            [](Connection &connection) {
                return Filters{paymentMethodFilterItems(connection), partnerIds(connection, PartnerKind::Canvaser)};
            },
            [this](const Filters &filters) {
                emit paymentMethodFilterLoaded(filters.first);
                emit canvaserFilterLoaded(filters.second);
                // Forgetting the last error lets the same error be shown again after a success in
                // between.
                m_lastActivationError.clear();
                emit activatedWithConnection();
            },
            [this](const std::exception_ptr &failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const DbError &error) {
                    // Shown once: closing the message activates the window again.
                    if (error.text() != m_lastActivationError) {
                        m_lastActivationError = error.text();
                        Messages::databaseError(this, error);
                    }
                }
            });
    }
    // Each activation puts the vendor text back into the modem panel, over the last modem text.
    setStatusText(PanelModem, kVendorText);
}

void MainWindow::loadPaymentMethodFilter()
{
    // Reads only the payment methods, on its own background runner, after the setting tab reports
    // them edited; a failure here is shown every time, unlike at activation.
    m_paymentMethodReads->run<QStringList>([](Connection &connection) { return paymentMethodFilterItems(connection); },
        [this](const QStringList &items) { emit paymentMethodFilterLoaded(items); },
        [this](const std::exception_ptr &failure) { Messages::databaseError(this, failure); });
}

void MainWindow::tick()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The login panel is rewritten on every tick, so a change of user shows within a second.
    setStatusText(PanelLogin, QStringLiteral("Login : ") + m_session.user);
    setStatusText(PanelClock, clockText(now));
}

void MainWindow::saveAndTest()
{
    const ConnectionSettings settings = m_databaseTab->settings();
    // The settings go into the live connection before the test and stay there after it.
    m_connection.setSettings(settings);
    try {
        if (!m_connection.open())
            throw DbError(m_connection.lastError());
        // Opening alone is not enough: a query proves the database can be used, and its failure
        // throws DbError into the catch below.
        m_connection.select(QStringLiteral("Show Table status"));
    } catch (const DbError &) {
        // Opened but unusable (no database, say): closed again, so the set-up page stays offered.
        m_connection.close();
        Messages::error(this, QStringLiteral("Gagal Konek Database "));
        return;
    }
    // The file is written only after a successful test.
    const QString file = connectionFilePath();
    QString error;
    if (writeConnectionFile(file, settings, &error))
        Messages::information(this, QStringLiteral("Koneksi Sukses"));
    else
        Messages::error(this, QStringLiteral("Tidak dapat menulis %1: %2").arg(file, error));
    // Closed after a success too, so the Database page stays offered until the connection is
    // opened again elsewhere.
    m_connection.close();
}

} // namespace kalawa
