#pragma once

#include "master/outlets.h"
#include "widgets/entrywindow.h"

class QLineEdit;
class QPlainTextEdit;

namespace kalawa {

class Connection;
struct Session;

// "Tambah RS Baru": registers outlets one after the other, each queued for
// its create-outlet command; in edit mode ("Ubah Data RS") it loads the
// outlet of the MSISDN put into "MSISDN RS", queues its address again and
// closes once it is saved.
class OutletWindow : public EntryWindow
{
    Q_OBJECT
public:
    OutletWindow(Connection &connection, const Session &session, QWidget *parent = nullptr);

    // Edit mode, with the outlet of this MSISDN loaded.
    void editOutlet(const QString &msisdn);

signals:
    // An edit was saved; the window closes after it.
    void edited();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Empties every field but the MSISDN; the SD name gets its default.
    void resetForm();
    void clearForm();
    void fillFromMsisdn();
    void save();
    void showSaved(const MasterSave &result, const OutletInput &outlet);

    Connection &m_connection;
    const Session &m_session;
    bool m_editMode = false;
    QLineEdit *m_msisdn;
    QLineEdit *m_name;
    QLineEdit *m_sdName;
    QLineEdit *m_remark;
    QPlainTextEdit *m_address;
    QLineEdit *m_district;
    QLineEdit *m_regency;
    QLineEdit *m_phone;
};

} // namespace kalawa
