#pragma once

#include <QString>
#include <QStringList>

namespace kalawa {

// The command with every field that equals one of the transaction PINs
// replaced by "****", for logs that must not keep a PIN.
QString maskPins(const QString &command, const QStringList &pins);

// The text as one printable line for the gateway's output, the status bar
// and the trace files: a backslash becomes \\, CR, LF and tab become \r, \n
// and \t, any other control or line-separating character \xNN (or \uNNNN
// above 0xFF). A reply or an address cannot start a line of its own that way.
QString oneLine(const QString &text);

} // namespace kalawa
