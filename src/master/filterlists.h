#pragma once

#include <QString>
#include <QStringList>

namespace kalawa {

class Connection;
enum class PartnerKind;

// The entry of the payment-method filters that lets every method through.
inline const QString kAllPaymentMethods = QStringLiteral("SEMUA");

// Every payment method in the order they were entered.
QStringList paymentMethodNames(Connection &connection);

// The entries of the payment-method filters of the order and deposit tabs:
// "SEMUA", then every payment method in the order they were entered.
QStringList paymentMethodFilterItems(Connection &connection);

// Every canvaser or agent id in order: the canvaser filter of the sales tab,
// the id lists of the order and deposit windows.
QStringList partnerIds(Connection &connection, PartnerKind kind);

// Every outlet's MSISDN, for the order window's outlet list.
QStringList outletNumbers(Connection &connection);

} // namespace kalawa
