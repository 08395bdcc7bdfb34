#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kalawa {

class Connection;

// The right that turns an account into a self-service terminal. The order
// and deposit windows check it afresh each time (hasRight), not from the login.
inline const QString kSelfServiceRight = QStringLiteral("cselfcus");

// What an order or deposit window reads again at each activation: the
// server's clock and whether the user is (now) a self-service terminal.
struct TerminalState
{
    QDateTime serverTime;
    bool selfService = false;
};
TerminalState readTerminalState(Connection &connection, const QString &user);

// The right that shows the "Laporan Harian" tab.
inline const QString kDailyReportRight = QStringLiteral("lapharian");

// True when the user holds the right now: a hakuser row with stat 1. User id
// and key are compared by the columns' collation.
bool hasRight(Connection &connection, const QString &user, const QString &key);

// The keys (in lower case) of every right the user holds: hakuser rows with stat 1.
QSet<QString> readRights(Connection &connection, const QString &user);

// The rights that show pages 1 to 9 of the main window, in page order.
const QList<QString> &pageRights();

// Which right shows which button of the main window's tabs. A right may show
// more than one button ("Tambah" and "Import" of the canvaser tab).
struct ControlRight
{
    QString key;
    QString control;
    int page; // the main window page that holds the button, numbered as pageRights() from 1
};
const QList<ControlRight> &controlRights();

// What a user with these rights may see.
struct Access
{
    QList<bool> pages; // one per pageRights() entry
    QList<bool> controls; // one per controlRights() entry
    bool selfService = false;
    bool dailyReport = false;
};
Access accessOf(const QSet<QString> &rights);
Access readAccess(Connection &connection, const QString &user);

struct LoginResult
{
    QString userId; // as stored, whatever the case typed
    QSet<QString> rights; // as readRights
    Access access() const { return accessOf(rights); }
};

// The login: brings the database up to date, checks the password and reads
// the user's rights. No result when the user id or password is wrong. A
// password still stored in the old scrambled form is accepted once and
// rewritten as a hash. Database failures throw DbError.
std::optional<LoginResult> logIn(Connection &connection, const QString &user, const QString &password);

// The login of a staff member whose own database account the connection was
// opened with (the server has checked the password): turns on the account's
// role and reads the stored user id and its rights. No result for an account
// that is not a staff member of this database. Upgrading the tables is left
// to the set-up tool: staff accounts may not change them.
std::optional<LoginResult> logInOwnAccount(Connection &connection, const QString &user);

} // namespace kalawa
