/*
 * Checks how accounting settings are read from stored maps, written back and used for bar shots
 * and pension minimums. Three outcomes of reading are kept apart: a missing key gives the default,
 * certain unusable values quietly fall back, and a value of the wrong kind is a problem. For such
 * a problem fromMap throws, while read returns a message together with the settings it could still
 * read. Tables of named rows drive most tests, and the name or the size is added to a failure to
 * show which row broke.
 */
#include "models/accounting_config.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

using namespace ravelin;

namespace {

TEST(AccountingConfig, AStoredPointValueThatCannotBeMeantReadsAsUnset)
{
    struct Row {
        const char* name;
        QVariant stored;
        double read;
    };
    // The limit of 100 is itself allowed and 100.01 is not. Values out of range and values that
    // are not finite read as 0 without an error.
    const std::vector<Row> rows = {
        {"a penny a point", 0.01, 0.01},
        {"a whole number", qint64(1), 1.0},
        {"the most a point may be worth", 100.0, 100.0},
        {"above the most", 100.01, 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinite", std::numeric_limits<double>::infinity(), 0},
        {"below 0", -0.5, 0},
        {"missing", QVariant(), 0},
    };
    for (const Row& row : rows) {
        QVariantMap map;
        // An invalid QVariant stands for a key that is not stored, so nothing is inserted for it.
        if (row.stored.isValid())
            map.insert(AccountingConfig::kLoyaltyRedemptionRate, row.stored);
        EXPECT_EQ(AccountingConfig::fromMap(map).loyaltyRedemptionRate, row.read) << row.name;
    }
}

} // namespace

namespace {

using ravelin::BarPricingConfig;

TEST(AccountingConfig, MissingKeysReadAsTheDefaultsAndEveryKeyIsWrittenBack)
{
    struct Row {
        const char* name;
        QVariantMap stored;
        // Changes a default configuration into the one expected. Whatever it leaves alone must
        // therefore have been read as the default.
        std::function<void(AccountingConfig&)> expected;
    };
    // A stored table is not merged: {"50": 18.9} gives {50: 18}, with the fraction cut off and the
    // default entry for 70 gone. With priceDivisor 12 and multiplier 8 the divisor is 12; with the
    // multiplier alone it is 8. The unknown cash mode "weekly" keeps the default and does not stop
    // stockSource from being read.
    const std::vector<Row> rows = {
        {"only the revenue source", {{"revenueSource", "posAndShopify"}},
            [](AccountingConfig& c) { c.revenueSource = RevenueSourceMode::posAndShopify; }},
        {"the divisor wins over the older key", {{"barPricing", QVariantMap{{"priceDivisor", qint64(12)}, {"multiplier", qint64(8)}}}},
            [](AccountingConfig& c) { c.barPricing.priceDivisor = 12; }},
        {"the older key alone", {{"barPricing", QVariantMap{{"multiplier", qint64(8)}}}},
            [](AccountingConfig& c) { c.barPricing.priceDivisor = 8; }},
        {"a stored table replaces the default whole", {{"barPricing", QVariantMap{{"sizeShots", QVariantMap{{"50", 18.9}}}}}},
            [](AccountingConfig& c) { c.barPricing.sizeShots = {{50, 18}}; }},
        {"an unknown stream is online", {{"channelStreamMap", QVariantMap{{"Wholesale", "wholesale"}, {"Bar", "bar"}}}},
            [](AccountingConfig& c) { c.channelStreamMap = {{"Wholesale", RevenueStream::online}, {"Bar", RevenueStream::bar}}; }},
        {"an unknown enumeration name", {{"cashMode", "weekly"}, {"stockSource", "appManaged"}},
            [](AccountingConfig& c) { c.stockSource = StockSource::appManaged; }},
        {"an override and whole numbers", {{"corpTaxManualOverride", qint64(5000)}, {"tastingShotsPerPerson", qint64(2)}},
            [](AccountingConfig& c) {
                c.corpTaxManualOverride = 5000;
                c.tastingShotsPerPerson = 2;
            }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AccountingConfig expected;
        row.expected(expected);
        const AccountingConfig read = AccountingConfig::fromMap(row.stored);
        EXPECT_EQ(read, expected);
        // Writing and reading again must change nothing, so a field left out of toMap shows up
        // here once a row gives it a value other than its default.
        EXPECT_EQ(AccountingConfig::fromMap(read.toMap()), read);
    }
    const QVariantMap written = AccountingConfig().toMap();
    for (const char* key : {"revenueSource", "cashMode", "stockSource", "barPricing", "pension", "barIdentity",
             "channelStreamMap", "corpTaxMainRate", "corpTaxSmallRate", "corpTaxSmallProfitsThreshold",
             "corpTaxMarginalUpperThreshold", "giftCardEnabled", "loyaltyRedemptionRate", "tastingShotsPerPerson",
             "tastingPricePerPerson"})
        EXPECT_TRUE(written.contains(key)) << key;
    // Without an override the key is left out altogether, so that reading it back gives no
    // override.
    EXPECT_FALSE(written.contains("corpTaxManualOverride"));
    // Sizes become text because the keys of a QVariantMap are strings.
    EXPECT_EQ(written["barPricing"].toMap()["sizeShots"].toMap(), (QVariantMap{{"50", qint64(18)}, {"70", qint64(26)}}));
    // Counts the pension entries, so a field added to what is written needs this number raised.
    EXPECT_EQ(written["pension"].toMap().size(), 7);
}

TEST(AccountingConfig, AFieldOfTheWrongKindFailsTheReadButLeavesTheOthersAsStored)
{
    struct Row {
        const char* name;
        QVariantMap stored;
        // The top-level key, even when the bad value lies deeper: a wrong priceDivisor is reported
        // under barPricing.
        const char* field;
    };
    // Kinds are not converted: the text "5" is no percentage and the number 1 is no switch. A shot
    // count of 0 is refused too, although it is a number.
    const std::vector<Row> rows = {
        {"a divisor that is text", {{"barPricing", QVariantMap{{"priceDivisor", "ten"}}}}, "barPricing"},
        {"a size that is no whole number", {{"barPricing", QVariantMap{{"sizeShots", QVariantMap{{"70cl", 26}}}}}}, "barPricing"},
        {"a shot count of none", {{"barPricing", QVariantMap{{"sizeShots", QVariantMap{{"70", 0}}}}}}, "barPricing"},
        {"a stream that is no text", {{"channelStreamMap", QVariantMap{{"Shop", qint64(1)}}}}, "channelStreamMap"},
        {"a pension percent that is text", {{"pension", QVariantMap{{"employeePercent", "5"}}}}, "pension"},
        {"a rate that is text", {{"corpTaxMainRate", "25%"}}, "corpTaxMainRate"},
        {"a switch that is a number", {{"giftCardEnabled", qint64(1)}}, "giftCardEnabled"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QVariantMap stored = row.stored;
        // Two good values stored beside the bad one, to show below that they survive it.
        stored.insert("loyaltyRedemptionRate", 0.01);
        stored.insert("stockSource", "appManaged");
        EXPECT_THROW(AccountingConfig::fromMap(stored), Error);
        const AccountingConfig::Reading reading = AccountingConfig::read(stored);
        EXPECT_TRUE(reading.problem.startsWith(QString(row.field) + ": ")) << reading.problem.toStdString();
        EXPECT_EQ(reading.config.loyaltyRedemptionRate, 0.01);
        EXPECT_EQ(reading.config.stockSource, StockSource::appManaged);
    }
}

TEST(BarPricingConfig, ShotsForASizeComeFromTheTableOrScaleTheSeventyCentilitreCount)
{
    const BarPricingConfig standard;
    // Has no entry for 70, the size from which other sizes are scaled.
    const BarPricingConfig fiftyOnly{PricingBase::retail, {{50, 18}}, 10, 25};
    struct Row {
        // A reference, so both configurations must be declared before the rows and outlive them.
        const BarPricingConfig& config;
        int size;
        qint64 shots;
    };
    // A size missing from the table is scaled from the count for 70 and rounded to the nearest
    // whole shot: 100 gives 26 * 100 / 70 = 37.1, so 37, and 5 gives 1.86, so 2. Size 1 gives
    // 0.37, which is raised to 1. Sizes of 0 or less give the count for 70. Without an entry for
    // 70 the count is still 26, not the 25 that scaling up from 50 would give.
    const std::vector<Row> rows = {
        {standard, 70, 26},
        {standard, 50, 18},
        {standard, 35, 13},
        {standard, 100, 37},
        {standard, 5, 2},
        {standard, 1, 1},
        {standard, 0, 26},
        {standard, -3, 26},
        {fiftyOnly, 70, 26},
        {fiftyOnly, 35, 13},
        {fiftyOnly, 50, 18},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        EXPECT_EQ(row.config.shotsForSizeCl(row.size), row.shots);
    }
}

TEST(PensionSchemeConfig, TheStatutoryMinimumIsEightPerCentWithThreeFromTheEmployer)
{
    EXPECT_TRUE((PensionSchemeConfig{}).meetsStatutoryMinimum());
    PensionSchemeConfig low;
    // Together 6 and 2 reach the total of 8, so the scheme can fail solely because the employer
    // pays less than 3.
    low.employeePercent = 6;
    low.employerPercent = 2;
    EXPECT_FALSE(low.meetsStatutoryMinimum());
    PensionSchemeConfig stored;
    stored.enabled = true;
    stored.providerName = "NEST";
    stored.taxRelief = PensionTaxRelief::netPay;
    EXPECT_EQ(PensionSchemeConfig::fromMap(stored.toMap()), stored);
    // An unknown name for the tax relief reads as relief at source and raises no error.
    EXPECT_EQ(PensionSchemeConfig::fromMap({{"taxRelief", "sideways"}}).taxRelief, PensionTaxRelief::reliefAtSource);
}

} // namespace
