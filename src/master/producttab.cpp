/*
 * The product tab, built on ListTab. productList names the search widgets and runs searchProducts
 * with the query's key and limit. The constructor adds Add, Edit and Delete actions. Edit opens a
 * ProductWindow in edit mode and searches again once an edit is saved. Delete runs deleteProduct
 * as row work and reports it.
 */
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
    addAction(QStringLiteral("BitBtn2"), QStringLiteral("Tambah"), [this] { openNewProduct(); });
    // Both row actions return false right away. The edit reports back through the window's edited
    // signal, and the delete through the row work's callback, which returns true.
    addRowAction(QStringLiteral("BitBtn21"), QStringLiteral("Ubah"), [this] { return editCurrentProduct(); });
    addRowAction(QStringLiteral("bhapusproduk"), QStringLiteral("Hapus"), [this] { return deleteCurrentProduct(); });
}

// No connection to edited here, so adding products does not refresh the list.
void ProductTab::openNewProduct()
{
    (new ProductWindow(connection(), window()))->show();
}

bool ProductTab::editCurrentProduct()
{
    auto *product = new ProductWindow(connection(), window());
    connect(product, &ProductWindow::edited, this, &ListTab::search);
    // show() comes first. Its showEvent clears the price and category before editProduct sets the
    // code that starts loading them.
    product->show();
    product->editProduct(currentValue(QStringLiteral("kodeproduk")).toString());
    return false;
}

bool ProductTab::deleteCurrentProduct()
{
    const QString code = currentValue(QStringLiteral("kodeproduk")).toString();
    // The code is captured by value so the callback can name it after the row is gone.
    runRowWork([code](Connection &connection) { deleteProduct(connection, code); },
        [this, code] {
            Messages::information(this, QStringLiteral("Data Produk ") + code + QStringLiteral(" Terhapus"));
            return true;
        });
    return false;
}

} // namespace kalawa
