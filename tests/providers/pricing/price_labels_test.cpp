/*
 * Runs the queue of price label changes from end to end: devices of one shop share a document file
 * and a fake online store, while each keeps its own settings, secrets and container. Entries
 * queued by one device reach the others through their listeners and are then acknowledged,
 * rejected or activated. A rejection touches both stores, first the price and then the entry, so
 * the tests look at the price, the entry and the number of requests sent. Document stores that
 * record batches, run a hook before a commit or refuse a write let a test place a conflict or
 * failure at an exact step.
 */
#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/bar/shop_device_overrides.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/pricing/price_audit_notifier.h"
#include "providers/pricing/price_label_providers.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/pricing/pricing_logic.h"
#include "providers/store_id_provider.h"
#include "repositories/firestore_membership_repository.h"
#include "repositories/firestore_repository.h"
#include "repositories/pricing/recording_store.h"
#include "services/online_store/shopify_fixture.h"
#include "state/provider_container.h"
#include "support/refusing_store.h"

#include <QJsonArray>
#include <QTemporaryDir>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Two devices of one shop on the embedded store (one file), signed in to the store of
// the fake online store, with the pricing area registered.
struct PriceLabelQueue : test::ShopifyFixture {
    struct Device {
        std::shared_ptr<platform::Preferences> prefs;
        std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
        std::shared_ptr<test::RecordingStore> documents;
        std::shared_ptr<platform::EmbeddedAuthService> auth;
        std::unique_ptr<platform::BoxStore> boxes = std::make_unique<platform::BoxStore>();
        // Last in the struct and therefore destroyed first, ahead of the boxes, which its
        // overrides know by raw pointer.
        std::unique_ptr<state::ProviderContainer> container;

        PriceLabelsNotifier& labels() { return container->notifier(priceLabelsProvider); }
        QList<PriceLabelChange> queue() { return container->read(priceLabelsProvider); }
        // Searches a fresh read of the queue and returns a copy. Many checks dereference the
        // result directly, which is valid only while the entry is in this device's queue, so the
        // tests wait for the expected queue size first.
        std::optional<PriceLabelChange> entry(const QString& id)
        {
            for (const PriceLabelChange& change : queue()) {
                if (change.id == id)
                    return change;
            }
            return std::nullopt;
        }
    };

    static inline const QString kEmail = QStringLiteral("ann@example.com");
    static inline const QString kPassword = QStringLiteral("correct horse");

    // Declared before the devices and so destroyed after them: their files are closed before the
    // folder is deleted.
    QTemporaryDir dir;
    // The devices' clock callback reads this field, so moving it forward in a test changes the
    // time for devices that already exist.
    QDateTime now = QDateTime(QDate(2026, 3, 6), QTime(21, 0));
    QString storeId = FirestoreRepository::sanitiseStoreId(store.domain());
    std::shared_ptr<AreaRegistry> areas = [] {
        auto registry = std::make_shared<AreaRegistry>();
        registerPricingLogic(*registry);
        return registry;
    }();
    // Held by pointer, because tests keep references to earlier devices while later ones are
    // added.
    std::vector<std::unique_ptr<Device>> devices;
    bool registered = false;

    PriceLabelQueue() { platform::CrashLog::init(); }
    ~PriceLabelQueue() override
    {
        for (auto& device : devices) {
            // Gives a product load still in progress the chance to finish before its container
            // goes.
            processUntil([&] { return !device->container->read(productsProvider).isLoading(); });
            device->container.reset();
        }
    }

