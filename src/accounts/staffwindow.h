#pragma once

#include "accounts/staff.h"
#include "widgets/entrywindow.h"
#include <QList>

class QCheckBox;
class QLineEdit;

namespace kalawa {

class Connection;

// "Tambah Staff": one staff account with its password and 36 rights. A new
// window adds accounts one after the other; in edit mode every change of the
// user id loads that account's rights, and a save rewrites it and closes.
class StaffWindow : public EntryWindow
{
    Q_OBJECT
public:
    StaffWindow(Connection &connection, QWidget *parent = nullptr);

    void setEditMode(bool edit) { m_editMode = edit; }
    bool editMode() const { return m_editMode; }
    void setUserId(const QString &userId);

private:
    void loadStoredRights();
    void save();
    void showSaved(StaffSave saved);

    Connection &m_connection;
    bool m_editMode = false;
    QLineEdit *m_name;
    QLineEdit *m_pass;
    QList<QCheckBox *> m_rights; // in rightTable() order
};

} // namespace kalawa
