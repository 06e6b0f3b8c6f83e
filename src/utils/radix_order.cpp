#include "utils/radix_order.h"

#include <utility>

namespace ravelin {

namespace {

constexpr int kDigitBits = 11;
constexpr quint64 kDigitMask = (quint64(1) << kDigitBits) - 1;
static_assert(RadixKey::kGroups == (quint64(1) << kDigitBits));

// One stable counting pass by the digit the key's `digitOf` gives, from `from` into `into`.
template <typename DigitOf>
void radixPass(const std::vector<RadixKey>& from, std::vector<RadixKey>& into, DigitOf digitOf)
{
    std::array<quint32, RadixKey::kGroups> starts{};
    for (const RadixKey& key : from)
        ++starts[digitOf(key)];
    quint32 at = 0;
    for (quint32& start : starts)
        at += std::exchange(start, at);
    for (const RadixKey& key : from)
        into[starts[digitOf(key)]++] = key;
}

} // namespace

void radixOrder(std::vector<RadixKey>& keys)
{
    if (keys.size() < 2)
        return;
    // The bits that differ between some two keys, by word: a digit without one leaves the
    // order as it is, and is skipped.
    std::array<quint64, 3> all;
    std::array<quint64, 3> any{};
    all.fill(std::numeric_limits<quint64>::max());
    quint32 groupsAll = std::numeric_limits<quint32>::max();
    quint32 groupsAny = 0;
    for (const RadixKey& key : keys) {
        for (size_t w = 0; w < key.words.size(); ++w) {
            all[w] &= key.words[w];
            any[w] |= key.words[w];
        }
        groupsAll &= key.group;
        groupsAny |= key.group;
    }
    std::vector<RadixKey> spare(keys.size());
    // The least significant digit first: each pass keeps the order of the ones before it
    // among keys with the same digit.
    for (size_t w = keys.front().words.size(); w-- > 0;) {
        const quint64 differ = all[w] ^ any[w];
        for (int shift = 0; shift < 64; shift += kDigitBits) {
            if (((differ >> shift) & kDigitMask) == 0)
                continue;
            radixPass(keys, spare, [w, shift](const RadixKey& key) { return quint32((key.words[w] >> shift) & kDigitMask); });
            keys.swap(spare);
        }
    }
    if (groupsAll != groupsAny) {
        radixPass(keys, spare, [](const RadixKey& key) { return key.group; });
        keys.swap(spare);
    }
}

} // namespace ravelin
