// Promotion prices of overstocked lines and their reverts on the fake online store and
// one embedded store file: what each step writes, what a failure leaves, and a price
// changed on another device meanwhile.
#include "fakes/fake_shopify_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "providers/operation_journal.h"
#include "providers/stock/overstock_promotion.h"
#include "providers/store_id_provider.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

// Every test starts with fresh devices over one fake shop and one document store, holding a single
// product at 45.00. The helpers take a device number, so one device can change a price while
// another still goes by its older catalogue.
class OverstockPromotion : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        product = devices->shop().addProduct(QStringLiteral("Glen Dorran 12"), {QStringLiteral("45.00")});
        variant = devices->shop().product(product).variantIds[0];
        // Each device must hold the product at 45.00 before a test begins, since the tests compare
        // what a device believes with what the shop holds.
        for (int i = 0; i < devices->count(); ++i) {
            state::ProviderContainer& device = devices->device(i);
            await(device.notifier(productsProvider).downloadAll());
            ASSERT_TRUE(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 1; }));
        }
        // Drops the setup's own requests from the log, so that calls() counts from the start of
        // the test.
        devices->shop().clearLog();
    }

    state::ProviderContainer& device(int i) { return devices->device(i); }
    // Prices are in pence with the new one first: 4000, 4500 lowers 45.00 to 40.00, and its revert
    // is 4500, 4000. The old price is what the asker believes the store holds now; if the store
    // holds another, the change is not sent.
    PromotionAsk ask(PromotionAsk::Kind kind, qint64 newPence, qint64 oldPence)
    {
        return {kind, product, variant, QStringLiteral("Glen Dorran 12"), std::nullopt, newPence, oldPence};
    }
    // A new OverstockPromotions for each call means nothing kept inside the object carries over to
    // the next step. The outcome is awaited here so that the object outlives its work.
    PromotionOutcome run(int on, const PromotionAsk& asked)
    {
        OverstockPromotions promotions(device(on));
        return await(promotions.run(asked));
    }
    qsizetype calls(const char* operation) { return devices->shop().operations().count(QString::fromLatin1(operation)); }
    // Reads the shared document store and not one device's view, so entries written by any device
    // are counted.
    QList<platform::DocumentSnapshot> stored(const QString& collection)
    {
        return await(devices->documents().get(platform::Query(devices->collection(collection)))).documents;
    }
    // Gives an empty string when the device has no catalogue or an empty one. Looking at the first
    // variant of the first product is enough because the setup adds one product.
    QString cachedPrice(int on)
    {
        const Catalogue products = device(on).read(productsProvider).valueOr({});
        return products.isEmpty() ? QString() : products.front()->variants.front().price;
    }
    // Lists what is still to be finished. It is empty after a full success and also after a change
    // that was given up, so the tests check the price beside it.
    QList<OperationEntry> open(int on) { return OverstockPromotions(device(on)).unfinished(); }

    std::unique_ptr<test::ShopDevices> devices;
    QString product, variant;
};

} // namespace

TEST_F(OverstockPromotion, AppliesThenRevertsWithAnAuditEntryAndALabelEach)
{
    const PromotionOutcome applied = run(0, ask(PromotionAsk::Kind::apply, 4000, 4500));
    EXPECT_EQ(applied.message(), "Glen Dorran 12 now £40.00 — shelf label queued");
    EXPECT_EQ(devices->shop().variant(variant).price, "40.00");
    // The price from before the promotion becomes the compare-at price. The revert below clears
    // it, as leaving it would still show the line as reduced.
    EXPECT_EQ(devices->shop().variant(variant).compareAtPrice, std::optional<QString>("45.00"));
    EXPECT_EQ(cachedPrice(0), "40.00");
    ASSERT_EQ(stored("price_audit").size(), 1);
    const QList<platform::DocumentSnapshot> labels = stored("price_label_changes");
    ASSERT_EQ(labels.size(), 1);
    // Labels hold pounds, not pence: the ask's 4500 is stored as 45.0 and its 4000 as 40.0.
    EXPECT_EQ(labels[0].data.value("oldPrice").toDouble(), 45.0);
    EXPECT_EQ(labels[0].data.value("newPrice").toDouble(), 40.0);
    EXPECT_EQ(labels[0].data.value("supplierName").toString(), "Promotion (overstock)");

    const PromotionOutcome reverted = run(0, ask(PromotionAsk::Kind::revert, 4500, 4000));
    EXPECT_EQ(reverted.message(), "Glen Dorran 12 back to £45.00");
    EXPECT_EQ(devices->shop().variant(variant).price, "45.00");
    EXPECT_EQ(devices->shop().variant(variant).compareAtPrice, std::nullopt);
    EXPECT_EQ(stored("price_audit").size(), 2);
    EXPECT_EQ(stored("price_label_changes").size(), 2);
    EXPECT_EQ(calls("BulkUpdatePrices"), 2);
    EXPECT_TRUE(open(0).isEmpty());
}

