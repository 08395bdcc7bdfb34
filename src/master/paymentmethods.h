#pragma once

#include "db/resultset.h"

#include <QString>

namespace kalawa {

class Connection;

// Every payment method, in the order they were entered.
ResultSet paymentMethodList(Connection &connection);

struct PaymentMethodSave
{
    enum Result { Saved, Empty, Duplicate } result = Saved;
    QString storedName; // the name found when Duplicate
};

// Adds a method; needsSettlement stores "YA", otherwise "TIDAK". The name is
// expected trimmed. A name that its column would cut or change throws InputError.
PaymentMethodSave addPaymentMethod(Connection &connection, const QString &name, bool needsSettlement);

void deletePaymentMethod(Connection &connection, const QString &name);

} // namespace kalawa
