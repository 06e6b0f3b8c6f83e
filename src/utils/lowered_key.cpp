/*
 * Builds and compares keys that ignore letter case. The constructor computes the hash from the
 * lowered characters, and equality uses that hash to reject most unequal keys before it looks at
 * any text.
 */
#include "utils/lowered_key.h"

#include "utils/ascii_lowered.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace ravelin {

namespace {

bool loweredKeyAllAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// FNV-1a over the lowered characters.
constexpr std::size_t kLoweredHashStart = 0xcbf29ce484222325ULL;
std::size_t loweredHashStep(std::size_t hash, char16_t c) { return (hash ^ c) * 0x100000001b3ULL; }

// Mixes the upper half into the lower one, so that all 64 bits affect the stored 32.
quint32 loweredHashFolded(std::size_t hash) { return quint32(hash ^ (hash >> 32)); }

} // namespace

LoweredKey::LoweredKey(QStringView text)
    : text_(text.utf16()), size_(int(text.size())), ascii_(loweredKeyAllAscii(text))
{
    std::size_t hash = kLoweredHashStart;
    if (ascii_) {
        for (int i = 0; i < size_; ++i) {
            const char16_t c = asciiLowerOf(text_[i]);
            if (i < kHeadSize)
                head_[i] = char(c);
            hash = loweredHashStep(hash, c);
        }
    } else {
        // Feeds the same step with the lowered characters, so text that lowers to ASCII hashes
        // like its ASCII form.
        for (const QChar c : text.toString().toLower())
            hash = loweredHashStep(hash, c.unicode());
    }
    hash_ = loweredHashFolded(hash);
}

bool LoweredKey::operator==(const LoweredKey& other) const
{
    if (hash_ != other.hash_)
        return false;
    // Lowering can change the length of such text, so sizes are compared only between two ASCII
    // keys.
    if (!ascii_ || !other.ascii_)
        return text().toString().toLower() == other.text().toString().toLower();
    if (size_ != other.size_)
        return false;
    if (std::memcmp(head_, other.head_, std::size_t(std::min(size_, kHeadSize))) != 0)
        return false;
    // The heads covered the first 15 characters; a key of 20 has 5 left to compare.
    for (int i = kHeadSize; i < size_; ++i) {
        if (asciiLowerOf(text_[i]) != asciiLowerOf(other.text_[i]))
            return false;
    }
    return true;
}

} // namespace ravelin