    // With connected false no access token is written, so the device knows the shop's address but
    // cannot use the online store. A store given as over takes the place of the plain file store;
    // the tests pass one built on the same file.
    Device& device(bool connected = true, std::shared_ptr<platform::DocumentStore> over = nullptr)
    {
        auto d = std::make_unique<Device>();
        const QString folder = dir.filePath(QString::number(devices.size()));
        QDir().mkpath(folder);
        d->prefs = std::make_shared<platform::Preferences>(folder + "/prefs.ini");
        d->prefs->setString("shopify_store_url", store.domain());
        if (connected)
            await(d->secrets->write("shopify_access_token", store.accessToken()));
        // Whichever store is used gets wrapped here, so batch sizes and the commit hook are
        // available with a refusing store too.
        d->documents = std::make_shared<test::RecordingStore>(
            over ? over : std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite")));
        d->auth = std::make_shared<platform::EmbeddedAuthService>(
            dir.filePath("store.sqlite"), QStringLiteral("device-%1").arg(devices.size()));
        d->boxes->init(folder);
        await(d->boxes->open("products_cache"));
        auto overrides = test::shopDeviceOverrides(
            d->prefs, d->secrets, d->documents, d->boxes.get(), store.baseUrl(), [this] { return now; });
        overrides.push_back(state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, d->auth));
        overrides.push_back(state::overrideWithValue<std::shared_ptr<const AreaRegistry>>(areaRegistryProvider, areas));
        d->container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        // Moving the owner into the vector does not move the Device itself, so this reference
        // stays good for the caller.
        Device& made = *d;
        devices.push_back(std::move(d));
        return made;
    }

    void signIn(Device& d)
    {
        // The old value of the flag decides: false on the first call, which registers the account
        // and stores its membership, and true afterwards, when the account exists and a second
        // registration would be wrong.
        if (!std::exchange(registered, true)) {
            const auto user = await(d.auth->registerAccount(kEmail, kPassword));
            await(FirestoreMembershipRepository(d.documents).save(user.uid, {storeId, StoreMembership::kAdmin, kEmail}));
        } else {
            await(d.auth->signIn(kEmail, kPassword));
        }
        d.container->notifier(authNotifierProvider).refresh();
        // The queue's path contains the store id, so the device has to report this id before its
        // queue can be expected to show anything.
        ASSERT_TRUE(processUntil([&] { return d.container->read(listenerStoreIdProvider) == storeId; }));
        d.container->read(pendingPriceLabelCountProvider); // the badge keeps the queue live
    }

    Device& signedInDevice(bool connected = true, std::shared_ptr<platform::DocumentStore> over = nullptr)
    {
        Device& d = device(connected, std::move(over));
        signIn(d);
        return d;
    }

    QString collection() const { return "stores/" + storeId + "/price_label_changes"; }

    // Takes the product's first variant, so the product must already be in the fake store. The
    // prices are those of the label and need not match the store, which lets a test set up a price
    // that has changed since.
    PriceLabelChange entry(const QString& productId, double oldPrice, double newPrice,
        PriceUpdateMode mode = PriceUpdateMode::sellAtRrp, int minutes = 0)
    {
        const QString variantId = store.product(productId).variantIds[0];
        return PriceLabelChange::create("", "Cost Comparison", productId, variantId, store.product(productId).title,
            oldPrice, newPrice, mode, now.addSecs(60 * minutes));
    }

    QString variantOf(const QString& productId) { return store.product(productId).variantIds[0]; }

    static QStringList ids(const QList<PriceLabelChange>& changes)
    {
        QStringList out;
        for (const PriceLabelChange& change : changes)
            out.append(change.id);
        return out;
    }
};

