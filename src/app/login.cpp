/*
 * Login window. Each time it is shown, it reads the connection file into the Database page and
 * then either opens the shared connection at once or, when the file names no user, waits so that
 * each staff member connects with their own account. OK checks the login: a shared account through
 * logIn, an own account through the server itself. It may convert old tables in the background,
 * then sets the main window's access, title, user, settings and self-service before hiding.
 * Closing or cancelling quits the application; a file that is missing, lacks a host or cannot be
 * opened shows "Setting DB" instead of OK.
 */
#include "login.h"

#include "accounts/access.h"
#include "accounts/security.h"
#include "app/databasetab.h"
#include "app/mainwindow.h"
#include "app/selfservice.h"
#include "base/connectionfile.h"
#include "base/helpers.h"
#include "db/backgroundconnection.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "orders/settingtab.h"
#include "shop/shopsettings.h"
#include "widgets/messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalawa {

LoginWindow::LoginWindow(MainWindow *main)
    : EntryWindow(nullptr)
    , m_main(main)
    , m_name(new QLineEdit)
    , m_pass(new QLineEdit)
    , m_ok(new QPushButton(QStringLiteral("OK")))
    , m_cancel(new QPushButton(QStringLiteral("Batal")))
    , m_setup(new QPushButton(QStringLiteral("Setting DB")))
{
    setObjectName(QStringLiteral("TFRLogin"));
    setWindowTitle(QStringLiteral("Login First"));
    m_name->setObjectName(QStringLiteral("ename"));
    m_pass->setObjectName(QStringLiteral("epass"));
    m_pass->setEchoMode(QLineEdit::Password);
    m_ok->setObjectName(QStringLiteral("JvXPButton1"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("JvXPButton2"));
    m_setup->setObjectName(QStringLiteral("JvXPButton3"));
    // "Setting DB" stays hidden until offerSetup swaps it in for OK.
    m_setup->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nama"), m_name);
    form->addRow(QStringLiteral("Password"), m_pass);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_setup);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(m_cancel, &QPushButton::clicked, qApp, &QCoreApplication::quit);
    connect(m_setup, &QPushButton::clicked, m_main, &MainWindow::showDatabaseSetup);
    connect(m_ok, &QPushButton::clicked, this, &LoginWindow::acceptLogin);
    setCancelButton(m_cancel);
}

void LoginWindow::showEvent(QShowEvent *event)
{
    EntryWindow::showEvent(event);
    // prepare runs at every show, so the connection file is read again each time the window
    // appears.
    prepare();
}

void LoginWindow::closeEvent(QCloseEvent *event)
{
    // Closing the login window ends the application; a successful login uses hide(), which sends
    // no close event.
    event->accept();
    QCoreApplication::quit();
}

void LoginWindow::prepare()
{
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    DatabaseTab *fields = m_main->databaseTab();
    // The port is reset to 3306 before the page's settings are taken, so readConnectionFile starts
    // from that value.
    fields->setPort(QStringLiteral("3306"));
    ConnectionSettings settings = fields->settings();
    const bool hadText = readConnectionFile(readTextFile(m_main->connectionFilePath()), settings);
    fields->setSettings(settings);
    if (!hadText || settings.host.isEmpty()) {
        offerSetup();
        return;
    }
    // A file without a user: everyone logs in with their own database account,
    // so the connection waits for the typed name and password.
    m_ownAccounts = settings.user.isEmpty();
    m_fileSettings = settings;
    if (m_ownAccounts) {
        m_setup->hide();
        m_ok->show();
        return;
    }
    Connection &connection = m_main->connection();
    connection.setSettings(settings);
    // When the first open fails, the main window's reconnect gets a try; only if the connection is
    // still closed and one more open fails is it closed and setup offered.
    if (!connection.open()) {
        m_main->reconnectDatabase();
        if (!connection.isOpen() && !connection.open()) {
            connection.close();
            offerSetup();
            return;
        }
    }
    m_setup->hide();
    m_ok->show();
}

