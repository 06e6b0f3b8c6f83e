#include "utils/radix_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

using namespace ravelin;

namespace {

// Keys whose groups and words are drawn from a few values each, so that many tie, some
// words never differ and others differ only in their low or high bits.
std::vector<RadixKey> drawnKeys(std::mt19937_64& random, size_t count, const std::array<quint64, 3>& spread)
{
    std::vector<RadixKey> keys(count);
    for (size_t i = 0; i < count; ++i) {
        RadixKey& key = keys[i];
        key.index = quint32(i);
        key.group = quint32(random() % 3 == 0 ? random() % RadixKey::kGroups : 1);
        for (size_t w = 0; w < key.words.size(); ++w)
            key.words[w] = spread[w] == 0 ? 7 : (random() % 4) * spread[w] + (random() % 2);
    }
    return keys;
}

} // namespace

TEST(RadixOrder, OrdersAsAStableComparisonSortDoes)
{
    const quint64 top = quint64(1) << 60;
    const std::array<std::array<quint64, 3>, 5> spreads{{
        {1, 1, 1}, // every digit of the low bits
        {top, 0, 3}, // a word that never differs, another only in its top bits
        {0, 0, 0}, // only the groups differ
        {std::numeric_limits<quint64>::max() / 5, 1 << 20, top},
        {1 << 11, 1 << 22, 1 << 10}, // bits at the edges of the digits
    }};
    std::mt19937_64 random(7);
    for (const auto& spread : spreads) {
        for (const size_t count : {size_t(0), size_t(1), size_t(2), size_t(700)}) {
            std::vector<RadixKey> keys = drawnKeys(random, count, spread);
            std::vector<RadixKey> expected = keys;
            std::stable_sort(expected.begin(), expected.end(), [](const RadixKey& a, const RadixKey& b) {
                return std::tie(a.group, a.words) < std::tie(b.group, b.words);
            });
            radixOrder(keys);
            std::vector<quint32> order;
            std::vector<quint32> expectedOrder;
            for (size_t i = 0; i < keys.size(); ++i) {
                order.push_back(keys[i].index);
                expectedOrder.push_back(expected[i].index);
            }
            EXPECT_EQ(order, expectedOrder) << "spread " << spread[0] << " " << spread[1] << " " << spread[2] << ", "
                                            << count << " keys";
        }
    }
}

TEST(RadixOrder, WordsOrderAsTheirNumbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> reals{-inf, -1e300, -2.5, -1, -std::numeric_limits<double>::denorm_min(), 0,
        std::numeric_limits<double>::denorm_min(), 1e-300, 0.1, 1, 2.5, 1e300, inf};
    for (size_t i = 0; i < reals.size(); ++i) {
        EXPECT_GT(radixWordOf(reals[i]), 0u) << reals[i];
        if (i > 0) {
            EXPECT_LT(radixWordOf(reals[i - 1]), radixWordOf(reals[i])) << reals[i - 1] << " before " << reals[i];
        }
    }
    EXPECT_EQ(radixWordOf(-0.0), radixWordOf(0.0));

    const std::vector<qint64> whole{std::numeric_limits<qint64>::min(), -5, -1, 0, 1, 999999, std::numeric_limits<qint64>::max()};
    for (size_t i = 1; i < whole.size(); ++i)
        EXPECT_LT(radixWordOf(whole[i - 1]), radixWordOf(whole[i])) << whole[i - 1] << " before " << whole[i];
    EXPECT_GT(radixHighestFirst(radixWordOf(1.0)), radixHighestFirst(radixWordOf(2.0)));
}
