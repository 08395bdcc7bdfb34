#pragma once

#include "master/partners.h"
#include "orders/deposits.h"
#include "widgets/entrywindow.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;

namespace kalawa {

class Connection;
struct DepositFlow;
struct Session;

// "Transfer Deposit ke Canvaser" (Tfrtambahtransferdep) and "Transfer
// Deposit ke Agen Pulsa" (Tfrtambahdepagen): one transfer, saved and its
// receipt printed; in print-only mode a stored transfer shown for its receipt.
class DepositWindow : public EntryWindow
{
    Q_OBJECT
public:
    DepositWindow(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent = nullptr);

    // Set by the deposit tab before it puts a stored nota into the nota field.
    void setPrintOnly(bool on) { m_printOnly = on; }
    void setNota(const QString &nota);

signals:
    // A transfer was stored (the deposit tab searches again).
    void transferSaved();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct TransferForm;

    // Empties what the last transfer left and reads the clock and the lists
    // in the background; a save waits for them.
    void loadForm();
    void showForm(const TransferForm &form);
    void refreshOnActivation();
    void showPartnerName();
    void showAmountInWords();
    void loadTransferOfNota();
    void showTransfer(const DepositTransfer &transfer);
    void saveTransfer();
    // What follows a save: the message, the receipt, the form ready for the next transfer.
    void showSaved(const DepositSave &saved);
    void printReceipt(const QString &nota);

    const DepositFlow &m_flow;
    Connection &m_connection;
    const Session &m_session;
    bool m_printOnly = false;

    QDateEdit *m_date;
    QLineEdit *m_time;
    QLineEdit *m_nota;
    QComboBox *m_id;
    QLabel *m_name;
    QLineEdit *m_amount;
    QLabel *m_grouped;
    QLabel *m_words;
    QComboBox *m_paymentMethod;
    QLineEdit *m_note;
    QPushButton *m_save;
    QPushButton *m_close;
};

} // namespace kalawa
