/*
 * Runs the payment rates provider in containers that stand for devices of one shop, and checks
 * both the state each holds and the document that lands in the store. A device is built over a
 * document store, waited on until its rates have loaded, then changed through its notifier; a
 * separate repository reads the result back. The parameterised tests repeat this over a SQLite
 * file and a fake Firestore, while the plain ones cover a refused write and the raw stored form.
 */
#include "platform/cloud/firestore_rest_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/platform_providers.h"
#include "providers/sales/payment_rates_provider.h"
#include "providers/store_id_provider.h"
#include "repositories/sales/firestore_payment_rates_repository.h"
#include "state/provider_container.h"
#include "support/cloud/cloud_test_support.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

enum class RatesBackend { Local, Cloud };

// The last test spells this id out again in its document path, so the two change together.
const QString kRatesStoreId = QStringLiteral("kestrel_myshopify_com");

// Overrides just the store and the shop's id. Loading may still be under way on return, so callers
// wait for `loaded` before they act.
std::unique_ptr<state::ProviderContainer> ratesDeviceOn(std::shared_ptr<platform::DocumentStore> store)
{
    auto container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        state::overrideWithValue(documentStoreProvider, std::move(store)),
        state::overrideWithValue(storeIdProvider, kRatesStoreId),
    });
    container->read(paymentRatesProvider);
    return container;
}

PaymentMethodRate contracted(const QString& method, double online, double inPerson)
{
    PaymentMethodRate rate;
    rate.method = method;
    rate.onlineRatePct = online;
    rate.inPersonRatePct = inPerson;
    rate.inPersonFixedGbp = 0.2;
    return rate;
}

// Keeps the order of the rates, so comparing the result checks the sorting too. A missing config
// and one without rates both give an empty list.
QStringList methodsOf(const std::optional<PaymentRateConfig>& config)
{
    QStringList methods;
    if (config) {
        for (const PaymentMethodRate& rate : config->rates)
            methods.append(rate.method);
    }
    return methods;
}

