#pragma once

#include <QtGlobal>

#include <array>
#include <bit>
#include <limits>
#include <vector>

namespace ravelin {

// What a record is ordered by: a small group first (below kGroups), then its words, each
// an unsigned number, the first the most significant; and the record's own index.
struct RadixKey {
    static constexpr quint32 kGroups = 2048;

    quint32 group = 0;
    quint32 index = 0;
    std::array<quint64, 3> words{};
};

// Sorts the keys by group, then by their words in turn, each ascending, ties keeping the
// order they are given in. It makes one counting pass over the keys per 11-bit digit in
// which some two of them differ (a digit every key shares costs nothing), so sorting tens
// of thousands of keys costs a few passes rather than a comparison per step of a
// comparison sort.
void radixOrder(std::vector<RadixKey>& keys);

// A number other than NaN as a word that orders as the numbers do, −0 and 0 alike; every
// number's word is above 0, which is left for no number at all.
inline quint64 radixWordOf(double value)
{
    const quint64 bits = std::bit_cast<quint64>(value == 0 ? 0.0 : value);
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

// A whole number as a word that orders as the numbers do.
inline quint64 radixWordOf(qint64 value)
{
    return quint64(value) ^ (quint64(1) << 63);
}

// The word that puts a higher word first.
inline quint64 radixHighestFirst(quint64 word)
{
    return std::numeric_limits<quint64>::max() - word;
}

} // namespace ravelin
