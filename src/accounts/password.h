#pragma once

#include <QString>

namespace kalawa {

// Staff passwords are kept as salted PBKDF2-HMAC-SHA256 hashes in the form
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>"; the leading tag
// lets a later version change the scheme and still read the old form.
// The iteration count keeps one check around a fifth of a second.
constexpr int kPasswordIterations = 600000;
inline constexpr char kPasswordHashTag[] = "pbkdf2-sha256";

QString hashPassword(const QString &password, int iterations = kPasswordIterations);

// True when stored is in the hash form above (whatever its password).
bool isPasswordHash(const QString &stored);

// True when password matches a stored hash. A stored text that is not a
// well-formed hash never matches.
bool verifyPassword(const QString &password, const QString &stored);

} // namespace kalawa
