#pragma once

#include "widgets/listtab.h"

namespace kalawa {

class Connection;

// The "Produk MKIOS" tab: the product list and the product window.
class ProductTab : public ListTab
{
    Q_OBJECT
public:
    explicit ProductTab(Connection &connection, QWidget *parent = nullptr);

    void search();

private:
    void BitBtn2Click();
    void BitBtn21Click();
    void bhapusprodukClick();

    Connection &m_connection;
};

} // namespace kalawa
