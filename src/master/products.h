#pragma once

#include "db/resultset.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kalawa {

class Connection;

// A product as the product window edits it: texts as typed.
struct ProductInput
{
    QString code;
    QString name;
    QString category;
    QString price; // comma as decimal mark
    QString order; // whole number
};

// The product list: name or code containing key, at most limit rows.
ResultSet searchProducts(Connection &connection, const QString &key, const QString &limit);

// The stored categories, each once, in order.
QStringList productCategories(Connection &connection);

// The product with this code, its price shown with a comma as decimal mark.
std::optional<ProductInput> findProduct(Connection &connection, const QString &code);

enum class ProductSave { Saved, InvalidPrice, Duplicate, NotFound };

// Add refuses a code that is stored already; Edit updates the product with
// the code, and is NotFound when no product has it. A price that is not a
// number writes nothing; a display order that is not a whole number, or a
// text that its column would cut or change, throws InputError naming the field.
ProductSave saveProduct(Connection &connection, const ProductInput &product, bool edit);

void deleteProduct(Connection &connection, const QString &code);

} // namespace kalawa
