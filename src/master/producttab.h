#pragma once

#include "widgets/listtab.h"

namespace kalawa {

// The "Produk MKIOS" tab: the product list and the product window.
class ProductTab : public ListTab
{
    Q_OBJECT
public:
    explicit ProductTab(Connection &connection, QWidget *parent = nullptr);

private:
    void openNewProduct();
    bool editCurrentProduct();
    bool deleteCurrentProduct();
};

} // namespace kalawa
