#pragma once

#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace kalawa {

class BackgroundConnection;
class Connection;
class ListGrid;
struct ReplyPattern;
struct ShopSettings;

// The "Setting" tab: command keywords, destination numbers and PINs, the
// shop name and the receipt printer, saved with "Simpan"; "Cara Bayar" opens
// the payment methods. The group "Pola Balasan" edits the patterns that tell
// the outcome of a reply and saves them with "Simpan Pola". The group "Saldo
// Chip" takes how the modems ask their chip's balance (saved with "Simpan")
// and shows the latest balance of every modem. The modem group is a widget of
// its own, set into its place with setModemGroup. Every read and save runs on
// the window's background connection, so the window never waits for the
// server; "Simpan" and "Simpan Pola" wait for the load and for each other.
class SettingTab : public QWidget
{
    Q_OBJECT
public:
    explicit SettingTab(Connection &connection, QWidget *parent = nullptr);
    ~SettingTab() override;

    // Puts the modem group into the tab; load fills its fields at login,
    // right after the tab's own fields are asked for.
    void setModemGroup(QWidget *group, std::function<void()> load);

    // Fills the fields, the patterns and the balances from the database after
    // the login, in the background; a failure is shown with the server's text.
    // The modem group's load may throw DbError.
    void loadSettings();
    // The latest balance of every modem, read again in the background; a
    // failure leaves the list as it was, unreported.
    void showChipBalances();
    // A load, a save or a read of the balances is in hand.
    bool isWorking() const;

    ShopSettings settings() const;
    void setSettings(const ShopSettings &settings);

signals:
    // A payment methods window opened from "Cara Bayar" was closed.
    void paymentMethodsEdited();

private:
    void saveSettings();
    void openPaymentMethods();
    void showPatterns(const QList<ReplyPattern> &patterns);
    void addPatternRow();
    void removePatternRow();
    void storePatterns();
    void refreshChipBalances();
    void readChipBalances(std::function<void(std::exception_ptr)> failed);
    void showFailure(const std::exception_ptr &error);
    void enableSaves();

    Connection &m_connection;
    QLineEdit *m_formatorder;
    QLineEdit *m_formatcreaters;
    QLineEdit *m_formatdep;
    QLineEdit *m_namasd;
    QLineEdit *m_smscenter;
    QLineEdit *m_pin;
    QLineEdit *m_formatdepagen;
    QLineEdit *m_smscenteragen;
    QLineEdit *m_pinagen;
    QLineEdit *m_namatoko;
    QLineEdit *m_ukuranfont;
    QLineEdit *m_jumlahprint;
    QLineEdit *m_jumbaris;
    QCheckBox *m_islx;
    QPlainTextEdit *m_header;
    QPlainTextEdit *m_footer;
    QTableWidget *m_patterns;
    QLineEdit *m_kodesaldo;
    QLineEdit *m_intervalsaldo;
    QLineEdit *m_batassaldo;
    ListGrid *m_balances;
    QPushButton *m_save;
    QPushButton *m_savePatterns;
    QVBoxLayout *m_modemPlace;
    std::function<void()> m_loadModemGroup;
    // The load at login, the saves, and the balances' reads: each ends only
    // its own run, so a balance that the modem brings never ends a save.
    std::unique_ptr<BackgroundConnection> m_loading;
    std::unique_ptr<BackgroundConnection> m_saving;
    std::unique_ptr<BackgroundConnection> m_balanceReads;
};

} // namespace kalawa
