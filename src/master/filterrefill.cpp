/*
 * Fills every combo box under root that has a given object name, clearing it first and then
 * choosing the given entry.
 */
#include "filterrefill.h"

#include "master/filterlists.h"

#include <QComboBox>

namespace kalawa {

namespace {

void refill(QWidget *root, const QString &name, const QStringList &items, int selected)
{
    // findChildren searches the whole tree, so a name that is not found leaves nothing changed.
    for (QComboBox *list : root->findChildren<QComboBox *>(name)) {
        list->clear();
        list->addItems(items);
        list->setCurrentIndex(selected);
    }
}

} // namespace

void refillPaymentMethodFilters(QWidget *root, Connection &connection)
{
    const QStringList items = paymentMethodFilterItems(connection);
    for (const char *name : {"ccarajual", "ccaracanvaser", "ccaradepagen"})
        refill(root, QLatin1String(name), items, 0);
}

void refillCanvaserFilter(QWidget *root, Connection &connection)
{
    // Index -1 leaves the canvaser filter with no entry selected.
    refill(root, QStringLiteral("ccanvasjual"), canvaserFilterItems(connection), -1);
}

} // namespace kalawa
