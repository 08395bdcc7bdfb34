/*
 * Runs the window that takes one deposit transfer to a canvaser or an agent, or, in print-only
 * mode, shows a stored transfer so its receipt can be printed again. Each show empties the form
 * and reads the server time, the partner ids and the payment methods in the background, and each
 * activation reads the terminal state again. Typing an id looks up the partner's name, leaving the
 * amount field writes the amount grouped and in words, and in print-only mode each change of the
 * nota loads the stored transfer. Save waits for the pending lookups, copies the fields and stores
 * them in the background. showSaved then reports the result, offers the receipt and empties the
 * form for the next transfer.
 */
#include "depositwindow.h"

#include "accounts/access.h"
#include "base/helpers.h"
#include "base/session.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "master/filterlists.h"
#include "orders/deposits.h"
#include "orders/receiptdata.h"
#include "orders/receiptservice.h"
#include "orders/sales.h"
#include "output/terbilang.h"
#include "widgets/inputfilters.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kalawa {

namespace {

// The window's object name, its title and the caption of the id label, one set per partner kind.
struct WindowText
{
    QString name;
    QString caption;
    QString idCaption;
};

// Built once on first use; Canvaser gets the canvaser texts and every other kind gets the agent
// texts.
const WindowText &windowText(PartnerKind kind)
{
    static const WindowText canvasers{QStringLiteral("Tfrtambahtransferdep"),
        QStringLiteral("Transfer Deposit ke Canvaser"), QStringLiteral("ID Canvaser")};
    static const WindowText agents{QStringLiteral("Tfrtambahdepagen"), QStringLiteral("Transfer Deposit ke Agen Pulsa"),
        QStringLiteral("ID Agen")};
    return kind == PartnerKind::Canvaser ? canvasers : agents;
}

// NoInsert keeps Enter from adding a typed value to the list, so the list holds only what the
// server sent.
QComboBox *upperCaseBox(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    forceUpperCase(box->lineEdit());
    return box;
}

QLabel *label(const QString &name, const QString &text)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

// Leaving the amount field refreshes its labels; Qt has no exit signal.
class FocusOut : public QObject
{
public:
    // Parented to the watched field, so the filter is deleted together with it and needs no owner
    // of its own.
    FocusOut(QWidget *field, std::function<void()> action)
        : QObject(field)
        , m_action(std::move(action))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_action();
        // The base filter returns false, so the event still reaches the field and it loses focus
        // as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

// What the window reads to take a transfer: the clock and the lists to choose from.
struct DepositWindow::TransferForm
{
    QDateTime serverTime;
    QStringList ids;
    QStringList paymentMethods;
};

DepositWindow::DepositWindow(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent)
    : EntryWindow(parent)
    , m_flow(depositFlow(kind))
    , m_connection(connection)
    , m_session(session)
    , m_date(dateField(QStringLiteral("dtpickjual")))
    , m_time(field(QStringLiteral("ewaktujual")))
    , m_nota(field(QStringLiteral("enota")))
    , m_id(upperCaseBox(QStringLiteral("ccanvas")))
    , m_name(label(QStringLiteral("lnama"), QStringLiteral("-")))
    , m_amount(field(QStringLiteral("enominal")))
    , m_grouped(label(QStringLiteral("langka"), QStringLiteral("--")))
    , m_words(label(QStringLiteral("lbilang"), QStringLiteral("--")))
    , m_paymentMethod(upperCaseBox(QStringLiteral("ccarabayar")))
    , m_note(field(QStringLiteral("ecatatan")))
    , m_save(button(QStringLiteral("JvXPButton1"), QStringLiteral("Simpan Order && Cetak")))
    , m_close(button(QStringLiteral("speedbutton4"), QStringLiteral("Tutup")))
{
    const WindowText &text = windowText(kind);
    setObjectName(text.name);
    setWindowTitle(text.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    // A new transfer starts with the nota at kAutoNota; setNota replaces it for a reprint.
    m_nota->setText(kAutoNota);
    limitToColumn(m_nota, connection, m_flow.table, QStringLiteral("nota"));
    limitToColumn(m_note, connection, m_flow.table, QStringLiteral("catatan"));
    allowAmount(m_amount);
    m_words->setWordWrap(true);
    m_save->setDefault(true);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Tanggal")), 0, 0);
    form->addWidget(m_date, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Waktu")), 0, 2);
    form->addWidget(m_time, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Nota")), 1, 0);
    form->addWidget(m_nota, 1, 1);
    form->addWidget(new QLabel(text.idCaption), 2, 0);
    form->addWidget(m_id, 2, 1);
    form->addWidget(m_name, 2, 2, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Nominal")), 3, 0);
    form->addWidget(m_amount, 3, 1);
    form->addWidget(m_grouped, 3, 2, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("terbilang")), 4, 0);
    form->addWidget(m_words, 4, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Cara Bayar")), 5, 0);
    form->addWidget(m_paymentMethod, 5, 1);
    form->addWidget(new QLabel(QStringLiteral("Catatan")), 6, 0);
    form->addWidget(m_note, 6, 1, 1, 3);
    form->setColumnStretch(3, 1);
    setForm(form, {m_save, m_close});
    resize(560, 300);

    connect(m_id, &QComboBox::editTextChanged, this, &DepositWindow::showPartnerName);
    // Owned by m_amount, so nothing here has to delete it.
    new FocusOut(m_amount, [this] { showAmountInWords(); });
    connect(m_nota, &QLineEdit::textChanged, this, &DepositWindow::loadTransferOfNota);
    // runAfterLookups holds the save until the background reads are done, so the saved time and
    // lists are the ones the server sent.
    connect(
        m_save, &QPushButton::clicked, this, [this] { runAfterLookups([this] { run([this] { saveTransfer(); }); }); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

void DepositWindow::setNota(const QString &nota)
{
    // Setting the text emits textChanged, and loadTransferOfNota loads only when m_printOnly is
    // true, so setPrintOnly(true) must come first.
    m_nota->setText(nota);
}

void DepositWindow::showEvent(QShowEvent *event)
{
    EntryWindow::showEvent(event);
    // Every show, not only the first, empties the form and reads the lists again.
    loadForm();
}

void DepositWindow::changeEvent(QEvent *event)
{
    EntryWindow::changeEvent(event);
    // ActivationChange comes both on losing and on gaining focus; isActiveWindow keeps only the
    // gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshOnActivation();
}

void DepositWindow::refreshOnActivation()
{
    // Read in the background: switching windows while the server is away must not freeze this one.
    lookup<TerminalState>(
        this, m_connection,
        [user = m_session.user](Connection &connection) { return readTerminalState(connection, user); },
        [this](const TerminalState &state) {
            // In self-service the date, the time and the nota are locked for the user, and the
            // window is brought to the front.
            if (state.selfService) {
                for (QWidget *w : std::initializer_list<QWidget *>{m_date, m_time, m_nota})
                    w->setEnabled(false);
                raise();
            }
            // A reprint shows the stored date and time, not the server's.
            if (!m_printOnly)
                showTime(state.serverTime, m_date, m_time);
        });
}

void DepositWindow::loadForm()
{
    // What the last transfer left goes at once; the lists fill when the server answers.
    m_id->setEditText(QString());
    m_paymentMethod->setEditText(QString());
    m_amount->clear();
    m_note->clear();
    showAmountInWords();
    lookup<TransferForm>(
        m_id, m_connection,
        [kind = m_flow.partner](Connection &connection) {
            return TransferForm{
                serverDateTime(connection), partnerIds(connection, kind), paymentMethodNames(connection)};
        },
        [this](const TransferForm &form) { showForm(form); });
}

void DepositWindow::showForm(const TransferForm &form)
{
    // Activation sets it again; a window never activated still saves a valid
    // time. A reprint shows the stored date and time, not the server's.
    if (!m_printOnly)
        showTime(form.serverTime, m_date, m_time);
    // What was typed (or a reprinted transfer shown) meanwhile stays; else the first way to pay.
    refill(m_id, form.ids);
    refill(m_paymentMethod, form.paymentMethods);
    // When the payment field is still empty after the refill, the first method in the list is
    // chosen.
    if (m_paymentMethod->currentText().isEmpty())
        m_paymentMethod->setCurrentIndex(0);
}

void DepositWindow::showPartnerName()
{
    // Cleared first, so an earlier partner's name does not stay while the lookup runs or when the
    // id matches no partner.
    m_name->clear();
    lookup<std::optional<PartnerInput>>(
        m_name, m_connection,
        [kind = m_flow.partner, id = m_id->currentText().trimmed()](
            Connection &connection) { return findPartner(connection, kind, id); },
        [this](const std::optional<PartnerInput> &partner) {
            if (partner)
                m_name->setText(partner->name + " (" + partner->phone + " )");
        });
}

void DepositWindow::showAmountInWords()
{
    m_grouped->clear();
    m_words->clear();
    // The grouped text is always set from the raw field; the words appear only when the trimmed
    // text reads as a number, so with "12a" the words stay empty.
    m_grouped->setText(groupThousands(m_amount->text()));
    bool ok = false;
    const double amount = m_amount->text().trimmed().toDouble(&ok);
    if (ok)
        m_words->setText(terbilang(amount));
}

void DepositWindow::loadTransferOfNota()
{
    // A new transfer never loads by nota; only a reprint turns a typed nota into a stored
    // transfer.
    if (!m_printOnly)
        return;
    lookup<std::optional<DepositTransfer>>(
        m_nota, m_connection,
        [&flow = m_flow, nota = m_nota->text()](Connection &connection) { return loadDeposit(connection, flow, nota); },
        [this](const std::optional<DepositTransfer> &transfer) {
            if (transfer)
                showTransfer(*transfer);
        });
}

void DepositWindow::showTransfer(const DepositTransfer &transfer)
{
    m_date->setDate(transfer.date);
    m_time->setText(transfer.time);
    m_note->setText(transfer.note);
    m_amount->setText(transfer.amount);
    m_paymentMethod->setEditText(transfer.paymentMethod);
    // Setting the id emits editTextChanged and starts a name lookup; the explicit showPartnerName
    // below starts another.
    m_id->setEditText(transfer.id);
    for (QWidget *w : std::initializer_list<QWidget *>{m_id, m_amount, m_note, m_date, m_time, m_paymentMethod})
        w->setEnabled(false);
    showAmountInWords();
    showPartnerName();
    m_save->setText(QStringLiteral("CETAK"));
}

void DepositWindow::saveTransfer()
{
    // Trimmed in the box itself, so the stored id and the shown id match.
    m_id->setEditText(m_id->currentText().trimmed());
    // Read on the UI thread before the background work, which gets only this copy and never the
    // widgets.
    const DepositTransfer transfer{m_date->date(), m_time->text(), m_nota->text(), m_id->currentText(),
        m_amount->text(), m_note->text(), m_paymentMethod->currentText()};
    runInBackground<DepositSave>(
        m_connection,
        [transfer, &flow = m_flow, printOnly = m_printOnly, user = m_session.user](
            Connection &connection) { return saveDeposit(connection, flow, transfer, printOnly, user); },
        [this](const DepositSave &saved) { showSaved(saved); });
}

void DepositWindow::showSaved(const DepositSave &saved)
{
    // On refusal only the message shows; the form keeps what was typed, so the user can correct it
    // and save again.
    if (saved.result != DepositSave::Saved) {
        Messages::information(this, saved.message);
        return;
    }
    // A reprint stores nothing new, so it emits no transferSaved and shows no saved message.
    if (!m_printOnly) {
        emit transferSaved();
        Messages::information(this, "Data Nota " + saved.nota + " Tersimpan !");
    }
    if (Messages::question(this, QStringLiteral("Cetak Nota ?")))
        printReceipt(saved.nota);
    // The transfer is stored whatever its receipt does: the form is ready for
    // the next one at once, so that a receipt that cannot be read never leaves
    // it there to be stored a second time.
    markSaved();
    loadForm();
}

void DepositWindow::printReceipt(const QString &nota)
{
    // A failure to read it is told by runInBackground, like any other.
    runInBackground<Receipt>(
        m_connection,
        [&flow = m_flow, cashier = m_session.user, nota](
            Connection &connection) { return depositReceipt(connection, flow, cashier, nota); },
        [this](const Receipt &receipt) { ReceiptService(this).printDepositReceipt(receipt, m_flow); });
}

} // namespace kalawa