TEST_F(OverstockPromotion, AnAuditRefusedAfterThePriceStillPatchesLabelsAndLeavesItToFinish)
{
    devices->refuseStoreWrite(0, QStringLiteral("price_audit"));
    const PromotionOutcome applied = run(0, ask(PromotionAsk::Kind::apply, 4000, 4500));
    EXPECT_TRUE(applied.priceWritten);
    EXPECT_TRUE(applied.labelQueued());
    // Only the start is compared, because the text after the colon is the failure's own.
    EXPECT_TRUE(applied.message().startsWith("Glen Dorran 12 now £40.00 — shelf label queued, but the price-change audit failed: "))
        << applied.message().toStdString();
    EXPECT_EQ(cachedPrice(0), "40.00");
    EXPECT_EQ(stored("price_label_changes").size(), 1);
    EXPECT_TRUE(stored("price_audit").isEmpty());
    ASSERT_EQ(open(0).size(), 1);

    // Finishing writes only what is missing.
    const PromotionOutcome finished = await(OverstockPromotions(device(0)).resume(applied.operationId));
    // The operation is picked up by its id through a new object. The counts show which steps ran:
    // the audit goes from 0 to 1, while the label and the price call both stay at 1.
    EXPECT_TRUE(finished.failedSteps.isEmpty());
    EXPECT_EQ(stored("price_audit").size(), 1);
    EXPECT_EQ(stored("price_label_changes").size(), 1);
    EXPECT_EQ(calls("BulkUpdatePrices"), 1);
    EXPECT_TRUE(open(0).isEmpty());
}

TEST_F(OverstockPromotion, ARevertOverAPriceChangedElsewhereSendsNothing)
{
    run(0, ask(PromotionAsk::Kind::apply, 4000, 4500));
    // Edits the shop directly, so no device hears of it and no call is counted. Device 0 still
    // believes in 40.00 when it asks for the revert.
    devices->shop().variant(variant).price = "42.00";
    const PromotionOutcome reverted = run(0, ask(PromotionAsk::Kind::revert, 4500, 4000));
    EXPECT_FALSE(reverted.priceWritten);
    EXPECT_EQ(reverted.message(),
        "Not reverted: the price in Shopify is now £42.00, not the promotion's £40.00 — it has been changed since. "
        "Nothing was sent.");
    EXPECT_EQ(devices->shop().variant(variant).price, "42.00");
    // A revert that is stopped still brings the store's price into this catalogue, from 40.00 to
    // 42.00, so the next ask can start from the true price.
    EXPECT_EQ(cachedPrice(0), "42.00");
    EXPECT_EQ(calls("BulkUpdatePrices"), 1);
    EXPECT_EQ(stored("price_audit").size(), 1);
    // A change stopped by a newer price is settled, not unfinished: resuming it later must not be
    // offered.
    EXPECT_TRUE(open(0).isEmpty());
}

TEST_F(OverstockPromotion, AnApplyOverAPriceChangedElsewhereSendsNothing)
{
    // The other device's promotion, which this device's catalogue has not heard of.
    run(1, ask(PromotionAsk::Kind::apply, 3800, 4500));
    // Device 0 asks from 4500 while the store already holds 3800, so the old price does not match.
    const PromotionOutcome applied = run(0, ask(PromotionAsk::Kind::apply, 4000, 4500));
    EXPECT_FALSE(applied.priceWritten);
    EXPECT_EQ(applied.message(), "Not applied: the price in Shopify is now £38.00 — it has been changed since. Nothing more was sent.");
    EXPECT_EQ(devices->shop().variant(variant).price, "38.00");
    // This compare-at price comes from the other device's promotion and must survive the stopped
    // one.
    EXPECT_EQ(devices->shop().variant(variant).compareAtPrice, std::optional<QString>("45.00"));
    EXPECT_EQ(calls("BulkUpdatePrices"), 1);
    EXPECT_EQ(stored("price_audit").size(), 1);
    EXPECT_TRUE(open(0).isEmpty());

    // The catalogue takes what the store holds, and a change asked over that is sent.
    EXPECT_EQ(cachedPrice(0), "38.00");
    // Now the old price asked from, 3800, is the one in the store, so the change goes through.
    EXPECT_TRUE(run(0, ask(PromotionAsk::Kind::apply, 3650, 3800)).priceWritten);
    EXPECT_EQ(devices->shop().variant(variant).price, "36.50");
}