void LoginWindow::acceptLogin()
{
    Connection &connection = m_main->connection();
    // The typed password is used once: whatever the outcome, it does not stay in the field.
    const QString password = m_pass->text();
    m_pass->clear();
    try {
        std::optional<LoginResult> login;
        if (m_ownAccounts) {
            ConnectionSettings own = m_fileSettings;
            // Per security.h, the server account is named from the database and the typed id
            // (staff "D:<user id in lower case>").
            own.user = staffAccountName(own.database, m_name->text());
            own.password = password;
            connection.setSettings(own);
            if (!connection.open()) {
                const QString refusal = connection.lastError();
                // Both are read before close(), which may reset them. Refused credentials get the
                // same message as a failed login; any other failure shows the server's text. The
                // file's settings are restored so the next attempt starts from them.
                const bool refused = connection.credentialsRefused();
                connection.close();
                connection.setSettings(m_fileSettings);
                Messages::information(this, refused ? QStringLiteral("Anda tidak diperkenankan Masuk...") : refusal);
                m_pass->setFocus();
                return;
            }
            // The server has already checked the password, so only the name is passed on.
            login = logInOwnAccount(connection, m_name->text());
        } else {
            login = logIn(connection, m_name->text(), password);
        }
        if (!login) {
            Messages::information(this, QStringLiteral("Anda tidak diperkenankan Masuk..."));
            m_pass->setFocus();
            return;
        }
        // Old tables are rewritten by the shared account of an office not yet
        // converted; staff accounts may not change tables (kalawa-setup does it).
        if (!m_ownAccounts && login->rights.contains(QStringLiteral("setting")))
            convertOldTables();
        m_main->showWorking();
        m_main->applyAccess(login->access());
        m_main->setWindowTitle(m_main->windowTitle() + QLatin1Char(' ') + loadShopSettings(connection).namatoko);
        m_main->setPageVisible(MainWindow::PageDatabase, false);
        m_main->setCurrentUser(login->userId, login->rights);
        m_main->offerPasswordChange(m_ownAccounts);
        m_main->settingTab()->loadSettings();
        if (login->rights.contains(kSelfServiceRight))
            startSelfService(m_main);
        // hide() rather than close(), since closeEvent would quit the application.
        hide();
    } catch (const DbError &error) {
        // A DbError from any step leaves the window shown and the login unfinished.
        Messages::databaseError(this, error);
    }
}

void LoginWindow::convertOldTables()
{
    Connection &connection = m_main->connection();
    QStringList tables;
    try {
        for (const PendingConversion &pending : pendingConversions(connection)) {
            // Small tables are converted without asking; a big one only when the user agrees.
            if (!pending.big() || Messages::question(this, pending.question()))
                tables << pending.table;
        }
    } catch (const DbError &error) {
        // The old tables still serve; the login goes on.
        Messages::databaseError(this, error);
        return;
    }
    if (tables.isEmpty())
        return;
    QProgressDialog progress(this);
    progress.setWindowTitle(QStringLiteral("Kalawa"));
    progress.setCancelButton(nullptr);
    // A range of 0 to 0 makes the dialog a busy indicator with no percentage; with no cancel
    // button the rewrite cannot be stopped midway.
    progress.setRange(0, 0);
    progress.setWindowModality(Qt::WindowModal);
    // The rewrite takes the server's time, not this window's: it runs on a
    // connection of its own while the window keeps painting.
    BackgroundConnection background(connection);
    for (const QString &table : tables) {
        progress.setLabelText(QStringLiteral("Mengubah tabel %1 \u2026").arg(table));
        progress.show();
        TableConversion result;
        std::exception_ptr failure;
        // This nested loop keeps the UI processing events while this function waits; both
        // callbacks quit it, so the captures by reference of result and failure stay valid.
        QEventLoop loop;
        background.run<TableConversion>([table](Connection &own) { return convertTable(own, table); },
            [&](const TableConversion &done) {
                result = done;
                loop.quit();
            },
            [&](const std::exception_ptr &error) {
                failure = error;
                loop.quit();
            });
        loop.exec();
        // The first failure ends the conversion; the remaining tables are left as they are and the
        // login goes on.
        if (failure) {
            progress.hide();
            Messages::databaseError(this, failure);
            return;
        }
        // A table's notice, when it has one, is shown before the next table starts.
        if (!result.notice.isEmpty())
            Messages::information(this, result.notice);
    }
}

void LoginWindow::offerSetup()
{
    m_setup->show();
    m_ok->hide();
}

} // namespace kalawa