TEST_F(PriceLabelQueue, EveryDeviceSeesTheQueueNewestFirstAndAnUnreadableEntryIsLeftOutAndLoggedOnce)
{
    Device& a = signedInDevice();
    Device& b = signedInDevice();
    const QString gin = store.addProduct("Gin 70cl", {"22.50"});
    const PriceLabelChange older = entry(gin, 20, 22.5, PriceUpdateMode::sellAtRrp, 1);
    const PriceLabelChange newer = entry(gin, 22.5, 24, PriceUpdateMode::sellAtRrp, 2);
    await(a.labels().createFromRrpUpdates({older, newer}));
    ASSERT_TRUE(processUntil([&] { return b.queue().size() == 2; }));
    EXPECT_EQ(ids(b.queue()), (QStringList{newer.id, older.id}));
    EXPECT_EQ(b.container->read(pendingPriceLabelCountProvider), 2);

    // "twenty" is text where a number belongs. The time 21:01:30 lies between the entries of 21:01
    // and 21:02, so if it were readable it would stand in the middle of the list and disturb the
    // order checked below.
    await(a.documents->set(collection() + "/broken",
        {{"id", "broken"}, {"changedAt", "2026-03-06T21:01:30.000"}, {"oldPrice", "twenty"}}));
    const PriceLabelChange latest = entry(gin, 24, 25, PriceUpdateMode::sellAtRrp, 3);
    await(a.labels().createFromRrpUpdates({latest}));
    ASSERT_TRUE(processUntil([&] { return b.queue().size() == 3 && a.queue().size() == 3; }));
    EXPECT_EQ(ids(b.queue()), (QStringList{latest.id, newer.id, older.id}));
    const QString log = platform::CrashLog::read().value_or(QString());
    // Named once by each device that listens, not again for later lists.
    EXPECT_EQ(log.count("the entry broken is left out"), 2);

    // Signed out, the queue is empty and nothing is read.
    Device& outside = device();
    outside.container->read(pendingPriceLabelCountProvider);
    const PriceLabelChange unseen = entry(gin, 25, 26, PriceUpdateMode::sellAtRrp, 4);
    await(a.labels().createFromRrpUpdates({unseen}));
    // Waiting until B shows the new entry makes sure that it has been delivered, so the empty
    // queue of the signed-out device is not just a matter of timing.
    ASSERT_TRUE(processUntil([&] { return b.queue().size() == 4; }));
    EXPECT_TRUE(outside.container->read(listenerStoreIdProvider).isEmpty());
    EXPECT_TRUE(outside.queue().isEmpty());
    EXPECT_EQ(outside.container->read(pendingPriceLabelCountProvider), 0);
}

TEST_F(PriceLabelQueue, BulkAcknowledgeSendsOnlyEntriesStillPendingAndRetriesWithoutOneDeletedMeanwhile)
{
    Device& a = signedInDevice();
    Device& b = signedInDevice();
    const QString gin = store.addProduct("Gin 70cl", {"22.50"});
    QList<PriceLabelChange> changes;
    for (int i = 0; i < 4; ++i)
        changes.append(entry(gin, 20, 22.5, PriceUpdateMode::sellAtRrp, i));
    await(a.labels().createFromRrpUpdates(changes));
    ASSERT_TRUE(processUntil([&] { return b.queue().size() == 4; }));

    // Copied before the clock moves on, to be compared later with the time stored in the entry.
    const QDateTime acknowledgedFirst = now;
    await(a.labels().acknowledge(changes[0].id));
    // B has to see this first, so that the batch sizes checked below do not depend on when the
    // change arrives.
    ASSERT_TRUE(processUntil([&] { return b.entry(changes[0].id)->labelStatus == PriceLabelStatus::acknowledged; }));
    EXPECT_EQ(a.container->read(pendingPriceLabelCountProvider), 3);

    // A rejects the second entry just as B's acknowledgement goes out.
    now = now.addSecs(3600);
    // A deletes through its own recorder, so this deletion does not show up in B's batch sizes.
    b.documents->beforeNextCommit = [&]() -> QCoro::Task<> { co_await a.labels().deleteBatch(QStringList(changes[1].id)); };
    await(b.labels().acknowledgeBulk(ids(changes)));
    // Four ids are passed, but the first entry is already acknowledged, which leaves three. That
    // batch fails as a unit because one of its entries has just been deleted, and the retry
    // carries the remaining two.
    EXPECT_EQ(b.documents->batchSizes, (std::vector<int>{3, 2})); // the first one refused whole

    // Of the four entries one was acknowledged by A, one deleted and two acknowledged by B, so
    // none is left pending.
    ASSERT_TRUE(processUntil([&] { return a.container->read(pendingPriceLabelCountProvider) == 0; }));
    EXPECT_FALSE(a.entry(changes[1].id));
    EXPECT_EQ(a.entry(changes[0].id)->labelAcknowledgedAt, acknowledgedFirst); // not sent again
    for (int i : {2, 3}) {
        EXPECT_EQ(a.entry(changes[i].id)->labelStatus, PriceLabelStatus::acknowledged);
        EXPECT_EQ(a.entry(changes[i].id)->labelAcknowledgedAt, now);
    }
}

