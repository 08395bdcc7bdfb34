/*
 * Provides two small windows for account matters, and both delete themselves when closed.
 * PasswordWindow takes a new password typed twice and changes the logged-in account's server
 * password on a background run. Only after that does it store the password in the connection
 * settings. AuditWindow shows the server's change record through a ListTab whose search is
 * searchAudit.
 */
#include "passwordwindow.h"

#include "accounts/security.h"
#include "db/connection.h"
#include "widgets/listtab.h"
#include "widgets/messages.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalawa {

// The two password fields come from field() by object name. The constructor only sets their echo
// mode, lays them out and wires the buttons.
PasswordWindow::PasswordWindow(Connection &connection, QWidget *parent)
    : EntryWindow(parent)
    , m_connection(connection)
    , m_password(field(QStringLiteral("epassbaru")))
    , m_again(field(QStringLiteral("epassulang")))
{
    setObjectName(QStringLiteral("Tfrgantipassword"));
    setWindowTitle(QStringLiteral("Ganti Password"));
    // Closing deletes the window, whether the close comes from Batal, from a successful save or
    // from the window frame.
    setAttribute(Qt::WA_DeleteOnClose);
    m_password->setEchoMode(QLineEdit::Password);
    m_again->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Password Baru"), m_password);
    form->addRow(QStringLiteral("Ulangi Password"), m_again);
    QPushButton *save = button(QStringLiteral("bsimpanpass"), QStringLiteral("Simpan"));
    QPushButton *cancel = button(QStringLiteral("bbatalpass"), QStringLiteral("Batal"));
    save->setDefault(true);
    setForm(form, {save, cancel});
    setCancelButton(cancel);
    connect(save, &QPushButton::clicked, this, &PasswordWindow::savePassword);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

// Checks the entries locally first. The connection settings change only in the completion
// callback, which runs after changeOwnPassword has returned.
void PasswordWindow::savePassword()
{
    const QString password = m_password->text();
    if (password.isEmpty()) {
        Messages::information(this, QStringLiteral("Password baru masih kosong"));
        return;
    }
    if (password != m_again->text()) {
        // Only the repeat field is cleared, so the user retypes it to match the first entry.
        m_again->clear();
        Messages::information(this, QStringLiteral("Password yang diulang tidak sama"));
        return;
    }
    runInBackground<bool>(
        m_connection,
        [password](Connection &connection) {
            changeOwnPassword(connection, password);
            return true;
        },
        [this, password](const bool &) {
            // Reconnects log in with the new password from now on.
            ConnectionSettings settings = m_connection.settings();
            settings.password = password;
            m_connection.setSettings(settings);
            Messages::information(this, QStringLiteral("Password telah diganti"));
            // Because of WA_DeleteOnClose this deletes the window, so nothing may use this after
            // it.
            close();
        });
}

AuditWindow::AuditWindow(Connection &connection, QWidget *parent)
    : EntryWindow(parent)
{
    setObjectName(QStringLiteral("Tfrriwayat"));
    setWindowTitle(QStringLiteral("Riwayat"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The description names the date range, search, limit, total and grid widgets by object name.
    // searchAudit turns each query into the select on riwayat_staf.
    ListTabDescription list;
    list.fromDate = QStringLiteral("dtpriwayat1");
    list.toDate = QStringLiteral("dtpriwayat2");
    list.searchCaption = QStringLiteral("Cari");
    list.searchField = QStringLiteral("eriwayat");
    list.searchButton = QStringLiteral("bcaririwayat");
    list.limitField = QStringLiteral("elimitriwayat");
    list.totalLabel = QStringLiteral("ltotalriwayat");
    list.grid = QStringLiteral("DBRiwayat");
    list.search = searchAudit;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new ListTab(connection, list, this));
    resize(900, 500);
}

} // namespace kalawa
