#pragma once

#include "master/products.h"
#include "widgets/entrywindow.h"

class QComboBox;
class QLineEdit;

namespace kalawa {

class Connection;

// "Tambah Produk": adds products one after the other, or, in edit mode
// ("Ubah Produk"), loads the product of the code put into "Kode Produk",
// updates it and closes once it is saved.
class ProductWindow : public EntryWindow
{
    Q_OBJECT
public:
    ProductWindow(Connection &connection, QWidget *parent = nullptr);

    // Edit mode, with the product of this code loaded.
    void editProduct(const QString &code);
    bool editMode() const { return m_editMode; }

signals:
    // An edit was saved; the window closes after it.
    void edited();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // An empty price, and the category list from the stored products, read
    // in the background.
    void reloadCategories();
    void fillFromCode();
    void save();
    void showSaved(const QString &code, ProductSave saved);

    Connection &m_connection;
    bool m_editMode = false;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QComboBox *m_category;
    QLineEdit *m_price;
    QLineEdit *m_order;
};

} // namespace kalawa
