#pragma once

#include <QString>

namespace kalawa {

// The text as one printable line for the gateway's output, the status bar
// and the trace files: a backslash becomes \\, CR, LF and tab become \r, \n
// and \t, any other control or line-separating character \xNN (or \uNNNN
// above 0xFF). A reply or an address cannot start a line of its own that way.
QString oneLine(const QString &text);

} // namespace kalawa
