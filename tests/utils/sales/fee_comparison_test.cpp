/*
 * Checks the arithmetic and wording behind the card fee comparison, and the stored list of rates
 * per payment method. Rates are fractions, so 0.015 is 1.5%, while fee totals come out in pence.
 * The configured share is subtracted from an actual one, and the difference drives both a signed
 * text and a tone.
 */
#include "utils/sales/fee_comparison.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(FeeComparison, ConfiguredShareAndTheToneOfTheDifference)
{
    PaymentMethodRate rate;
    rate.onlineRatePct = 0.015;
    rate.inPersonRatePct = 0.025;
    rate.inPersonFixedGbp = 0.2;
    // The share is the plain mean of the two percentages, (0.015 + 0.025) / 2; the fixed 20p does
    // not enter it.
    const double configured = configuredFeeShare(rate);
    EXPECT_EQ(percentText(configured), "2.00%");
    struct Case {
        double actual;
        QString delta;
        FeeDeltaTone tone;
    };
    // The upper edge of the target band is 0.2 points: 0.15 over is still on target, 0.20 already
    // counts as over. Subtracting doubles may not give exactly 0.002, so the last case guards that
    // edge.
    const Case cases[] = {{0.0215, "+0.15%", FeeDeltaTone::onTarget}, {0.0225, "+0.25%", FeeDeltaTone::over},
        {0.0175, "-0.25%", FeeDeltaTone::under}, {0.02, "+0.00%", FeeDeltaTone::onTarget},
        {0.022, "+0.20%", FeeDeltaTone::over}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actual);
        EXPECT_EQ(signedPercentText(c.actual - configured), c.delta);
        EXPECT_EQ(feeDeltaTone(c.actual - configured), c.tone);
    }
}

TEST(FeeComparison, RateSidesTotalsAndTypedFields)
{
    EXPECT_EQ(rateSideText(0, 0), "—");
    EXPECT_EQ(rateSideText(0.015, 0), "1.50%");
    EXPECT_EQ(rateSideText(0.015, 0.2), "1.50% + £0.20");

    // Only refunds: no net sales, so no rate.
    const FeeTotals refundsOnly = feeTotals({MethodStats{.method = "visa", .sales = 0, .refunds = 20, .fees = 1}});
    EXPECT_EQ(refundsOnly.effectiveRate, 0);
    EXPECT_EQ(feeTotals({}).netSalesPence, 0);
    const FeeTotals both = feeTotals({MethodStats{.sales = 1000, .refunds = 100, .fees = 18}, MethodStats{.sales = 100, .fees = 4}});
    EXPECT_EQ(both.netSalesPence, 100000);
    EXPECT_EQ(both.feesPence, 2200);
    // Fees are divided by the net sales of both methods together, 2200 / 100000. Averaging the
    // methods' own rates, 2% and 4%, would give 3%.
    EXPECT_DOUBLE_EQ(both.effectiveRate, 0.022);

    EXPECT_EQ(feeFieldValue(" 1.5 "), 1.5);
    EXPECT_EQ(feeFieldValue(""), 0.0);
    EXPECT_FALSE(feeFieldValue("1.5%"));
    EXPECT_FALSE(feeFieldValue("one"));
    EXPECT_FALSE(feeFieldValue("inf"));
}

TEST(PaymentRateConfig, LabelsStoredFormAndReplacingARate)
{
    PaymentMethodRate visa{.method = "visa", .onlineRatePct = 0.015};
    EXPECT_EQ(visa.label(), "Visa");
    EXPECT_EQ(PaymentMethodRate{.method = "Shop_Pay"}.label(), "Shop Pay");
    EXPECT_EQ(PaymentMethodRate{.method = "Klarna_UK"}.label(), "Klarna_UK");
    EXPECT_EQ((PaymentMethodRate{.method = "visa", .displayName = "Debit"}.label()), "Debit");

    const QDateTime now(QDate(2025, 3, 3), QTime(10, 0));
    const PaymentRateConfig config = PaymentRateConfig{{visa}, now}
                                         .withRate({.method = "amex", .onlineRatePct = 0.029}, now)
                                         .withRate({.method = "visa", .onlineRatePct = 0.012}, now);
    ASSERT_EQ(config.rates.size(), 2);
    // The new visa rate replaces the old one and goes to the end, so amex moves to the front.
    EXPECT_EQ(config.rates[0].method, "amex");
    EXPECT_EQ(config.rateFor("visa")->onlineRatePct, 0.012);
    EXPECT_FALSE(config.rateFor("Visa"));
    // A different fallback time is passed so that equality proves the stored update time wins;
    // `bare` below has none and takes the fallback.
    EXPECT_EQ(PaymentRateConfig::fromMap(config.toMap(), now.addDays(1)), config);
    const PaymentRateConfig bare = PaymentRateConfig::fromMap({{"rates", QVariantList{QVariantMap{{"method", "jcb"}, {"onlineRatePct", 1}}}}}, now);
    EXPECT_EQ(bare.lastUpdated, now);
    EXPECT_EQ(bare.rates.first().onlineRatePct, 1.0);
    EXPECT_TRUE(PaymentRateConfig::fromMap({}, now).rates.isEmpty());
}
