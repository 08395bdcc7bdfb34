#pragma once

#include <QString>
#include <QStringList>

namespace kalawa {

// The command with every field that equals one of the transaction PINs
// replaced by "****", for logs that must not keep a PIN.
QString maskPins(const QString &command, const QStringList &pins);

} // namespace kalawa
