#pragma once

#include "modemport.h"
#include "modemsettings.h"

#include <QGroupBox>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kalawa {

class BackgroundConnection;
class Connection;

// The group "Modem SMS (Setting di Komputer yang ditancap Modem)" of the
// Setting tab: the port, speed, handshake and modem type with their save,
// the buttons that run and stop the modem, and the two requests (a USSD code,
// a free SMS) that the dispatch worker carries out. The buttons that concern
// the worker only announce their click; whoever owns the worker acts on it.
class ModemSettingsGroup : public QGroupBox
{
    Q_OBJECT
public:
    // workstationId is stored as pcmodem by the save.
    ModemSettingsGroup(Connection &db, const QString &workstationId, QWidget *parent = nullptr);
    ~ModemSettingsGroup() override;

    // The fixed lists, each time the main window is shown: 9600/115200 with
    // 115200 chosen, 2/1/0 with 2, ports 1 to 100 with 1.
    void fillChoices();
    // At login: edial from the stored dial code, then port, handshake, speed
    // and modem type as stored (they need not be list entries). Throws DbError.
    void load();

    ModemConfig config() const;
    PortSettings portSettings() const;
    QString modemType() const;
    QString dialText() const;
    QString smsText() const;

    // Which of "RUN MODEM" and "DISABLE MODEM" can be pressed.
    void setWorkerButtons(bool runEnabled, bool disableEnabled);

signals:
    // The port, the modem type or the free SMS text changed.
    void workerFieldsChanged();
    void runRequested(); // "RUN MODEM"
    void disableRequested(); // "DISABLE MODEM"
    void dialRequested(const QString &code); // "Proses Dial", only with a valid USSD code in edial
    void smsRequested(); // "Proses SMS"

private:
    void saveConfig();
    void dialIfValid();

    Connection &m_db;
    QString m_workstationId;
    QComboBox *m_port;
    QComboBox *m_baud;
    QComboBox *m_handshake;
    QComboBox *m_type;
    QLineEdit *m_dial;
    QLineEdit *m_sms;
    QPushButton *m_save;
    QPushButton *m_run;
    QPushButton *m_disable;
    // The save runs on the window's background connection.
    std::unique_ptr<BackgroundConnection> m_saving;
};

} // namespace kalawa
