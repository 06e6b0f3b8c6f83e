#include "utils/vat_breakdown.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(VatBreakdown, NetIsTheGrossOverOnePointTwoToTheNearestPennyHalvesAwayFromZero)
{
    const struct {
        qint64 gross, net, vat;
    } rows[] = {
        {1200, 1000, 200}, {1, 1, 0}, {0, 0, 0}, {3, 3, 0} /* 2.5 rounds up */, {9, 8, 1} /* 7.5 */, {2, 2, 0},
        {-1200, -1000, -200}, {-3, -3, 0}, {999999999999, 833333333333, 166666666666},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.gross);
        EXPECT_EQ(VatBreakdown::ofGross(r.gross), (VatBreakdown{r.gross, r.net, r.vat}));
    }
}

TEST(VatBreakdown, TillSaleLeavesOutTheTipAndGiftCardsAndNeedsAVatNumber)
{
    EXPECT_EQ(tillSaleVatBreakdown(QString(), 1200, 0, 0), std::nullopt);
    EXPECT_EQ(tillSaleVatBreakdown(QStringLiteral("  "), 1200, 0, 0), std::nullopt);
    EXPECT_EQ(tillSaleVatBreakdown(QStringLiteral("GB123456789"), 1200, 0, 0), VatBreakdown::ofGross(1200));
    EXPECT_EQ(tillSaleVatBreakdown(QStringLiteral("GB123456789"), 1500, 300, 0), VatBreakdown::ofGross(1200));
    EXPECT_EQ(tillSaleVatBreakdown(QStringLiteral("GB123456789"), 3700, 300, 2500), VatBreakdown::ofGross(900));
}

} // namespace
