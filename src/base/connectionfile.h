#pragma once

#include "db/connection.h"

#include <QString>

namespace kalawa {

// The offset added to the first byte of a scrambled password. Kept as it is:
// every init.ini and stored password written so far depends on it.
constexpr unsigned char kScrambleOffset = 0x4B;

// Reversible byte scramble of init.ini passwords: the first byte gets the
// offset, every further byte the previous plain byte added, modulo 256.
// The password is taken as UTF-8 bytes; the scrambled text holds one
// character per byte (Latin-1), as the 8-bit init.ini does.
QString scramblePassword(const QString &password);
QString unscramblePassword(const QString &scrambled);

// Fills settings from the text of init.ini: keys without case, key and
// value trimmed, text after a second "=" dropped, a line without a value
// ignored, the last of a repeated key kept. Returns false when the text
// held nothing at all.
bool readConnectionFile(const QString &text, ConnectionSettings &settings);

// The five lines of init.ini, each ended by CR LF (the password scrambled).
QString connectionFileText(const ConnectionSettings &settings);

// Writes init.ini (owner-only permissions); false when it could not be written.
bool writeConnectionFile(const QString &fileName, const ConnectionSettings &settings);

} // namespace kalawa
