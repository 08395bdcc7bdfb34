#include "producttab.h"

#include "master/products.h"
#include "master/productwindow.h"
#include "widgets/messages.h"

namespace kalawa {

namespace {

ListTabDescription productList()
{
    ListTabDescription list;
    list.searchCaption = QStringLiteral("Cari Produk");
    list.searchField = QStringLiteral("ecari");
    list.searchButton = QStringLiteral("BitBtn1");
    list.limitField = QStringLiteral("elimitin");
    list.totalLabel = QStringLiteral("ltotalin");
    list.grid = QStringLiteral("DBGridIn");
    list.search = [](Connection &connection, const ListQuery &query) {
        return searchProducts(connection, query.key, query.limit);
    };
    return list;
}

} // namespace

ProductTab::ProductTab(Connection &connection, QWidget *parent)
    : ListTab(connection, productList(), parent)
{
    addAction(QStringLiteral("BitBtn2"), QStringLiteral("Tambah"), [this] { BitBtn2Click(); });
    addRowAction(QStringLiteral("BitBtn21"), QStringLiteral("Ubah"), [this] { return BitBtn21Click(); });
    addRowAction(QStringLiteral("bhapusproduk"), QStringLiteral("Hapus"), [this] { return bhapusprodukClick(); });
}

void ProductTab::BitBtn2Click()
{
    (new Tfrtambahimei(connection(), window()))->show();
}

bool ProductTab::BitBtn21Click()
{
    auto *product = new Tfrtambahimei(connection(), window());
    connect(product, &Tfrtambahimei::edited, this, &ListTab::search);
    product->show();
    product->editProduct(currentValue(QStringLiteral("kodeproduk")).toString());
    return false;
}

bool ProductTab::bhapusprodukClick()
{
    const QString code = currentValue(QStringLiteral("kodeproduk")).toString();
    deleteProduct(connection(), code);
    Messages::information(this, QStringLiteral("Data Produk ") + code + QStringLiteral(" Terhapus"));
    return true;
}

} // namespace kalawa
