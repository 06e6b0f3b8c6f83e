#pragma once

#include <QByteArray>
#include <QString>

class QRandomGenerator;

namespace ravelin::platform {

// A random version-4 UUID in its lower-case 36-character form.
QString uuidV4();
// The same from the generator given, for ids made by the thousand that need be unique
// but not unguessable.
QString uuidV4(QRandomGenerator& random);
// A version-5 UUID in the RFC 4122 URL namespace over the key's UTF-8 bytes, so the
// same key always gives the same id.
QString uuidV5(const QString& key);
// SHA-256 of the bytes as 64 lower-case hex digits.
QString sha256Hex(const QByteArray& bytes);

} // namespace ravelin::platform