TEST_F(PriceLabelQueue, RejectPutsTheOldPriceBackOnlyWhileTheStoreStillHoldsTheLabelsPrice)
{
    Device& a = signedInDevice();
    Device& b = signedInDevice();
    const QString gin = store.addProduct("Gin 70cl", {"27.00"});
    const QString rum = store.addProduct("Rum 70cl", {"30.00"});
    const QString vodka = store.addProduct("Vodka 70cl", {"18.00"});
    store.variant(variantOf(gin)).compareAtPrice = "32.00";
    store.variant(variantOf(rum)).compareAtPrice = "35.00";
    await(a.container->notifier(productsProvider).downloadAll());

    const PriceLabelChange raised = entry(gin, 24.5, 27);
    const PriceLabelChange compareAt = entry(rum, 30, 35, PriceUpdateMode::compareAtRrp);
    // The label says 17 while the store holds 18.00, which stands for a price changed after the
    // label was queued.
    const PriceLabelChange overtaken = entry(vodka, 16, 17);
    // The label's price of 18 equals the store's, so the refusal of this entry comes from its
    // missing earlier price and not from a mismatch.
    PriceLabelChange newProduct = PriceLabelChange::createForNewProduct(
        "Vodka 70cl", vodka, variantOf(vodka), "sup-1", "Northern Spirits", 18, now);
    newProduct.isNewProduct = false; // activated: its old price is still 0
    newProduct.digitalConfirmed = true;
    await(a.labels().createFromRrpUpdates({raised, compareAt, overtaken, newProduct}));
    ASSERT_TRUE(processUntil([&] { return b.queue().size() == 4; }));

    await(a.labels().reject(raised));
    EXPECT_EQ(store.variant(variantOf(gin)).price, "24.50");
    EXPECT_EQ(store.variant(variantOf(gin)).compareAtPrice, "32.00");
    const QJsonObject sent = store.graphqlBodies().last()["variables"].toObject()["variants"].toArray()[0].toObject();
    // Comparing the whole object shows that no compare-at price is sent in this mode, which is why
    // the 32.00 in the store survives. The number 24.5 goes out as text with two decimals.
    EXPECT_EQ(sent, (QJsonObject{{"id", variantOf(gin)}, {"price", "24.50"}}));
    const auto shown = a.container->read(productsProvider);
    ASSERT_TRUE(shown.valueOrNull());
    // Refers into shown, which therefore has to stay in scope for as long as the product is looked
    // at.
    const Catalogue& held = *shown.valueOrNull();
    const auto product = std::find_if(held.begin(), held.end(), [&](const ProductRecord& p) { return p->id == gin; });
    ASSERT_NE(product, held.end());
    // The catalogue was downloaded when the gin cost 27.00 and the test asks for no further
    // download, so the rejection itself has corrected A's copy.
    EXPECT_EQ((*product)->variants[0].price, "24.50");

    await(b.labels().reject(compareAt));
    EXPECT_EQ(store.variant(variantOf(rum)).price, "30.00");
    // In this mode the label's 35 is the compare-at price. It matches the store's 35.00 and is
    // cleared, while the selling price stays at 30.00.
    EXPECT_EQ(store.variant(variantOf(rum)).compareAtPrice, std::nullopt);
    ASSERT_TRUE(processUntil([&] { return a.queue().size() == 2 && b.queue().size() == 2; }));

    // Refused, with nothing changed: a price changed again since, an entry without an
    // earlier price, and a device without the online store.
    const qsizetype requests = store.operations().size();
    EXPECT_EQ(failureOf(a.labels().reject(overtaken)),
        QStringLiteral("The price in Shopify is now \u00a318.00, not this label's \u00a317.00: it has changed since, "
                       "so it is left as it is."));
    EXPECT_EQ(failureOf(a.labels().reject(newProduct)), PriceLabelsNotifier::kNoEarlierPriceMessage);
    // This device is neither connected nor signed in. The entry is handed to reject directly, so
    // an empty queue does not keep the call from reaching its message.
    Device& offline = device(false);
    EXPECT_EQ(failureOf(offline.labels().reject(overtaken)), PriceLabelsNotifier::kNotConnectedMessage);
    // The overtaken entry needs a look at the live price; the other two refusals are decided
    // before a request goes out.
    EXPECT_EQ(store.operations().size(), requests + 1); // the one price read
    EXPECT_EQ(store.variant(variantOf(vodka)).price, "18.00");
    EXPECT_TRUE(a.entry(overtaken.id));
    EXPECT_TRUE(a.entry(newProduct.id));
}

