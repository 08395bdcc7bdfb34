/*
 * Tests the product storage functions directly against a test database: adding, editing and
 * deleting through saveProduct, findProduct and deleteProduct; the checks on price and order text;
 * and searching with a limit. Prices are given as text with a comma as the decimal mark. Each test
 * reads the table back with SQL, or with CHECKSUM TABLE, to prove whether anything changed.
 */
#include "db/dberror.h"
#include "master/products.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace kalawa;
using namespace kalawa::test;

namespace {

QVariantList productRow(Connection &c, const QString &code)
{
    // Returns an empty list when no row has the code, because value(0) on an empty result gives a
    // default value.
    return c.select("SELECT * FROM produk WHERE kodeproduk=\"" + code + "\"").rows().value(0);
}

QString produkChecksum(Connection &c)
{
    // CHECKSUM TABLE returns the table name and the checksum; column 1 is the checksum, so equal
    // values before and after show an unchanged table.
    return c.select("CHECKSUM TABLE produk").value(0, 1).toString();
}

} // namespace

class TestProducts : public QObject
{
    Q_OBJECT
private slots:
    void addEditDelete()
    {
        TestDatabase db;
        Connection &c = db.connection();
        QCOMPARE(saveProduct(c, {"S5", "Simpati \"5\"", "SIMPATI", "12,5", "3"}, false), ProductSave::Saved);
        // The price "12,5" is stored as the number 12.5, and the quotes in the name are stored as
        // typed.
        QCOMPARE(productRow(c, "S5"), (QVariantList{"S5", "Simpati \"5\"", "SIMPATI", 12.5, 3}));
        // findProduct gives the price back with a comma, the form the edit field shows.
        QCOMPARE(findProduct(c, "S5")->price, QString("12,5"));

        // A code that is stored already is refused in add mode.
        const QString before = produkChecksum(c);
        QCOMPARE(saveProduct(c, {"S5", "Lain", "X", "1", "0"}, false), ProductSave::Duplicate);
        QCOMPARE(produkChecksum(c), before);

        // Edit mode updates the product with that code; an unknown code changes nothing and says so.
        QCOMPARE(saveProduct(c, {"S5", "Simpati 5", "SIMPATI\\", "15000", "1"}, true), ProductSave::Saved);
        // The backslash in the category is stored literally.
        QCOMPARE(productRow(c, "S5"), (QVariantList{"S5", "Simpati 5", "SIMPATI\\", 15000.0, 1}));
        const QString edited = produkChecksum(c);
        QCOMPARE(saveProduct(c, {"S6", "Tidak ada", "X", "1", "0"}, true), ProductSave::NotFound);
        // Saving the same values again is still a save.
        QCOMPARE(saveProduct(c, {"S5", "Simpati 5", "SIMPATI\\", "15000", "1"}, true), ProductSave::Saved);
        // Repeating the same values gives Saved, not NotFound, and leaves the checksum as it was
        // after the edit.
        QCOMPARE(produkChecksum(c), edited);
        QCOMPARE(findProduct(c, "S6"), std::nullopt);

        deleteProduct(c, "S5");
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk").firstText(), QString("0"));
    }

    void priceAndOrderMustBeNumbers_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("order");
        // The numbering of the ProductSave values starts at 0, so -1 cannot be confused with any
        // of them.
        QTest::addColumn<int>("expected"); // -1: error naming no.urut
        QTest::newRow("empty price") << ""
                                     << "0" << int(ProductSave::InvalidPrice);
        QTest::newRow("two commas") << "1,2,3"
                                    << "0" << int(ProductSave::InvalidPrice);
        QTest::newRow("letters") << "abc"
                                 << "0" << int(ProductSave::InvalidPrice);
        QTest::newRow("empty order") << "5"
                                     << "" << -1;
        QTest::newRow("order with comma") << "5"
                                          << "1,5" << -1;
    }
    void priceAndOrderMustBeNumbers()
    {
        QFETCH(QString, price);
        QFETCH(QString, order);
        QFETCH(int, expected);
        TestDatabase db;
        Connection &c = db.connection();
        // Each row is checked in both add mode and edit mode; neither mode may store anything.
        for (const bool edit : {false, true}) {
            if (expected < 0) {
                try {
                    saveProduct(c, {"S5", "n", "k", price, order}, edit);
                    QFAIL("saved");
                } catch (const DbError &error) {
                    // An empty order text or a fractional one is thrown as a DbError that quotes
                    // the order text, not returned as a ProductSave value.
                    QCOMPARE(error.text(), "no.urut harus bilangan bulat: \"" + order + "\"");
                }
            } else {
                QCOMPARE(int(saveProduct(c, {"S5", "n", "k", price, order}, edit)), expected);
            }
        }
        QCOMPARE(c.select("SELECT COUNT(*) FROM produk").firstText(), QString("0"));
    }

    void searchAndCategories()
    {
        TestDatabase db(true, true);
        Connection &c = db.connection();
        // The second argument is the row limit as text: five seeded products are all found with
        // "500", while "2" cuts the result to two.
        QCOMPARE(searchProducts(c, "", "500").rowCount(), 5);
        QCOMPARE(searchProducts(c, "", "2").rowCount(), 2);
        // Name or code.
        QCOMPARE(searchProducts(c, "s2", "500").rowCount(), 2);
        QCOMPARE(searchProducts(c, "s20", "500").value(0, "kodeproduk"), QVariant("S20"));
        QCOMPARE(searchProducts(c, "as 2", "500").value(0, "kodeproduk"), QVariant("AS25"));
        // A quote in the search key finds nothing and raises no error.
        QCOMPARE(searchProducts(c, "\"", "500").rowCount(), 0);
        // A limit that is not a number is thrown as a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, searchProducts(c, "", "lima"));
        QCOMPARE(searchProducts(c, "", "500").columns(),
            (QStringList{"kodeproduk", "namaproduk", "kategori", "harga", "urut"}));
        // Each category appears only once, in this order.
        QCOMPARE(productCategories(c), (QStringList{"AS", "SIMPATI"}));
    }
};

QTEST_GUILESS_MAIN(TestProducts)
#include "tst_products.moc"
