#include "utils/text_index.h"

#include <algorithm>
#include <bit>

namespace ravelin {

namespace {

// At most three slots in four are taken: a probe compares the hashes, eight bytes a
// slot, before any text, so a longer run of slots costs little and the table stays small.
std::size_t slotsFor(qsizetype texts)
{
    const auto count = std::size_t(texts);
    return std::bit_ceil(std::max<std::size_t>(16, count + count / 3 + 1));
}

} // namespace

TextIndex::TextIndex(qsizetype expected) : seed_(qGlobalQHashSeed()), slots_(slotsFor(expected))
{
    texts_.reserve(std::size_t(expected));
}

qsizetype TextIndex::addAt(Slot& slot, const QString& text, std::size_t hash)
{
    const qsizetype number = size();
    slot = {quint32(hash), qint32(number)};
    texts_.push_back(text);
    if (slots_.size() < slotsFor(size()))
        rehash(slotsFor(size()));
    return number;
}

void TextIndex::reserve(qsizetype more)
{
    texts_.reserve(texts_.size() + std::size_t(more));
    if (const std::size_t wanted = slotsFor(size() + more); slots_.size() < wanted)
        rehash(wanted);
}

void TextIndex::rehash(std::size_t count)
{
    std::vector<Slot> old(count);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number < 0)
            continue;
        std::size_t at = slot.hash & mask;
        while (slots_[at].number >= 0)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

} // namespace ravelin
