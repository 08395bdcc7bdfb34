#pragma once

#include <QStringList>

namespace kalawa {

class Connection;

// Every payment method in the order they were entered.
QStringList paymentMethodNames(Connection &connection);

// The entries of the payment-method filters of the order and deposit tabs:
// "SEMUA", then every payment method in the order they were entered.
QStringList paymentMethodFilterItems(Connection &connection);

// The entries of the canvaser filter of the sales tab: every canvaser id.
QStringList canvaserFilterItems(Connection &connection);

// Every outlet's MSISDN, for the order window's outlet list.
QStringList outletNumbers(Connection &connection);

} // namespace kalawa
