/*
 * Checks the colours that a status tone takes in a light and a dark theme, and the label, colour
 * and shortage shown for the stock of a purchase line.
 */
#include "design/status_tone.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(StatusTone, TintsBordersAndForegroundsFollowTheTheme)
{
    // The last field is optional: the neutral base colour is #666666 where it is set and falls
    // back to the white foreground where it is not.
    const StatusTheme light{false, Qt::white, Qt::black, QColor("#666666")};
    const StatusTheme dark{true, QColor("#121212"), Qt::white, std::nullopt};
    EXPECT_EQ(statusBase(light, StatusTone::good), QColor("#43A047"));
    EXPECT_EQ(statusBase(dark, StatusTone::good), QColor("#81C784"));
    EXPECT_EQ(statusBase(light, StatusTone::neutral), QColor("#666666"));
    EXPECT_EQ(statusBase(dark, StatusTone::neutral), QColor(Qt::white));
    EXPECT_EQ(statusForeground(dark, StatusTone::bad), QColor("#EF9A9A"));
    EXPECT_EQ(statusForeground(light, StatusTone::neutral), QColor(Qt::black));
    // 0.12 of #E53935 over white.
    EXPECT_EQ(statusTint(light, StatusTone::bad), QColor(252, 231, 231));
    // The strength is capped: 10 gives the plain tone colour, and 0 leaves the white surface.
    EXPECT_EQ(statusTint(light, StatusTone::bad, 10), QColor("#E53935"));
    EXPECT_EQ(statusTint(light, StatusTone::info, 0).name(), "#ffffff");
    EXPECT_NEAR(statusBorder(dark, StatusTone::warning).alphaF(), 0.5, 0.002);
    EXPECT_NEAR(statusBorder(light, StatusTone::warning).alphaF(), 0.6, 0.002);
    // rgb() leaves out the alpha, so this compares the colour channels alone.
    EXPECT_EQ(statusBorder(light, StatusTone::warning).rgb(), QColor("#FFA000").rgb());
}

TEST(StatusTone, StockStatusOfAPurchaseLine)
{
    // Three in stock against five needed is a shortage of 5 - 3 = 2; with five there is none. A
    // missing stock figure is told apart from zero.
    EXPECT_EQ(stockStatus(3, 5), (StockStatus{QColor("#FF9800"), "3", true, 2}));
    EXPECT_EQ(stockStatus(5, 5), (StockStatus{QColor("#4CAF50"), "5", false, std::nullopt}));
    EXPECT_EQ(stockStatus(0, 2).label, "Out of stock");
    EXPECT_EQ(stockStatus(-1, std::nullopt).color, QColor("#F44336"));
    EXPECT_EQ(stockStatus(std::nullopt, 4), (StockStatus{QColor("#9E9E9E"), "No stock data", false, std::nullopt}));
}

} // namespace
