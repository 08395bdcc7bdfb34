#pragma once

#include "widgets/entrywindow.h"

class QComboBox;
class QLineEdit;

namespace kalawa {

class Connection;

// "Tambah Produk": adds products one after the other, or, in edit mode,
// loads the product of each code put into "Kode Produk" and updates it.
class Tfrtambahimei : public EntryWindow
{
    Q_OBJECT
public:
    Tfrtambahimei(Connection &connection, QWidget *parent = nullptr);

    void setEditMode(bool edit) { m_editMode = edit; }
    bool editMode() const { return m_editMode; }
    void setCode(const QString &code);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The category list from the stored products, and an empty price.
    void reloadCategories();
    void eidChange();
    void JvXPButton4Click();

    Connection &m_connection;
    bool m_editMode = false;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QComboBox *m_category;
    QLineEdit *m_price;
    QLineEdit *m_order;
};

} // namespace kalawa
