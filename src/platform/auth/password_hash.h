#pragma once

#include <QByteArray>
#include <QString>

namespace ravelin::platform {

// Argon2id password hashes in libsodium's self-describing text form, which carries
// the salt and the cost. Each call takes tens of milliseconds and 64 MiB: run it off
// the user-interface thread. The password's bytes are wiped after use.
QByteArray hashPassword(const QString& password);
// A hash in the form and at the cost hashPassword gives, of random bytes rather than
// of a password, so that no password is known to match it: checking one against it
// costs what checking against a real hash costs, while making it costs nothing.
QByteArray unmatchableHash();
// False also for a hash that is not in the expected form.
bool verifyPassword(const QByteArray& hash, const QString& password);

} // namespace ravelin::platform
