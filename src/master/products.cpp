/*
 * Reads and writes the produk table: searching by name or code with a row limit, listing the
 * distinct categories, loading one product by code, saving and deleting. saveProduct checks
 * everything before it writes. The price must parse as a number, the display order must be a whole
 * number, and the code and texts must pass checkCommandValue and checkFields. After that, edit
 * mode updates the product and checks that it exists, and add mode refuses a stored code before
 * inserting.
 */
#include "products.h"

#include "base/helpers.h"
#include "db/columns.h"
#include "db/connection.h"
#include "db/sql.h"
#include "master/commandtext.h"

namespace kalawa {

ResultSet searchProducts(Connection &connection, const QString &key, const QString &limit)
{
    // One pattern serves both LIKE clauses, so a key matches either the name or the code.
    const QString pattern = sql::contains(key);
    return connection.select("SELECT  * FROM produk WHERE namaproduk like " + pattern + " or kodeproduk like " + pattern
            + " limit " + sql::limit(limit),
        Retry::Yes);
}

QStringList productCategories(Connection &connection)
{
    QStringList categories;
    const ResultSet rows = connection.select(
        QStringLiteral("SELECT kategori FROM produk GROUP BY kategori ORDER BY kategori"), Retry::Yes);
    for (const QVariantList &row : rows.rows())
        categories << row.at(0).toString();
    return categories;
}

std::optional<ProductInput> findProduct(Connection &connection, const QString &code)
{
    // findProduct is also called from saveProduct, to tell an unchanged row from a missing one.
    const ResultSet rows = connection.select("SELECT * FROM produk WHERE kodeproduk=" + sql::text(code));
    if (rows.isEmpty())
        return std::nullopt;
    // The price goes through displayText, so the form gets it back in the same comma-decimal style
    // the user types.
    return ProductInput{rows.value(0, "kodeproduk").toString(), rows.value(0, "namaproduk").toString(),
        rows.value(0, "kategori").toString(), displayText(rows.value(0, "harga")), rows.value(0, "urut").toString()};
}

ProductSave saveProduct(Connection &connection, const ProductInput &product, bool edit)
{
    bool numeric = false;
    const double price = parseNumber(product.price, &numeric);
    // An unparsable price returns before the checks that throw, so it is reported even when other
    // fields are bad too.
    if (!numeric)
        return ProductSave::InvalidPrice;
    const QString order = sql::wholeNumber(product.order, QStringLiteral("no.urut"));
    checkCommandValue(CommandValue::Id, product.code, QStringLiteral("Kode Produk"));
    checkFields(connection, QStringLiteral("produk"),
        {{QStringLiteral("kodeproduk"), product.code, QStringLiteral("Kode Produk")},
            {QStringLiteral("namaproduk"), product.name, QStringLiteral("Nama Produk")},
            {QStringLiteral("kategori"), product.category, QStringLiteral("Kategori")}});
    const QString code = sql::text(product.code);
    if (edit) {
        const int changed = connection.exec("UPDATE produk SET kategori=" + sql::text(product.category)
                + ",harga=" + sql::number(price) + ",namaproduk=" + sql::text(product.name) + ",urut=" + order
                + " WHERE kodeproduk=" + code,
            Retry::Yes);
        // No row changed: the same values again, or no product with the code.
        if (changed == 0 && !findProduct(connection, product.code))
            return ProductSave::NotFound;
        return ProductSave::Saved;
    }
    if (!connection.select("SELECT * FROM produk where kodeproduk=" + code, Retry::Yes).isEmpty())
        return ProductSave::Duplicate;
    // The values follow the table's column order: code, name, category, price, display order.
    connection.exec("INSERT INTO produk VALUES (" + code + "," + sql::text(product.name) + ","
        + sql::text(product.category) + "," + sql::number(price) + "," + order + ")");
    return ProductSave::Saved;
}

void deleteProduct(Connection &connection, const QString &code)
{
    // An unknown code changes no row, and nothing reports that.
    connection.exec("DELETE FROM produk WHERE kodeproduk=" + sql::text(code), Retry::Yes);
}

} // namespace kalawa
