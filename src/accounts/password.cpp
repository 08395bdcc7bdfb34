/*
 * Hashes and checks staff passwords with OpenSSL's PBKDF2-HMAC-SHA256 and stores the tag,
 * iteration count, salt and hash as one '$'-separated text. hashPassword draws a fresh salt and
 * calls derive. verifyPassword reads the salt and count back through parse and derives again, so a
 * hash made with another count still verifies.
 */
#include "password.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace kalawa {

namespace {

const QString kTag = QString::fromLatin1(kPasswordHashTag);
constexpr int kSaltBytes = 16;
// Length of the derived key. parse rejects stored hashes of any other length, so verifyPassword
// can compare exactly this many bytes.
constexpr int kHashBytes = 32;
// A stored count above this is treated as damaged rather than run for minutes.
constexpr int kMaxIterations = 100000000;

// Runs PBKDF2 over the UTF-8 bytes of the password. When OpenSSL reports failure it throws
// std::runtime_error rather than returning a partial key.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray plain = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(plain.constData(), int(plain.size()),
            reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations, EVP_sha256(),
            int(out.size()), reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

struct ParsedHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, ParsedHash &parsed)
{
    // A well-formed text splits into exactly four parts: tag, count, salt and hash.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kTag)
        return false;
    bool ok = false;
    parsed.iterations = parts.at(1).toInt(&ok);
    if (!ok || parsed.iterations < 1 || parsed.iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    parsed.salt = salt.decoded;
    parsed.hash = hash.decoded;
    return true;
}

} // namespace

QString hashPassword(const QString &password, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    // Fills the 16-byte salt with 16 / 4 = 4 random 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / int(sizeof(quint32)));
    // With the default count the text reads as the tag, then 600000, then 24 base64 characters of
    // salt and 44 of hash.
    return kTag + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(derive(password, salt, iterations).toBase64());
}

bool isPasswordHash(const QString &stored)
{
    ParsedHash parsed;
    return parse(stored, parsed);
}

bool verifyPassword(const QString &password, const QString &stored)
{
    ParsedHash parsed;
    if (!parse(stored, parsed))
        return false;
    const QByteArray computed = derive(password, parsed.salt, parsed.iterations);
    // The comparison takes the same time however many leading bytes match.
    return CRYPTO_memcmp(computed.constData(), parsed.hash.constData(), kHashBytes) == 0;
}

} // namespace kalawa
