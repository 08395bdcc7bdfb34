#pragma once

#include "db/connection.h"
#include "widgets/entrywindow.h"

class QLineEdit;
class QPushButton;

namespace kalawa {

class MainWindow;

// The login window. Each time it opens it reads init.ini and connects; with
// no connection it offers "Setting DB" instead of "OK".
class LoginWindow : public EntryWindow
{
    Q_OBJECT
public:
    explicit LoginWindow(MainWindow *main);

    QLineEdit *userField() const { return m_name; }
    QLineEdit *passwordField() const { return m_pass; }
    QPushButton *okButton() const { return m_ok; }

    // Reads init.ini and connects; runs each time the window is shown.
    void prepare();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // "OK": checks the user and opens the main window with what the user's rights allow.
    void acceptLogin();

private:
    // Old tables that still need a rewrite (to InnoDB, a key, a date index):
    // after a question for each big one, off this thread, with a progress window.
    void convertOldTables();
    void offerSetup();

    MainWindow *m_main;
    QLineEdit *m_name;
    QLineEdit *m_pass;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_setup;
    // The connection file as read; without a user, staff log in with their own accounts.
    ConnectionSettings m_fileSettings;
    bool m_ownAccounts = false;
};

} // namespace kalawa
