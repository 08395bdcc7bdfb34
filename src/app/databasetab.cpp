/*
 * The "Database" page: five line edits for host, port, user, password and database, read and
 * written together as one ConnectionSettings. Its button only emits saveAndTestRequested; saving
 * and testing are left to whoever connects to that signal.
 */
#include "databasetab.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalawa {

namespace {

// Once the form is installed on the widget, the layout reparents the edit, so the widget owns it.
QLineEdit *field(QFormLayout *form, const QString &name, const QString &label)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    form->addRow(label, edit);
    return edit;
}

} // namespace

DatabaseTab::DatabaseTab(QWidget *parent)
    : QWidget(parent)
{
    auto *form = new QFormLayout;
    m_ip = field(form, QStringLiteral("eip"), QStringLiteral("Server IP"));
    m_port = field(form, QStringLiteral("eport"), QStringLiteral("Port"));
    m_user = field(form, QStringLiteral("euser"), QStringLiteral("User"));
    m_pass = field(form, QStringLiteral("epass"), QStringLiteral("Password"));
    m_pass->setEchoMode(QLineEdit::Password);
    m_database = field(form, QStringLiteral("edatabase"), QStringLiteral("Database"));
    // 3306 is MySQL's default port; setSettings overwrites it with whatever the settings hold,
    // even an empty string.
    m_port->setText(QStringLiteral("3306"));

    // "&&" shows one ampersand; a single "&" would mark a keyboard shortcut instead.
    auto *connectButton = new QPushButton(QStringLiteral("Save && Test"));
    connectButton->setObjectName(QStringLiteral("bconect"));
    connect(connectButton, &QPushButton::clicked, this, &DatabaseTab::saveAndTestRequested);
    form->addRow(QString(), connectButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
}

ConnectionSettings DatabaseTab::settings() const
{
    // The braces follow the ConnectionSettings member order that setSettings reads back: host,
    // port, user, password, database.
    return {m_ip->text(), m_port->text(), m_user->text(), m_pass->text(), m_database->text()};
}

void DatabaseTab::setSettings(const ConnectionSettings &settings)
{
    m_ip->setText(settings.host);
    m_port->setText(settings.port);
    m_user->setText(settings.user);
    m_pass->setText(settings.password);
    m_database->setText(settings.database);
}

void DatabaseTab::setPort(const QString &port)
{
    m_port->setText(port);
}

} // namespace kalawa