// The rates on two devices of one shop, over one embedded store file or on the cloud store.
class PaymentRatesDevices : public ::testing::TestWithParam<RatesBackend> {
protected:
    // `dir` already exists when the body runs, as members are built first. `cloud` stays null for
    // the local backend.
    PaymentRatesDevices()
    {
        platform::CrashLog::init();
        if (GetParam() == RatesBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    // Gives a new store object on each call, so two devices meet only in the one file or on the
    // one fake server.
    std::shared_ptr<platform::DocumentStore> newStore()
    {
        if (GetParam() == RatesBackend::Local)
            return std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        return std::make_shared<platform::FirestoreRestStore>(
            test::fastOptions(cloud->baseUrl()), test::testNetwork(), test::signedOut());
    }
    std::unique_ptr<state::ProviderContainer> device()
    {
        auto container = ratesDeviceOn(newStore());
        EXPECT_TRUE(processUntil([&] { return container->read(paymentRatesProvider).loaded; }));
        return container;
    }
    // Reads through a fresh store and repository, so the answer is what was written and not what a
    // notifier holds.
    std::optional<PaymentRateConfig> stored()
    {
        return await(FirestorePaymentRatesRepository(newStore(), kRatesStoreId).get()).config;
    }

    // Declared before `cloud` so that it is destroyed after it: the fake server was given this
    // directory's path.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
};

TEST_P(PaymentRatesDevices, ASecondDeviceAddingWithoutReloadingKeepsTheFirstDevicesRate)
{
    const auto a = device();
    const auto b = device();
    ASSERT_FALSE(b->read(paymentRatesProvider).config);

    await(a->notifier(paymentRatesProvider).saveRate(contracted("visa", 0.015, 0.025)));
    // B never saw "visa": its change is worked on the document as stored.
    await(b->notifier(paymentRatesProvider).saveRate(contracted("amex", 0.029, 0.029)));

    // Visa was saved first, yet amex leads: the list is sorted by method.
    EXPECT_EQ(methodsOf(stored()), (QStringList{"amex", "visa"}));
    // B's own state takes up the merged list, with a rate it never loaded.
    EXPECT_EQ(methodsOf(b->read(paymentRatesProvider).config), (QStringList{"amex", "visa"}));
    EXPECT_EQ(stored()->rateFor("visa"), contracted("visa", 0.015, 0.025));

    // Removing on A drops only its own method, whatever A held.
    await(a->notifier(paymentRatesProvider).removeRate("visa"));
    EXPECT_EQ(methodsOf(stored()), QStringList{"amex"});
    // A device starting now reads what both left.
    EXPECT_EQ(methodsOf(device()->read(paymentRatesProvider).config), QStringList{"amex"});
}

TEST_P(PaymentRatesDevices, TwoSavesUnderWayAtOnceOnTwoDevicesBothStay)
{
    const auto a = device();
    const auto b = device();
    bool aDone = false;
    bool bDone = false;
    // Both lambdas are named locals because a coroutine reads its captures from the closure
    // object, which has to live until the coroutine ends.
    auto onA = [&]() -> QCoro::Task<> {
        co_await a->notifier(paymentRatesProvider).saveRate(contracted("visa", 0.015, 0.025));
        aDone = true;
    };
    auto onB = [&]() -> QCoro::Task<> {
        co_await b->notifier(paymentRatesProvider).saveRate(contracted("master", 0.015, 0.025));
        bDone = true;
    };
    // A QCoro task runs at once up to its first suspension, so the second save begins before the
    // first has been waited for. Whichever lands last must not wipe the other's rate.
    auto aTask = onA();
    auto bTask = onB();
    ASSERT_TRUE(processUntil([&] { return aDone && bDone; }));
    EXPECT_EQ(methodsOf(stored()), (QStringList{"master", "visa"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, PaymentRatesDevices, ::testing::Values(RatesBackend::Local, RatesBackend::Cloud),
    [](const ::testing::TestParamInfo<RatesBackend>& info) {
        return info.param == RatesBackend::Local ? std::string("OneFile") : std::string("Cloud");
    });

TEST(PaymentRatesNotifierTest, AFailedWriteLeavesTheHeldRatesAndReachesTheCaller)
{
    platform::CrashLog::init();
    QTemporaryDir dir;
    const auto local = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    await(FirestorePaymentRatesRepository(local, kRatesStoreId)
              .save(PaymentRateConfig{{contracted("visa", 0.015, 0.025)}, QDateTime::currentDateTime()}, {}));
    const auto refusing = std::make_shared<test::RefusingStore>(local);
    const auto device = ratesDeviceOn(refusing);
    ASSERT_TRUE(processUntil([&] { return device->read(paymentRatesProvider).loaded; }));
    // A copy, so the whole state can be compared after the failure and not just the methods.
    const PaymentRates before = device->read(paymentRatesProvider);
    ASSERT_EQ(methodsOf(before.config), QStringList{"visa"});

    // Refusing starts once the load is over, as the case is a write that fails over rates already
    // held.
    refusing->refuse("payment_rates");
    EXPECT_THROW(await(device->notifier(paymentRatesProvider).saveRate(contracted("amex", 0.029, 0.029))), Error);
    EXPECT_EQ(device->read(paymentRatesProvider), before);
    // Read through the inner store, past the refusing wrapper.
    EXPECT_EQ(methodsOf(await(FirestorePaymentRatesRepository(local, kRatesStoreId).get()).config), QStringList{"visa"});
}

TEST(PaymentRatesNotifierTest, StoredFormKeepsTheWholeSortedListAndItsFields)
{
    QTemporaryDir dir;
    const auto local = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    const auto device = ratesDeviceOn(local);
    ASSERT_TRUE(processUntil([&] { return device->read(paymentRatesProvider).loaded; }));
    PaymentMethodRate named = contracted("visa", 0.015, 0.025);
    named.displayName = QStringLiteral("Visa debit");
    await(device->notifier(paymentRatesProvider).saveRate(named));
    EXPECT_EQ(await(local->get("stores/kestrel_myshopify_com/config/payment_rates")).data.value("rates").toList()[0]
                  .toMap()
                  .value("displayName"),
        "Visa debit");
    await(device->notifier(paymentRatesProvider).saveRate(contracted("american_express", 0.029, 0.029)));
    // Saving a method again replaces its rate.
    await(device->notifier(paymentRatesProvider).saveRate(contracted("visa", 0.012, 0.022)));

    const QVariantMap document = await(local->get("stores/kestrel_myshopify_com/config/payment_rates")).data;
    const QVariantList rates = document.value("rates").toList();
    // Three saves leave two entries, as the second visa took the first one's place. The assertion
    // stops the test before the indexes below are used.
    ASSERT_EQ(rates.size(), 2);
    EXPECT_EQ(rates[0].toMap().value("method"), "american_express");
    const QVariantMap visa = rates[1].toMap();
    EXPECT_EQ(visa.value("method"), "visa");
    EXPECT_DOUBLE_EQ(visa.value("onlineRatePct").toDouble(), 0.012);
    EXPECT_DOUBLE_EQ(visa.value("inPersonFixedGbp").toDouble(), 0.2);
    // The replacement is whole: the name given in the first save is gone, since the later rate had
    // none.
    EXPECT_FALSE(visa.contains("displayName"));
    EXPECT_TRUE(document.value("lastUpdated").toString().startsWith(QDate::currentDate().toString(Qt::ISODate)));
}

} // namespace
