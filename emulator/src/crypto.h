#pragma once

#include <QByteArray>
#include <QString>

// Secrets of the emulator: random tokens, password hashes and identifiers.
// Passwords are stored as "pbkdf2_sha256$<iterations>$<salt>$<hash>" (salt and hash in base64).
namespace crypto {

QByteArray randomBytes(int count);
QString randomHex(int byteCount);
QString sha256Hex(const QByteArray &data);

// A version 4 UUID text from 16 bytes (random or drawn from a seeded generator).
QString uuidFromBytes(QByteArray bytes);
QString randomUuid();

QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &encoded);

} // namespace crypto
