#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QVBoxLayout;

namespace kalawa {

class Connection;
class ListGrid;
struct ShopSettings;

// The "Setting" tab: command keywords, destination numbers and PINs, the
// shop name and the receipt printer, saved with "Simpan"; "Cara Bayar" opens
// the payment methods. The group "Pola Balasan" edits the patterns that tell
// the outcome of a reply and saves them with "Simpan Pola". The group "Saldo
// Chip" takes how the modems ask their chip's balance (saved with "Simpan")
// and shows the latest balance of every modem. The modem group is a widget of
// its own, set into its place with setModemGroup.
class SettingTab : public QWidget
{
    Q_OBJECT
public:
    explicit SettingTab(Connection &connection, QWidget *parent = nullptr);

    // Puts the modem group into the tab; load fills its fields at login,
    // right after the tab's own fields.
    void setModemGroup(QWidget *group, std::function<void()> load);

    // Fills the fields and the patterns from the database after the login; throws DbError.
    void loadSettings();
    // The latest balance of every modem, read again; throws DbError.
    void showChipBalances();

    ShopSettings settings() const;
    void setSettings(const ShopSettings &settings);

signals:
    // A payment methods window opened from "Cara Bayar" was closed.
    void paymentMethodsEdited();

private:
    void saveSettings();
    void openPaymentMethods();
    void showPatterns();
    void addPatternRow();
    void removePatternRow();
    void storePatterns();
    void refreshChipBalances();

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
    QVBoxLayout *m_modemPlace;
    std::function<void()> m_loadModemGroup;
};

} // namespace kalawa
