/*
 * Makes and checks Argon2id password hashes with libsodium. hashPassword and verifyPassword hold
 * the password in a PasswordBytes only as long as the library needs it, and unmatchableHash builds
 * text in the same form without running the hash.
 */
#include "platform/auth/password_hash.h"

#include "platform/error.h"

#include <sodium.h>

#include <array>
#include <cstring>

namespace ravelin::platform {

namespace {

// sodium_init returns 1 when it has already run, so calling this before each operation is cheap
// and only a negative result is a failure.
void initSodium()
{
    if (sodium_init() < 0)
        throw Error(QStringLiteral("The password library could not be started."));
}

// The password's UTF-8 bytes, wiped when the holder goes.
class PasswordBytes {
public:
    explicit PasswordBytes(const QString& password) : bytes_(password.toUtf8()) {}
    // Copying is deleted below, so the buffer is not shared; for a shared one data() would detach
    // and the wipe would hit a fresh copy.
    ~PasswordBytes() { sodium_memzero(bytes_.data(), size_t(bytes_.size())); }
    PasswordBytes(const PasswordBytes&) = delete;
    PasswordBytes& operator=(const PasswordBytes&) = delete;

    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

} // namespace

QByteArray hashPassword(const QString& password)
{
    initSodium();
    const PasswordBytes bytes(password);
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str(hash.data(), bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw Error(QStringLiteral("The password could not be protected: not enough memory."));
    // Copies up to the terminating zero, leaving out the unused rest of the array.
    return QByteArray(hash.data());
}

QByteArray unmatchableHash()
{
    initSodium();
    std::array<unsigned char, crypto_pwhash_SALTBYTES> salt{};
    std::array<unsigned char, 32> digest{};
    randombytes_buf(salt.data(), salt.size());
    randombytes_buf(digest.data(), digest.size());
    // 64 characters are enough: 16 bytes of salt become 22 and the 32-byte digest 43, plus the
    // zero.
    const auto base64 = [](const auto& bytes) {
        std::array<char, 64> text{};
        sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
        return QByteArray(text.data());
    };
    // The memory limit is in bytes but the text wants KiB: 67108864 / 1024 gives m=65536. Limits
    // must stay those of hashPassword, or the two checks would differ in cost.
    return QByteArray(crypto_pwhash_STRPREFIX) + "v=19$m=" + QByteArray::number(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)
        + ",t=" + QByteArray::number(crypto_pwhash_OPSLIMIT_INTERACTIVE) + ",p=1$" + base64(salt) + '$' + base64(digest);
}

bool verifyPassword(const QByteArray& hash, const QString& password)
{
    initSodium();
    std::array<char, crypto_pwhash_STRBYTES> stored{};
    // Leaves room for at least one zero after the copy, since the library reads the text as a
    // terminated string.
    if (hash.isEmpty() || size_t(hash.size()) >= stored.size())
        return false;
    std::memcpy(stored.data(), hash.constData(), size_t(hash.size()));
    const PasswordBytes bytes(password);
    return crypto_pwhash_str_verify(stored.data(), bytes.data(), bytes.size()) == 0;
}

} // namespace ravelin::platform
