#pragma once

#include "master/partners.h"
#include "widgets/entrywindow.h"
#include "widgets/listtab.h"

class QLineEdit;

namespace kalawa {

class Connection;
struct Session;

// Where the canvaser and agent screens differ: the list tab and its buttons,
// and the entry window's name and texts.
struct PartnerScreens
{
    ListTabDescription list;
    QString add;
    QString import;
    QString edit;
    QString remove;
    QString idColumn; // the list's column that the edit and delete buttons act on
    QString deleteQuestion; // followed by the id and " ?"
    QString window; // objectName of the entry window
    QString caption;
    QString editCaption;
    QString idLabel;
    QString missingId;
    QString missingName;
    QString duplicate; // followed by the stored name
    QString party; // "Canvaser", "Agen": "<party> <id> tidak ditemukan, tidak ada yang diubah"
};
const PartnerScreens &partnerScreens(PartnerKind kind);

// "Tambah Canvaser" (Tfrtambahcanvas) and "Tambah Agen Pulsa"
// (Tfrtambahagen): one window for both lists. It adds rows one after the
// other; in edit mode it loads the row of the id put into the id box and
// closes once it is saved.
class PartnerWindow : public EntryWindow
{
    Q_OBJECT
public:
    PartnerWindow(PartnerKind kind, Connection &connection, const Session &session, QWidget *parent = nullptr);

    // Edit mode, with the row of this id loaded.
    void editPartner(const QString &id);

signals:
    // An edit was saved; the window closes after it.
    void edited();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillFromId();
    void save();
    void showSaved(const MasterSave &result, const PartnerInput &partner);

    PartnerKind m_kind;
    Connection &m_connection;
    const Session &m_session;
    bool m_editMode = false;
    QLineEdit *m_id;
    QLineEdit *m_name;
    QLineEdit *m_phone;
};

} // namespace kalawa
