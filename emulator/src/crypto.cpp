/*
 * Produces random values, digests, UUID texts and salted password hashes with OpenSSL.
 * hashPassword draws a fresh salt, derives a hash and packs both with the iteration count into one
 * text; verifyPassword takes that text apart and repeats the derivation. Tokens, salts and random
 * UUIDs all draw on randomBytes. A failing OpenSSL call throws std::runtime_error, so no partly
 * filled buffer is returned.
 */
#include "crypto.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace crypto {
namespace {

// Affects new hashes only, since verifyPassword uses the count stored in the text.
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
// Changing this makes stored hashes fail the size check in verifyPassword.
constexpr int kHashBytes = 32;

QByteArray pbkdf2(const QString &password, const QByteArray &salt, int iterations) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

} // namespace

QByteArray randomBytes(int count) {
    QByteArray out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return out;
}

QString randomHex(int byteCount) {
    return QString::fromLatin1(randomBytes(byteCount).toHex());
}

QString sha256Hex(const QByteArray &data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

QString uuidFromBytes(QByteArray bytes) {
    bytes.resize(16);
    // The high bits of bytes 6 and 8 carry the UUID version and variant: 0xff becomes 0x4f and
    // 0xbf.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' +
           hex.mid(20, 12);
}

QString randomUuid() {
    return uuidFromBytes(randomBytes(16));
}

QString hashPassword(const QString &password) {
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray hash = pbkdf2(password, salt, kIterations);
    return u"pbkdf2_sha256$%1$%2$%3"_s.arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString &password, const QString &encoded) {
    const QStringList parts = encoded.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2_sha256")
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray actual = pbkdf2(password, salt, iterations);
    // Sizes are compared first because CRYPTO_memcmp reads that many bytes from both. Its running
    // time does not depend on where they differ.
    return expected.size() == actual.size() &&
           CRYPTO_memcmp(expected.constData(), actual.constData(), size_t(actual.size())) == 0;
}

} // namespace crypto
