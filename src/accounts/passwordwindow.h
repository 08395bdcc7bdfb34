#pragma once

#include "widgets/entrywindow.h"

class QLineEdit;

namespace kalawa {

class Connection;

// "Ganti Password": the logged-in staff member gives their database account
// a new password, typed twice; the connection reconnects with it from then on.
class PasswordWindow : public EntryWindow
{
    Q_OBJECT
public:
    PasswordWindow(Connection &connection, QWidget *parent = nullptr);

private:
    void savePassword();

    Connection &m_connection;
    QLineEdit *m_password;
    QLineEdit *m_again;
};

// "Riwayat": the server's record of every change, for "Manajemen Staff".
class AuditWindow : public EntryWindow
{
    Q_OBJECT
public:
    AuditWindow(Connection &connection, QWidget *parent = nullptr);
};

} // namespace kalawa
