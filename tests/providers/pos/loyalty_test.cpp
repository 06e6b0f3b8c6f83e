/*
 * Tests loyalty points from the till's award and redemption down to the stored account, and the
 * accounting settings that put a money value on them. Each test starts signed in, acts through the
 * account notifier or the repository and then reads the document back from the store. Where two
 * tills must meet, a second store instance over the same file plays the other one. Accounting
 * settings are written to the store directly, and their provider has to be invalidated before it
 * reads them again.
 */
#include "support/core/signed_in_store.h"

#include "providers/accounting_config_provider.h"
#include "providers/pos/pos_settings.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/pos/loyalty_providers.h"
#include "repositories/pos/firestore_loyalty_repository.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

const QString kAnn = QStringLiteral("gid://shopify/Customer/42");

class Loyalty : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        signIn();
    }
    LoyaltyAccountNotifier& account(const QString& customerId = kAnn)
    {
        // Each customer id has its own notifier, so calls for the same id reach the same account.
        return container->notifier(loyaltyAccountProvider(customerId));
    }
    // The account's document is named by the last part of the customer id, 42 for kAnn; the full
    // id is kept inside it.
    QVariantMap stored(const QString& safeId = "42")
    {
        return await(store->get(collection("loyalty/" + safeId))).data;
    }
    void setEarnRate(qint64 rate) { container->notifier(loyaltyEarnRateProvider).set(rate); }
};

TEST_F(Loyalty, AwardingOpensTheAccountAndAddsPointsAndSpend)
{
    struct Row {
        qint64 rate, saleValue, points;
    };
    // Sale values are in pence, and a point needs a full 100 of them: 12345 gives 123 points, 4999
    // gives 49 and 99 gives none. A rate of 3 turns 100 pence into 3 points.
    const Row rows[] = {{1, 12345, 123}, {1, 4999, 49}, {1, 99, 0}, {3, 100, 3}, {0, 2500, 0}};
    qint64 balance = 0;
    qint64 spend = 0;
    for (const Row& row : rows) {
        setEarnRate(row.rate);
        const auto after = await(account().awardPoints("ann@example.com", "Ann", row.saleValue));
        balance += row.points;
        // Spend grows by the full sale even when no points are earned, as with 99 pence or a rate
        // of 0. The rows add up on one account, ending at 175 points and 20043 pence.
        spend += row.saleValue;
        ASSERT_TRUE(after.has_value()) << row.saleValue;
        EXPECT_EQ(after->pointsBalance, balance) << row.saleValue;
        EXPECT_EQ(after->totalSpendPence, spend) << row.saleValue;
        EXPECT_EQ(after->lastUpdated, now);
    }
    EXPECT_EQ(stored().value("customerId"), kAnn);
}

TEST_F(Loyalty, AnAwardWithoutAnEmailKeepsTheStoredOneAndAnEmptyNameIsStored)
{
    await(account().awardPoints("ann@example.com", "Ann", 1000));
    // No email means unknown and leaves the stored one, whereas an empty name is a value and
    // replaces "Ann". Both awards of 1000 pence give 10 points.
    const auto after = await(account().awardPoints(std::nullopt, "", 1000));
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->customerEmail, "ann@example.com");
    EXPECT_EQ(after->customerName, "");
    EXPECT_EQ(after->pointsBalance, 20);
}

TEST_F(Loyalty, AnEmptyCustomerIdDoesNothing)
{
    EXPECT_EQ(await(account("").awardPoints("x@example.com", "X", 5000)), std::nullopt);
    await(account("").redeemPoints(10));
    // Queries the whole collection, since a document made for an empty id could have landed under
    // an unexpected name.
    EXPECT_TRUE(await(store->get(platform::Query(collection("loyalty")))).documents.isEmpty());
}

TEST_F(Loyalty, TwoDevicesAwardingAtOnceBothCount)
{
    // A second till on the same shared store, through its own store instance.
    auto secondDevice = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    const FirestoreLoyaltyRepository otherTill(secondDevice, kStoreId);
    // Both awards are started before either is awaited, so they overlap on the same account. If
    // each wrote back a balance it had read earlier, one would be lost; the sums 15 + 7 = 22
    // points and 1500 + 700 = 2200 pence show that both count.
    auto first = account().awardPoints(std::nullopt, "Ann", 1500);
    auto second = otherTill.awardPoints(kAnn, "Ann", std::nullopt, 7, 700, now);
    await(std::move(second));
    await(std::move(first));
    const QVariantMap data = stored();
    EXPECT_EQ(data.value("pointsBalance"), 22);
    EXPECT_EQ(data.value("totalSpendPence"), 2200);
}

