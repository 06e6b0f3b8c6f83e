#include "utils/purchasing/reorder_suggested_qty.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(ReorderSuggestedQtyTest, TheSuggestionCoversTheShortfallInBottlesOrWholeCases)
{
    struct Case {
        bool byBottle;
        std::optional<int> pack;
        qint64 stock;
        qint64 target;
        qint64 qty;
    };
    for (const Case c : {Case{true, 6, 3, 12, 9}, {true, 6, 0, 20000, 9999}, {true, 6, 12, 12, 1},
             {true, 6, 15, 12, 1}, {false, 6, 3, 12, 2}, {false, 0, 0, 150, 99}, {false, std::nullopt, 0, 150, 99},
             {false, 12, 0, 1, 1}, {false, 12, 0, 25, 3}}) {
        EXPECT_EQ(reorderSuggestedQty(c.byBottle, c.pack, c.stock, c.target), c.qty)
            << c.byBottle << " pack " << c.pack.value_or(-1) << " stock " << c.stock << " target " << c.target;
    }
}
