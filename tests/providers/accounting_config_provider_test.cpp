#include "providers/accounting_config_provider.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "store_fixture.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

struct AccountingSettings : test::StoreFixture {
    void SetUp() override { platform::CrashLog::init(); }
    AccountingConfigNotifier& notifier() { return container->notifier(accountingConfigProvider); }
    AccountingConfigState held() { return container->read(accountingConfigProvider); }
    QString failureOfLoaded()
    {
        try {
            await(notifier().loaded());
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
        return {};
    }
};

TEST_F(AccountingSettings, WorkWaitsForTheStoredSettingsAndIsRefusedWhenTheyCannotBeRead)
{
    await(store->set(path("config/accounting"), {{"loyaltyRedemptionRate", 0.01}, {"tastingShotsPerPerson", 1.25}}));
    configure();
    start();
    EXPECT_TRUE(held().isLoading());
    EXPECT_EQ(held().config, AccountingConfig()) << "the defaults until the load";
    const AccountingConfig loaded = await(notifier().loaded());
    EXPECT_EQ(loaded.tastingShotsPerPerson, 1.25);
    EXPECT_TRUE(held().isWhole());

    await(store->set(path("config/accounting"), {{"loyaltyRedemptionRate", 0.02}, {"pension", "none"}}));
    notifier().reload();
    EXPECT_EQ(failureOfLoaded(), "The accounting settings could not be read: pension: The stored field \"pension\" is "
                                 "missing or not a map.");
    EXPECT_EQ(held().config.loyaltyRedemptionRate, 0.02);
    EXPECT_TRUE(held().canSave()) << "what was read can be saved back";

    await(store->set(path("config/accounting"), {{"loyaltyRedemptionRate", 0.03}}));
    EXPECT_EQ(failureOfLoaded(), "") << "read again after the failure";
    EXPECT_EQ(held().config.loyaltyRedemptionRate, 0.03);
}

TEST_F(AccountingSettings, ASaveHoldsTheSettingsAtOnceAndReplacesTheDocumentWhole)
{
    await(store->set(path("config/accounting"), {{"loyaltyRedemptionRate", 0.01}, {"someOtherKey", true}}));
    configure();
    start();
    AccountingConfig next = await(notifier().loaded());
    next.barPricing.priceDivisor = 12;
    QCoro::Task<> saving = notifier().save(next);
    EXPECT_EQ(held().config, next) << "every reader follows at once";
    await(std::move(saving));
    EXPECT_EQ(await(store->get(path("config/accounting"))).data, next.toMap());
}

TEST_F(AccountingSettings, WithoutAStoreTheDefaultsAreLoadedAndASaveIsRefused)
{
    start();
    EXPECT_TRUE(held().isWhole());
    AccountingConfig next;
    next.loyaltyRedemptionRate = 0.01;
    EXPECT_THROW(await(notifier().save(next)), Error);
    EXPECT_EQ(held().config, next) << "the settings stay held";
}

} // namespace