TEST_F(Loyalty, RedemptionDeductsWithoutCheckingTheBalance)
{
    // Following the account keeps its provider alive, so the renewed reading further down can be
    // seen in the container.
    const auto followed = container->listen(loyaltyAccountProvider(kAnn), [](auto, auto) {});
    await(account().awardPoints(std::nullopt, "Ann", 15000));
    auto secondDevice = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    const FirestoreLoyaltyRepository otherTill(secondDevice, kStoreId);
    // From 150 points two tills each take 100 at the same time. Neither is refused and both
    // deductions count, which leaves -50, so a caller that wants to prevent a negative balance has
    // to check it beforehand.
    auto here = account().redeemPoints(100);
    auto there = otherTill.redeemPoints(kAnn, 100, now);
    await(std::move(here));
    await(std::move(there));
    EXPECT_EQ(stored().value("pointsBalance"), -50);

    // The account is read again after a redemption.
    await(account().redeemPoints(10));
    ASSERT_TRUE(test::processUntil([&] {
        const auto value = container->read(loyaltyAccountProvider(kAnn)).value();
        return value && *value && (*value)->pointsBalance == -60;
    }));

    const QVariantMap before = stored();
    await(account().redeemPoints(0));
    EXPECT_EQ(stored(), before) << "redeeming 0 points writes nothing";
}

TEST_F(Loyalty, WritesWithoutAStoreAreRefused)
{
    // An empty store id stands for a shop not set up. The repository throws instead of writing
    // under a path without a shop.
    const FirestoreLoyaltyRepository unconfigured(store, QString());
    EXPECT_THROW(await(unconfigured.awardPoints(kAnn, "Ann", std::nullopt, 5, 500, now)), Error);
    EXPECT_THROW(await(unconfigured.redeemPoints(kAnn, 5, now)), Error);
}

TEST_F(Loyalty, LiabilityValuesOnlyPositiveBalancesAtTheRedemptionRate)
{
    const auto liability = container->listen(loyaltyLiabilityProvider, [](auto, auto) {});
    // Of the balances 120, -15 and 0 just the first is owed to a customer. At 0.01 per point it
    // makes 1.20; letting the negative one count would give 1.05.
    for (const auto& [id, balance] : {std::pair{"1", 120}, std::pair{"2", -15}, std::pair{"3", 0}})
        await(store->set(collection(QString("loyalty/") + id),
            {{"customerId", QString("gid://shopify/Customer/") + id}, {"pointsBalance", qint64(balance)}}));
    EXPECT_EQ(container->read(loyaltyLiabilityProvider), 0.0) << "no rate, no liability";

    await(store->set(collection("config/accounting"), {{"loyaltyRedemptionRate", 0.01}}));
    container->invalidate(accountingConfigProvider);
    ASSERT_TRUE(test::processUntil([&] { return container->read(loyaltyLiabilityProvider) > 0; }));
    EXPECT_DOUBLE_EQ(container->read(loyaltyLiabilityProvider), 1.20);
}

TEST_F(Loyalty, AccountingSettingsFeedTheStockSourceAndAWrongFieldKeepsOnlyItsDefault)
{
    EXPECT_EQ(container->read(accountingConfigProvider).config, AccountingConfig());
    // The rate is stored as a whole number on purpose: it must be read as 1.0 and not be refused
    // for its type.
    await(store->set(collection("config/accounting"),
        {{"stockSource", "appManaged"}, {"loyaltyRedemptionRate", qint64(1)}, {"revenueSource", "posAndShopify"}}));
    container->invalidate(accountingConfigProvider);
    ASSERT_TRUE(test::processUntil([&] { return container->read(stockSourceProvider) == StockSource::appManaged; }));
    EXPECT_EQ(container->read(accountingConfigProvider).config.loyaltyRedemptionRate, 1.0);

    // A wrong bar field leaves the till's point value and the stock source as stored.
    await(store->set(collection("config/accounting"),
        {{"stockSource", "appManaged"}, {"loyaltyRedemptionRate", 0.5}, {"barPricing", QVariantMap{{"priceDivisor", "ten"}}}}));
    container->invalidate(accountingConfigProvider);
    // Waits for the loading to end, because the stock source is appManaged already and waiting for
    // that value would return before the new settings are read.
    ASSERT_TRUE(test::processUntil([&] { return !container->read(accountingConfigProvider).isLoading(); }));
    const AccountingConfigState held = container->read(accountingConfigProvider);
    // The state reports that something was wrong and names the field, while the settings beside it
    // stay usable. The damaged bar prices fall back to their defaults.
    EXPECT_FALSE(held.isWhole());
    EXPECT_TRUE(held.problem.startsWith("barPricing: ")) << held.problem.toStdString();
    EXPECT_EQ(held.config.loyaltyRedemptionRate, 0.5);
    EXPECT_EQ(held.config.barPricing, BarPricingConfig());
    EXPECT_EQ(container->read(stockSourceProvider), StockSource::appManaged);

    // A wrong point value is read as unset and takes nothing else with it.
    await(store->set(collection("config/accounting"), {{"stockSource", "appManaged"}, {"loyaltyRedemptionRate", "0.5"}}));
    container->invalidate(accountingConfigProvider);
    ASSERT_TRUE(test::processUntil([&] { return !container->read(accountingConfigProvider).isLoading(); }));
    // The text "0.5" is not converted to a number, and the 0.5 read before is not kept either. The
    // rate becomes 0, which gives points no value until the setting is corrected.
    EXPECT_EQ(container->read(accountingConfigProvider).config.loyaltyRedemptionRate, 0);
    EXPECT_EQ(container->read(stockSourceProvider), StockSource::appManaged);
}

} // namespace
