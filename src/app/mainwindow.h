#pragma once

#include "base/session.h"
#include "db/connection.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace kalawa {

class BackgroundConnection;
class DatabaseTab;
class ModemController;
class ModemSettingsGroup;
class SettingTab;
class SmsLogTab;
class LoginWindow;
struct Access;

// The main window: owns the program's database connection, the pages of the
// tab bar, the status bar and its clock. The pages of each subsystem are
// installed into it; it holds no subsystem logic itself.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    enum Page {
        PageDatabase,
        PagePenjualan,
        PageDepositMkios,
        PageDepositAgen,
        PageRsMkios,
        PageCanvas,
        PageProduk,
        PageAgenPulsa,
        PageStaff,
        PageSetting,
        PageSmsMasuk,
        PageLaporanHarian,
        PageCount
    };
    // The list's totals and the modem's exchange each have a place of their own;
    // PanelBalance: the chip's balance of the modem this workstation runs.
    enum StatusPanel {
        PanelLogin,
        PanelClock,
        PanelTotals,
        PanelCommand,
        PanelModem,
        PanelVendor,
        PanelBalance,
        PanelCount
    };

    // appFolder is the program's own folder in a real run; init.ini is beside
    // it unless the program is installed (connectionFileLocation).
    explicit MainWindow(const QString &appFolder, QWidget *parent = nullptr);
    ~MainWindow() override;

    Connection &connection() { return m_connection; }
    // Closes and opens the connection from the "Database" fields; never fails loudly.
    void reconnectDatabase();

    QString appFolder() const { return m_appFolder; }
    // Where init.ini is read and where "Save && Test" writes it.
    QString connectionFilePath() const;
    QString workstation() const { return m_session.workstation; }
    QString currentUser() const { return m_session.user; }
    void setCurrentUser(const QString &user, const QSet<QString> &rights = {})
    {
        m_session.user = user;
        m_session.rights = rights;
    }
    const Session &session() const { return m_session; }
    // "Ganti Password" in the status bar, for a staff member logged in with their own account.
    void offerPasswordChange(bool offer);
    bool loginDone() const { return m_loginDone; }
    void setLoginDone(bool done) { m_loginDone = done; }

    DatabaseTab *databaseTab() const { return m_databaseTab; }
    LoginWindow *loginWindow() const { return m_login; }
    QWidget *page(Page page) const;
    // Puts a subsystem's page in place of the empty one.
    void installPage(Page page, QWidget *widget);
    void setPageVisible(Page page, bool visible);
    bool isPageVisible(Page page) const;

    SettingTab *settingTab() const { return m_settingTab; }
    ModemController *modemController() const { return m_modemController; }

    // Shows pages 1 to 9 and the buttons of the tabs by the user's rights.
    // Buttons are found by name, so a tab only has to exist to follow them.
    void applyAccess(const Access &access);

    void setStatusText(StatusPanel panel, const QString &text);
    QString statusText(StatusPanel panel) const;

    // Start of the program: shows the login window (the main window stays
    // hidden until a login or the database set-up hands over).
    void start();
    // Shows the main window maximized (the "shown" step runs with it).
    void showWorking();
    // "Setting DB" of the login window: only the "Database" page is offered.
    void showDatabaseSetup();

signals:
    // The window became active with an open connection, and the
    // payment-method and canvaser filter lists read then were refilled.
    void activatedWithConnection();
    // The entries of the filter lists of the order and deposit tabs, loaded
    // anew: "SEMUA" and every payment method; every canvaser id.
    void paymentMethodFilterLoaded(const QStringList &items);
    void canvaserFilterLoaded(const QStringList &items);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onShown();
    void onActivated();
    void loadPaymentMethodFilter();
    void tick();
    void saveAndTest();

    QString m_appFolder;
    Connection m_connection;
    // The filter lists are read in the background: at activation both, after
    // the payment methods window the payment methods alone.
    std::unique_ptr<BackgroundConnection> m_filterReads;
    std::unique_ptr<BackgroundConnection> m_paymentMethodReads;
    Session m_session;
    bool m_loginDone = false;
    bool m_closeWhenModemStops = false; // closing waits for the worker's command in hand
    QString m_lastActivationError;

    QTabWidget *m_pages;
    std::array<QWidget *, PageCount> m_pageWidgets{};
    std::array<QLabel *, PanelCount> m_panels{};
    DatabaseTab *m_databaseTab;
    SettingTab *m_settingTab;
    SmsLogTab *m_smsLogTab;
    ModemSettingsGroup *m_modemGroup;
    ModemController *m_modemController;
    QTimer *m_clock;
    QPushButton *m_changePassword;
    LoginWindow *m_login;
};

} // namespace kalawa
