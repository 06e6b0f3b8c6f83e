#include "utils/lowered_key.h"

#include "utils/ascii_lowered.h"

#include <QString>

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

} // namespace

LoweredKey::LoweredKey(QStringView text)
    : text_(text.utf16()), size_(int(text.size())), ascii_(loweredKeyAllAscii(text)), hash_(kLoweredHashStart)
{
    if (ascii_) {
        for (const QChar c : text)
            hash_ = loweredHashStep(hash_, asciiLowerOf(c.unicode()));
        return;
    }
    for (const QChar c : text.toString().toLower())
        hash_ = loweredHashStep(hash_, c.unicode());
}

bool LoweredKey::operator==(const LoweredKey& other) const
{
    if (hash_ != other.hash_)
        return false;
    if (!ascii_ || !other.ascii_)
        return text().toString().toLower() == other.text().toString().toLower();
    if (size_ != other.size_)
        return false;
    for (int i = 0; i < size_; ++i) {
        if (asciiLowerOf(text_[i]) != asciiLowerOf(other.text_[i]))
            return false;
    }
    return true;
}

} // namespace ravelin
