#include "producttab.h"

#include "widgets/listgrid.h"
#include "widgets/messages.h"
#include "db/dberror.h"
#include "master/products.h"
#include "master/productwindow.h"

#include <QPushButton>

namespace kalawa {

ProductTab::ProductTab(Connection &connection, QWidget *parent)
    : ListTab({QStringLiteral("Cari Produk"), QStringLiteral("ecari"), QStringLiteral("elimitin"),
                  QStringLiteral("ltotalin"), QStringLiteral("BitBtn1"), QStringLiteral("DBGridIn")},
        parent)
    , m_connection(connection)
{
    connect(this, &ListTab::searchRequested, this, &ProductTab::search);
    connect(addButton(QStringLiteral("BitBtn2"), QStringLiteral("Tambah")), &QPushButton::clicked, this,
        &ProductTab::BitBtn2Click);
    connect(addButton(QStringLiteral("BitBtn21"), QStringLiteral("Ubah")), &QPushButton::clicked, this,
        &ProductTab::BitBtn21Click);
    connect(addButton(QStringLiteral("bhapusproduk"), QStringLiteral("Hapus")), &QPushButton::clicked, this,
        &ProductTab::bhapusprodukClick);
}

void ProductTab::search()
{
    try {
        showResult(searchProducts(m_connection, searchKey(), limitText()));
    } catch (const DbError &error) {
        Messages::databaseError(this, error);
        return;
    }
    grid()->setColumnWidth(1, 400);
    grid()->setColumnWidth(2, 200);
}

void ProductTab::BitBtn2Click()
{
    (new Tfrtambahimei(m_connection, window()))->show();
}

void ProductTab::BitBtn21Click()
{
    if (isEmpty())
        return;
    auto *product = new Tfrtambahimei(m_connection, window());
    product->show();
    product->setEditMode(true);
    product->setCode(currentValue(QStringLiteral("kodeproduk")).toString());
}

void ProductTab::bhapusprodukClick()
{
    if (isEmpty())
        return;
    const QString code = currentValue(QStringLiteral("kodeproduk")).toString();
    try {
        deleteProduct(m_connection, code);
    } catch (const DbError &error) {
        Messages::databaseError(this, error);
        return;
    }
    Messages::information(this, QStringLiteral("Data Produk ") + code + QStringLiteral(" Terhapus"));
    search();
}

} // namespace kalawa
