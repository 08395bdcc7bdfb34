#pragma once

class QWidget;

namespace kalawa {

class Connection;

// Refill the filter lists of the order and deposit tabs found under root (by
// name, so a tab only has to exist): the payment-method filters ccarajual,
// ccaracanvaser and ccaradepagen start with "SEMUA", which is selected; the
// canvaser filter ccanvasjual has no entry selected. Throw DbError.
void refillPaymentMethodFilters(QWidget *root, Connection &connection);
void refillCanvaserFilter(QWidget *root, Connection &connection);

} // namespace kalawa
