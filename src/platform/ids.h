#pragma once

#include <QByteArray>
#include <QString>

namespace ravelin::platform {

// A random version-4 UUID in its lower-case 36-character form.
QString uuidV4();
// A version-5 UUID in the RFC 4122 URL namespace over the key's UTF-8 bytes, so the
// same key always gives the same id.
QString uuidV5(const QString& key);
// SHA-256 of the bytes as 64 lower-case hex digits.
QString sha256Hex(const QByteArray& bytes);

} // namespace ravelin::platform