TEST_F(OverstockPromotion, ARefusedPriceWritesNothingElse)
{
    devices->refuse(QStringLiteral("BulkUpdatePrices"), QStringLiteral("Price must be positive"));
    const PromotionOutcome applied = run(0, ask(PromotionAsk::Kind::apply, 4000, 4500));
    EXPECT_EQ(applied.message(), "Price change failed: Price update failed: Price must be positive");
    EXPECT_EQ(devices->shop().variant(variant).price, "45.00");
    EXPECT_EQ(cachedPrice(0), "45.00");
    EXPECT_TRUE(stored("price_audit").isEmpty());
    EXPECT_TRUE(stored("price_label_changes").isEmpty());
    // Stricter than open(), which lists unfinished entries only: a clear refusal leaves no entry
    // of this kind at all, since nothing is in doubt.
    EXPECT_TRUE(device(0).read(operationJournalProvider)->entriesOf(OverstockPromotions::kJournalKind).isEmpty());
}

TEST_F(OverstockPromotion, ALostAnswerIsReadBackNotSentAgain)
{
    // The shop makes the change and only its answer is dropped, so it holds 40.00 whether or not
    // the device knows.
    devices->loseAnswer(QStringLiteral("BulkUpdatePrices"));
    const PromotionOutcome applied = run(0, ask(PromotionAsk::Kind::apply, 4000, 4500));
    // The answer never came: the step is looked for in the store, found, and the rest done.
    if (!applied.priceWritten) {
        // Both ways are accepted: the run may find the price itself and finish, or leave one open
        // operation for a resume. The checks after this branch hold for either.
        ASSERT_EQ(open(0).size(), 1) << applied.message().toStdString();
        const PromotionOutcome finished = await(OverstockPromotions(device(0)).resume(applied.operationId));
        EXPECT_TRUE(finished.priceWritten);
    }
    EXPECT_EQ(devices->shop().variant(variant).price, "40.00");
    EXPECT_EQ(calls("BulkUpdatePrices"), 1);
    EXPECT_EQ(stored("price_audit").size(), 1);
    EXPECT_EQ(stored("price_label_changes").size(), 1);
    EXPECT_TRUE(open(0).isEmpty());
}

TEST_F(OverstockPromotion, AnUnclearPriceIsSentAgainOnlyOverAVariantNobodyChangedSince)
{
    using Fault = fakes::FakeShopifyStore::Fault;
    const auto unclearApply = [&] {
        // A 502 does not say whether the price was written, so the run keeps the operation open
        // where a refusal would have dropped it.
        devices->shop().inject({.kind = Fault::Kind::HttpStatus, .match = QStringLiteral("BulkUpdatePrices"), .status = 502});
        const PromotionOutcome applied = run(0, ask(PromotionAsk::Kind::apply, 4000, 4500));
        EXPECT_FALSE(applied.priceWritten);
        // This also holds on the second use, which shows that the first operation was closed by
        // its resume.
        EXPECT_EQ(open(0).size(), 1);
        return applied.operationId;
    };

    // Saved again by hand at the price it already had: the store holds the old price, but
    // not from before the send, so it is not sent over.
    const QString first = unclearApply();
    // Only the time of change moves. Comparing prices alone would find the old 45.00 and send over
    // the hand edit.
    devices->shop().variant(variant).updatedAt = devices->shop().data().changeStamp();
    const PromotionOutcome overHand = await(OverstockPromotions(device(0)).resume(first));
    EXPECT_FALSE(overHand.priceWritten);
    EXPECT_EQ(overHand.message(), "Not applied: the price in Shopify is now £45.00 — it has been changed since. Nothing more was sent.");
    EXPECT_EQ(devices->shop().variant(variant).price, "45.00");
    EXPECT_EQ(calls("BulkUpdatePrices"), 1);

    // Untouched since: it is sent again and finished.
    const QString second = unclearApply();
    const PromotionOutcome untouched = await(OverstockPromotions(device(0)).resume(second));
    EXPECT_TRUE(untouched.priceWritten);
    EXPECT_EQ(devices->shop().variant(variant).price, "40.00");
    // One call from each of the two unclear applies and one from the last resume; the resume over
    // the hand edit sent none.
    EXPECT_EQ(calls("BulkUpdatePrices"), 3);
    EXPECT_EQ(stored("price_audit").size(), 1);
    EXPECT_EQ(stored("price_label_changes").size(), 1);
    EXPECT_TRUE(open(0).isEmpty());
}

TEST(OverstockPromotionOffline, WithoutAClientNothingIsTried)
{
    // A null API stands for having no connection. The run must still return an outcome with a
    // message.
    state::ProviderContainer offline(
        {state::overrideWithValue<std::shared_ptr<ShopifyCatalogueApi>>(shopifyCatalogueApiProvider, nullptr)});
    OverstockPromotions promotions(offline);
    const PromotionOutcome outcome = await(promotions.run({PromotionAsk::Kind::apply, "p", "v", "Glen", std::nullopt, 4000, 4500}));
    EXPECT_EQ(outcome.message(), "Price change failed: Not connected to Shopify");
    EXPECT_FALSE(outcome.priceWritten);
}
