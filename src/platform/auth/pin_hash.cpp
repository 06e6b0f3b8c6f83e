/*
 * Makes and checks PIN hashes in two stored forms, the salted PBKDF2 text and the older bare
 * digest. verify picks the form by prefix and, for the salted one, repeats the derivation with the
 * salt and count read from the text before comparing.
 */
#include "platform/auth/pin_hash.h"

#include "platform/background.h"
#include "platform/ids.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <sodium.h>

#include <array>

namespace ravelin::platform::PinHash {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

QByteArray derive(const QString& pin, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, iterations, kKeyBytes);
}

// Compares in constant time, so the time taken does not tell how much matched.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QString legacyDigest(const QString& pin) { return sha256Hex(pin.toUtf8()); }

QString make(const QString& pin)
{
    // Four 32-bit words supply the 16 bytes, so kSaltBytes has to stay a multiple of 4.
    std::array<quint32, kSaltBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return make(pin, QByteArray(reinterpret_cast<const char*>(words.data()), kSaltBytes), kIterations);
}

QString make(const QString& pin, const QByteArray& salt, int iterations)
{
    // Base64 contains no dollar sign, so splitting the result on it gives back exactly four parts.
    return kScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$'
        + QString::fromLatin1(derive(pin, salt, iterations).toBase64());
}

bool isLegacy(const QString& stored) { return !stored.startsWith(kScheme + u'$'); }

bool verify(const QString& pin, const QString& stored)
{
    // A text of another length, including an empty one, simply fails to match the 64 digits.
    if (isLegacy(stored))
        return sameBytes(legacyDigest(pin).toLatin1(), stored.toUtf8());
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // toInt clears ok for text that is no number or overflows. The limits apply before any
    // derivation, so a stored count cannot demand unbounded work.
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The derived key has 32 bytes, so a hash of another length could not match and is refused
    // before the slow step.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kKeyBytes)
        return false;
    return sameBytes(derive(pin, salt.decoded, iterations), hash.decoded);
}

QCoro::Task<QString> makeInBackground(QString pin)
{
    // The job owns copies of its arguments and so does not depend on the coroutine's frame.
    auto job = [pin] { return make(pin); };
    co_return co_await runInBackground(std::move(job));
}

QCoro::Task<bool> verifyInBackground(QString pin, QString stored)
{
    auto job = [pin, stored] { return verify(pin, stored); };
    co_return co_await runInBackground(std::move(job));
}

} // namespace ravelin::platform::PinHash