TEST_F(PriceLabelQueue, ARejectWhoseDeletionFailedIsRejectedAgainByDeletingTheEntryAlone)
{
    auto refusing = std::make_shared<test::RefusingStore>(
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite")));
    Device& a = signedInDevice(true, refusing);
    const QString gin = store.addProduct("Gin 70cl", {"27.00"});
    const QString rum = store.addProduct("Rum 70cl", {"30.00"});
    store.variant(variantOf(rum)).compareAtPrice = "35.00";
    const PriceLabelChange raised = entry(gin, 24.5, 27);
    const PriceLabelChange compareAt = entry(rum, 30, 35, PriceUpdateMode::compareAtRrp);
    await(a.labels().createFromRrpUpdates({raised, compareAt}));
    ASSERT_TRUE(processUntil([&] { return a.queue().size() == 2; }));

    for (const PriceLabelChange& change : {raised, compareAt}) {
        // Set again for each entry, as one refused write uses it up: the rejections after the loop
        // succeed without anything being lifted.
        refusing->refuse("price_label_changes");
        EXPECT_EQ(failureOf(a.labels().reject(change)), test::RefusingStore::kRefused);
        ASSERT_TRUE(a.entry(change.id));
    }
    // Both prices were put back before the deletion was refused, so a failure at that point leaves
    // the store restored and the entry still queued.
    EXPECT_EQ(store.variant(variantOf(gin)).price, "24.50");
    EXPECT_EQ(store.variant(variantOf(rum)).compareAtPrice, std::nullopt);

    // The store holds the restored prices: a second rejection writes no price, only
    // removes the entries.
    const qsizetype requests = store.operations().size();
    // The store now holds the old price of 24.50 and not the label's 27. Reject takes this as work
    // already done, unlike a price that matches neither, and goes on to the deletion.
    await(a.labels().reject(raised));
    await(a.labels().reject(compareAt));
    EXPECT_EQ(store.operations().size(), requests + 2); // the two price reads
    ASSERT_TRUE(processUntil([&] { return a.queue().isEmpty(); }));
    EXPECT_EQ(store.variant(variantOf(gin)).price, "24.50");
}

TEST_F(PriceLabelQueue, ADownloadActivatesTheLabelsOfNewProductsNowActiveAtTheirLivePrice)
{
    Device& a = signedInDevice();
    const QString live = store.addProduct("Rum 70cl", {"19.99"});
    const QString draft = store.addProduct("Gin 70cl", {"25.00"}, "DRAFT");
    const QString odd = store.addProduct("Vodka 70cl", {"abc"});
    const auto fresh = [&](const QString& product, const QString& variant, double price) {
        return PriceLabelChange::createForNewProduct(
            store.product(product).title, product, variant, "sup-1", "Northern Spirits", price, now);
    };
    const PriceLabelChange activates = fresh(live, variantOf(live), 18);
    const PriceLabelChange stillDraft = fresh(draft, variantOf(draft), 25);
    // The fake store has no such product, so the download cannot bring it and the label has to
    // stay as it is.
    const PriceLabelChange gone = fresh("gid://shopify/Product/404", "gid://shopify/ProductVariant/404", 9);
    // The product is active, which is enough to activate the label, but there is no such variant
    // to take a live price from, so 21 is kept.
    const PriceLabelChange noVariant = fresh(live, "gid://shopify/ProductVariant/405", 21);
    // The store's price "abc" cannot be read as a number, so the label is activated with its own
    // 15.
    const PriceLabelChange unreadablePrice = fresh(odd, variantOf(odd), 15);
    // Made from the same values as the first entry but already acknowledged, to show that an
    // active product alone does not change a finished label.
    PriceLabelChange done = fresh(live, variantOf(live), 18);
    done.labelStatus = PriceLabelStatus::acknowledged;
    await(a.labels().createFromRrpUpdates({activates, stillDraft, gone, noVariant, unreadablePrice, done}));
    ASSERT_TRUE(processUntil([&] { return a.queue().size() == 6; }));

    await(a.container->notifier(productsProvider).downloadAll());
    // The test makes no activation call of its own here: the download sets it off, and the queue
    // shows the result once the write has come back through the listener.
    ASSERT_TRUE(processUntil([&] { return !a.entry(activates.id)->isNewProduct; }));
    // Starting from the original entry and changing three fields makes the comparison cover the
    // others too, which activation must leave alone. The live 19.99 replaces the label's 18.
    PriceLabelChange expected = activates;
    expected.isNewProduct = false;
    expected.digitalConfirmed = true;
    expected.newPrice = 19.99;
    EXPECT_EQ(*a.entry(activates.id), expected);
    ASSERT_TRUE(processUntil([&] { return !a.entry(unreadablePrice.id)->isNewProduct; }));
    EXPECT_EQ(a.entry(unreadablePrice.id)->newPrice, 15);
    EXPECT_EQ(a.entry(noVariant.id)->newPrice, 21);
    EXPECT_FALSE(a.entry(noVariant.id)->isNewProduct);
    EXPECT_EQ(*a.entry(stillDraft.id), stillDraft);
    EXPECT_EQ(*a.entry(gone.id), gone);
    EXPECT_EQ(*a.entry(done.id), done);
    // An empty argument activates nothing and gives 0, although the labels of the draft and of the
    // missing product are still waiting.
    EXPECT_EQ(await(a.labels().activateNewProductLabels({})), 0);
}

TEST_F(PriceLabelQueue, AFailedActivationOrAuditWriteIsLoggedAndTheDownloadGoesOn)
{
    auto refusing = std::make_shared<test::RefusingStore>(
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite")));
    Device& a = signedInDevice(true, refusing);
    const QString live = store.addProduct("Rum 70cl", {"19.99"});
    const PriceLabelChange fresh =
        PriceLabelChange::createForNewProduct("Rum 70cl", live, variantOf(live), "sup-1", "Northern Spirits", 18, now);
    await(a.labels().createFromRrpUpdates({fresh}));
    ASSERT_TRUE(processUntil([&] { return a.queue().size() == 1; }));

    refusing->refuse("price_label_changes");
    // That this await returns normally is part of the test: the refused label write must not turn
    // into a failed download, and the product still arrives.
    await(a.container->notifier(productsProvider).downloadAll());
    EXPECT_EQ(a.container->read(productsProvider).valueOrNull()->size(), 1);
    EXPECT_TRUE(platform::CrashLog::read().value_or(QString()).contains(
        "New-product label activation failed: " + test::RefusingStore::kRefused));
    // The refused write left the entry as it was, still marked as new.
    EXPECT_TRUE(a.entry(fresh.id)->isNewProduct);

    refusing->refuse("price_audit");
    const PriceChangeAudit record = PriceChangeAudit::create(
        "session-1", "sup-1", "Northern Spirits", variantOf(live), "Rum 70cl", PriceChangeType::costPrice, 10, 11, now);
    // Unlike the failed activation, this failure reaches the caller as well as the log. The 1 in
    // the logged message matches the single record passed here.
    EXPECT_EQ(failureOf(a.container->notifier(priceAuditProvider).recordChanges({record})), test::RefusingStore::kRefused);
    const QString log = platform::CrashLog::read().value_or(QString());
    EXPECT_TRUE(log.contains("price-audit"));
    EXPECT_TRUE(log.contains("1 price changes were not recorded in the audit: " + test::RefusingStore::kRefused));
}

} // namespace
