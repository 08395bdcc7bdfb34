/*
 * Builds the modem group of the Setting tab and turns its buttons into signals for the controller,
 * except saving, which it does itself on a background connection. Fields get fixed choices from
 * fillChoices and the stored row from load; every read goes through the boxes' edit text, so a
 * typed value the lists lack is kept as typed. Changes to port, modem type and SMS text are
 * announced at once because the controller copies those into the worker's fields, while speed and
 * handshake are read only when the port is opened.
 */
#include "modemsettingsgroup.h"

#include "db/backgroundconnection.h"
#include "db/connection.h"
#include "sending.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalawa {

namespace {

QComboBox *choice(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    // Editable so a device path or any stored value can stand in the box even when the list lacks
    // it.
    box->setEditable(true);
    return box;
}

QPushButton *button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

void setChoices(QComboBox *box, const QStringList &items, const QString &chosen)
{
    box->clear();
    box->addItems(items);
    // A chosen text missing from items gives index -1, leaving no item selected.
    box->setCurrentIndex(int(items.indexOf(chosen)));
}

} // namespace

ModemSettingsGroup::ModemSettingsGroup(Connection &db, const QString &workstationId, QWidget *parent)
    : QGroupBox(QStringLiteral("Modem SMS (Setting di Komputer yang ditancap Modem)"), parent)
    , m_db(db)
    , m_workstationId(workstationId)
    , m_port(choice(QStringLiteral("cport2")))
    , m_baud(choice(QStringLiteral("cbaud2")))
    , m_handshake(choice(QStringLiteral("chands2")))
    , m_type(choice(QStringLiteral("ctipe")))
    , m_dial(new QLineEdit(QStringLiteral("edial")))
    , m_sms(new QLineEdit)
    , m_saving(std::make_unique<BackgroundConnection>(db))
{
    setObjectName(QStringLiteral("modemSettingsGroup"));
    // WAVECOM stays the modem type until load puts the stored one in its place.
    m_type->setEditText(QStringLiteral("WAVECOM"));
    m_dial->setObjectName(QStringLiteral("edial"));
    // Wide enough for a device path such as "/home/kasir/kalawa/var/modem", not just "COM1".
    m_port->setMinimumContentsLength(40);
    m_port->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The others hold their longest value whole ("115200", "CDMAWAVECOM") however narrow the tab.
    for (const auto &[box, length] : {std::pair{m_baud, 6}, std::pair{m_handshake, 2}, std::pair{m_type, 11}}) {
        box->setMinimumContentsLength(length);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    m_sms->setObjectName(QStringLiteral("esms"));

    auto *fields = new QGridLayout;
    const QStringList labels{
        QStringLiteral("Com"), QStringLiteral("Baudrate"), QStringLiteral("Handshake"), QStringLiteral("TipeModem")};
    const QList<QComboBox *> boxes{m_port, m_baud, m_handshake, m_type};
    for (int i = 0; i < labels.size(); ++i) {
        fields->addWidget(new QLabel(labels[i]), 0, i);
        fields->addWidget(boxes[i], 1, i);
    }

    // The button is read back through m_save while saving, and run and disable are kept for
    // setWorkerButtons.
    auto *save = m_save = button(QStringLiteral("JvXPButton5"), QStringLiteral("Simpan Konfigurasi Modem"));
    auto *run = m_run = button(QStringLiteral("JvXPButton6"), QStringLiteral("RUN MODEM"));
    auto *disable = m_disable = button(QStringLiteral("JvXPButton9"), QStringLiteral("DISABLE MODEM"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(run);
    buttons->addWidget(disable);
    buttons->addStretch();

    auto *dial = button(QStringLiteral("bdial"), QStringLiteral("Proses Dial"));
    auto *sms = button(QStringLiteral("bsmsproses"), QStringLiteral("Proses SMS"));
    auto *requests = new QGridLayout;
    requests->addWidget(new QLabel(QStringLiteral("Dial")), 0, 0);
    requests->addWidget(m_dial, 0, 1);
    requests->addWidget(dial, 0, 2);
    requests->addWidget(new QLabel(QStringLiteral("SMS Lain")), 1, 0);
    requests->addWidget(m_sms, 1, 1);
    requests->addWidget(sms, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addLayout(requests);

    connect(save, &QPushButton::clicked, this, &ModemSettingsGroup::saveConfig);
    // Run, disable and SMS clicks are forwarded unchanged as signals; dial goes through
    // dialIfValid first.
    connect(run, &QPushButton::clicked, this, &ModemSettingsGroup::runRequested);
    connect(disable, &QPushButton::clicked, this, &ModemSettingsGroup::disableRequested);
    connect(dial, &QPushButton::clicked, this, &ModemSettingsGroup::dialIfValid);
    connect(sms, &QPushButton::clicked, this, &ModemSettingsGroup::smsRequested);
    connect(m_port, &QComboBox::currentTextChanged, this, &ModemSettingsGroup::workerFieldsChanged);
    connect(m_type, &QComboBox::currentTextChanged, this, &ModemSettingsGroup::workerFieldsChanged);
    connect(m_sms, &QLineEdit::textChanged, this, &ModemSettingsGroup::workerFieldsChanged);
}

ModemSettingsGroup::~ModemSettingsGroup() = default;

void ModemSettingsGroup::fillChoices()
{
    // Defaults: 115200 baud, handshake "2" (hardware) and port 1; the port list offers 1 to 100.
    setChoices(m_baud, {QStringLiteral("9600"), QStringLiteral("115200")}, QStringLiteral("115200"));
    setChoices(m_handshake, {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}, QStringLiteral("2"));
    QStringList ports;
    for (int i = 1; i <= 100; ++i)
        ports += QString::number(i);
    setChoices(m_port, ports, QStringLiteral("1"));
}

void ModemSettingsGroup::load()
{
    m_dial->setText(loadDialCode(m_db));
    const ModemConfig stored = loadModemConfig(m_db);
    // setEditText keeps the stored text even when no item matches it, an empty one included when
    // setting has no row.
    m_port->setEditText(stored.comport);
    m_handshake->setEditText(stored.handshake);
    m_baud->setEditText(stored.baudrate);
    m_type->setEditText(stored.tipemodem);
}

ModemConfig ModemSettingsGroup::config() const
{
    return {m_port->currentText(), m_baud->currentText(), m_handshake->currentText(), m_type->currentText()};
}

PortSettings ModemSettingsGroup::portSettings() const
{
    return {m_port->currentText(), m_baud->currentText(), m_handshake->currentText()};
}

QString ModemSettingsGroup::modemType() const
{
    return m_type->currentText();
}

QString ModemSettingsGroup::dialText() const
{
    return m_dial->text();
}

QString ModemSettingsGroup::smsText() const
{
    return m_sms->text();
}

void ModemSettingsGroup::saveConfig()
{
    // One save at a time: the button waits for the server's answer.
    m_save->setEnabled(false);
    // config is copied into the job at the click, so edits made while the save runs do not change
    // what is stored; the job returns true only because run needs a result.
    m_saving->run<bool>(
        [config = config(), workstation = m_workstationId](Connection &connection) {
            saveModemConfig(connection, config, workstation);
            return true;
        },
        [this](const bool &) {
            // Both the success and the error handler re-enable the button, so a failed save can be
            // tried again.
            m_save->setEnabled(true);
            Messages::information(this, QStringLiteral("Konfigurasi Modem tersimpan"));
        },
        [this](const std::exception_ptr &error) {
            m_save->setEnabled(true);
            Messages::databaseError(this, error);
        });
}

void ModemSettingsGroup::dialIfValid()
{
    const QString code = m_dial->text();
    // An invalid code never reaches the controller; the message shows the rule from ussdCodeRule.
    if (!isUssdCode(code)) {
        Messages::error(this, ussdCodeRule());
        return;
    }
    emit dialRequested(code);
}

void ModemSettingsGroup::setWorkerButtons(bool runEnabled, bool disableEnabled)
{
    // The controller calls this with (false, true) when the worker starts, (false, false) while it
    // stops and (true, false) once it has ended or was not running.
    m_run->setEnabled(runEnabled);
    m_disable->setEnabled(disableEnabled);
}

} // namespace kalawa
