/*
 * A form window that adds products one after another or edits one. The code is upper-cased, the
 * category is an editable combo filled from the stored categories, and price and order accept
 * digits with a comma. In edit mode, each change of the code loads that product into the other
 * fields in the background. Save runs saveProduct in the background, and showSaved reports the
 * outcome. On success an edit emits edited and closes, while an add clears the code for the next
 * product. Each show that the program asks for reloads the categories and clears the price.
 */
#include "productwindow.h"

#include "master/products.h"
#include "widgets/inputfilters.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace kalawa {

ProductWindow::ProductWindow(Connection &connection, QWidget *parent)
    : EntryWindow(parent)
    , m_connection(connection)
    , m_code(new QLineEdit)
    , m_name(new QLineEdit)
    , m_category(new QComboBox)
    , m_price(new QLineEdit)
    , m_order(new QLineEdit(QStringLiteral("0")))
{
    setObjectName(QStringLiteral("Tfrtambahimei"));
    setWindowTitle(QStringLiteral("Tambah Produk"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_code->setObjectName(QStringLiteral("eid"));
    forceUpperCase(m_code);
    m_name->setObjectName(QStringLiteral("enama"));
    m_category->setObjectName(QStringLiteral("ckategori"));
    // An editable combo with NoInsert keeps a typed category out of the list, but currentText
    // still returns it, so a new category can be typed and saved.
    m_category->setEditable(true);
    m_category->setInsertPolicy(QComboBox::NoInsert);
    m_price->setObjectName(QStringLiteral("eberatmin"));
    m_order->setObjectName(QStringLiteral("eurut"));
    allowDigits(m_price, QStringLiteral(","));
    allowDigits(m_order, QStringLiteral(","));
    const QString table = QStringLiteral("produk");
    limitToColumn(m_code, m_connection, table, QStringLiteral("kodeproduk"));
    limitToColumn(m_name, m_connection, table, QStringLiteral("namaproduk"));
    // The combo is not a QLineEdit, so the column limit goes on its inner line edit.
    limitToColumn(m_category->lineEdit(), m_connection, table, QStringLiteral("kategori"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Kode Produk"), m_code);
    form->addRow(QStringLiteral("Nama Produk"), m_name);
    form->addRow(QStringLiteral("Kategori"), m_category);
    form->addRow(QStringLiteral("Harga Jual"), m_price);
    form->addRow(QStringLiteral("no.urut"), m_order);
    auto *save = button(QStringLiteral("JvXPButton4"), QStringLiteral("Simpan"));
    save->setDefault(true);
    auto *done = button(QStringLiteral("speedbutton4"), QStringLiteral("Tutup"));
    setForm(form, {save, done});

    // textChanged fires on every keystroke, so in edit mode each change of the code starts its own
    // lookup.
    connect(m_code, &QLineEdit::textChanged, this, &ProductWindow::fillFromCode);
    // Saving is deferred through runAfterLookups, because the fields it reads are the ones that
    // the category and product lookups fill.
    connect(save, &QPushButton::clicked, this, [this] { runAfterLookups([this] { this->save(); }); });
    connect(done, &QPushButton::clicked, this, &QWidget::close);
}

void ProductWindow::editProduct(const QString &code)
{
    // The mode is set before the code so the textChanged that setText raises already finds edit
    // mode in fillFromCode.
    m_editMode = true;
    setWindowTitle(QStringLiteral("Ubah Produk"));
    m_code->setText(code);
}

void ProductWindow::showEvent(QShowEvent *event)
{
    EntryWindow::showEvent(event);
    if (!event->spontaneous())
        reloadCategories();
}

void ProductWindow::reloadCategories()
{
    m_category->clear();
    // clear() empties the list, and setEditText empties the text typed in the combo.
    m_category->setEditText(QString());
    // Only the price is cleared here; code, name and order keep their text.
    m_price->clear();
    lookup<QStringList>(
        m_category, m_connection, [](Connection &connection) { return productCategories(connection); },
        [this](const QStringList &categories) { refill(m_category, categories); });
}

void ProductWindow::fillFromCode()
{
    // In add mode a typed code loads nothing.
    if (!m_editMode)
        return;
    // The code is captured as it stands at this keystroke.
    lookup<std::optional<ProductInput>>(
        m_code, m_connection, [code = m_code->text()](Connection &connection) { return findProduct(connection, code); },
        [this](const std::optional<ProductInput> &product) {
            // With no product for the code, the fields keep whatever they held before.
            if (!product)
                return;
            m_name->setText(product->name);
            m_category->setEditText(product->category);
            m_price->setText(product->price);
            m_order->setText(product->order);
        });
}

void ProductWindow::save()
{
    // currentText of the editable combo is the typed text, which may be a category not yet in the
    // list.
    const ProductInput product{
        m_code->text(), m_name->text(), m_category->currentText(), m_price->text(), m_order->text()};
    runInBackground<ProductSave>(
        m_connection,
        [product, edit = m_editMode](Connection &connection) { return saveProduct(connection, product, edit); },
        [this, code = product.code](const ProductSave &saved) { showSaved(code, saved); });
}

void ProductWindow::showSaved(const QString &code, ProductSave saved)
{
    switch (saved) {
    case ProductSave::InvalidPrice: Messages::information(this, QStringLiteral("Harga Jual wajib diisi angka")); return;
    case ProductSave::Duplicate: Messages::information(this, QStringLiteral("Produk sudah ada sebelumnya !")); return;
    case ProductSave::NotFound:
        Messages::information(
            this, QStringLiteral("Produk ") + code + QStringLiteral(" tidak ditemukan, tidak ada yang diubah"));
        return;
    // Only Saved falls through to the success path below.
    case ProductSave::Saved: break;
    }
    Messages::information(this, QStringLiteral("Data Tersimpan"));
    if (m_editMode) {
        // Saving again would write this form over the product once more.
        emit edited();
        close();
        return;
    }
    // In add mode the name and order stay. The categories are reloaded so a new one appears, which
    // also clears the price. The code is cleared and focused for the next product.
    markSaved();
    reloadCategories();
    m_code->clear();
    m_code->setFocus();
}

} // namespace kalawa
