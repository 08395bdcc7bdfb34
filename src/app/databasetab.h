#pragma once

#include "db/connection.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kalawa {

// The "Database" page: where the connection is typed and init.ini written.
class DatabaseTab : public QWidget
{
    Q_OBJECT
public:
    explicit DatabaseTab(QWidget *parent = nullptr);

    ConnectionSettings settings() const;
    void setSettings(const ConnectionSettings &settings);
    void setPort(const QString &port);

signals:
    void saveAndTestRequested();

private:
    QLineEdit *m_ip;
    QLineEdit *m_port;
    QLineEdit *m_user;
    QLineEdit *m_pass;
    QLineEdit *m_database;
};

} // namespace kalawa
