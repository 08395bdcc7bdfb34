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

// The most numbers the order window's outlet box offers at a time.
constexpr int kOutletMatches = 50;

// Outlet MSISDNs that start with what was typed, then those that end with it,
// each in order, at most kOutletMatches; typed % and _ are plain characters.
// Both are answered by an index (the reversed number for the ends), so the
// time does not grow with the number of outlets.
QStringList matchingOutletNumbers(Connection &connection, const QString &typed);

} // namespace kalawa
