/*
 * Drives the supplier suggestions from stored rows and a fixed shop catalogue, and checks the
 * matches, the cache beside them and what makes them run again. A test seeds rows into the store,
 * starts the device and listens, which sets the matching going in batches on the global thread
 * pool. Results reach the notifier's state first and the suggestion box later, so cache checks
 * poll. Box entries carry a stamp made from the catalogue time and the vocabulary, and an entry
 * with another stamp is matched afresh. Some tests block the pool to change rows, or stop the
 * device, while work is still waiting.
 */
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/auth_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/catalogue_device.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/firestore_membership_repository.h"
#include "services/suppliers/suggestion_cache.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::catalogueRow;
using ravelin::test::processUntil;

namespace {

const QString kSuggestionsStoreId = QStringLiteral("store_a");

// Builds a shop product whose variant ids follow from its number: product \"1\" with two titles
// gets variants ending in 101 and 102. An empty vendor leaves the field unset.
ProductRecord product(const QString& number, const QString& title, const QStringList& variantTitles = {"70cl"},
    const QString& vendor = QString())
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/" + number;
    p.title = title;
    if (!vendor.isEmpty())
        p.vendor = vendor;
    for (qsizetype i = 0; i < variantTitles.size(); ++i) {
        ProductVariant v;
        v.id = "gid://shopify/ProductVariant/" + number + "0" + QString::number(i + 1);
        v.title = variantTitles.at(i);
        p.variants.append(v);
    }
    return makeProductRecord(p);
}

// The id that product() gives to the first variant: \"1000\" gives the one ending in 100001. It
// must keep to the same pattern as the loop there.
QString variantOf(const QString& number) { return "gid://shopify/ProductVariant/" + number + "01"; }

// A made-up distillery name, one per number: each row below matches its own product.
QString nameOf(int i)
{
    // Writes the number in base 26 with the lowest digit first, as three letters: 1 gives Qubaa
    // and 27 gives Qubba. Names repeat from 26 * 26 * 26 = 17576 on, far above the counts used
    // here.
    QString word = QStringLiteral("Qu");
    for (int k = 0; k < 3; ++k, i /= 26)
        word += QChar(u'a' + i % 26);
    return word;
}

// Rows of supplier S1 and shop products that match one to one, row i to product 1000 + i.
std::pair<QList<SupplierProduct>, Catalogue> matchingPairs(int count)
{
    QList<SupplierProduct> rows;
    Catalogue shop;
    for (int i = 0; i < count; ++i) {
        rows.append(catalogueRow("S1", QString("C%1").arg(i), nameOf(i) + " Malt 70cl"));
        shop.append(product(QString::number(1000 + i), nameOf(i) + " Single Malt"));
    }
    return {rows, shop};
}

// Holds every thread of the global pool, once, until released (at the latest when it
// goes), so that work sent to the pool meanwhile waits.
class PoolHold {
public:
    // A failed ASSERT leaves the test early; the blocked threads are then let go from here.
    ~PoolHold() { release(); }
    // Starts as many blockers as the pool has threads, each waiting for one permit. The taken flag
    // stays set after a release, so a listener that calls this for every batch holds the pool just
    // the first time.
    void hold()
    {
        if (taken_)
            return;
        taken_ = true;
        blockers_ = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < blockers_; ++i)
            QThreadPool::globalInstance()->start([this] { gate_.acquire(); });
    }
    bool taken() const { return taken_; }
    // Gives one permit per blocker and sets the count to zero, so the destructor's call after an
    // explicit release adds none.
    void release() { gate_.release(std::exchange(blockers_, 0)); }

private:
    QSemaphore gate_;
    bool taken_ = false;
    int blockers_ = 0;
};

class SupplierSuggestions : public ::testing::Test {
protected:
    SupplierSuggestions() { platform::CrashLog::init(); }

    // Writes straight to the store, past the device. Rows seeded after the start are therefore not
    // seen until the catalogue is refreshed.
    void seed(const QList<SupplierProduct>& rows)
    {
        for (const SupplierProduct& row : rows)
            await(local->set("stores/" + kSuggestionsStoreId + "/supplier_catalogue/" + row.id, row.toMap()));
    }
    void start(Catalogue products, const QString& supplierId = QStringLiteral("S1"))
    {
        // The shop's products are handed over as loaded data, so no online client is needed. The
        // auth service is the fixture's own, so that a test can register an account on it and have
        // the device see it.
        device.start({local, kSuggestionsStoreId, nullptr,
            {state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(std::move(products))),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth)}});
        ASSERT_TRUE(device.loadedFromStore());
        // The suggestions are kept while something listens, as the catalogue tab does.
        listening = device.container().listen(supplierSuggestionsProvider(supplierId), [](const auto&, const auto&) {});
    }
    SupplierSuggestionsNotifier& suggestions(const QString& supplierId = QStringLiteral("S1"))
    {
        return device.container().notifier(supplierSuggestionsProvider(supplierId));
    }
    // Sorted, so that lists of ids can be compared whatever order the state keeps them in.
    QStringList suggested()
    {
        QStringList ids = suggestions().state().keys();
        ids.sort();
        return ids;
    }
    bool matching(const QString& supplierId = QStringLiteral("S1"))
    {
        return device.container().read(suggestionsMatchingProvider(supplierId));
    }
    // Waits until every listed row has a suggestion and the matching is over.
    bool settledOn(QStringList ids)
    {
        ids.sort();
        // Both conditions are needed: the ids may already agree while a later batch is still to
        // come, and no matching may be going on before the first result.
        return processUntil([&] { return suggested() == ids && !matching(); }, 20000);
    }
    // Gives an empty map when the supplier has no entry, and also when the entry is not a map, as
    // with the corrupt one below.
    QVariantMap cachedOf(const QString& supplierId) { return device.suggestionBox().get("supplier_" + supplierId).toMap(); }
    // The stamp that an S1 entry is expected to carry. The defaults stand for no known download
    // time and an unchanged vocabulary.
    QString stamp(const std::optional<QDateTime>& cachedAt = std::nullopt, const MappingConfig& config = {})
    {
        return suggestionStamp(cachedAt, config, "S1", {});
    }

    // Destruction runs from the bottom up: the subscription ends before the device it listens on,
    // and the directory goes last, after the store and the auth service that use a file in it.
    QTemporaryDir dir;
    std::shared_ptr<platform::DocumentStore> local
        = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    std::shared_ptr<platform::EmbeddedAuthService> auth
        = std::make_shared<platform::EmbeddedAuthService>(dir.filePath("store.sqlite"), "device-a");
    test::CatalogueDevice device;
    state::Subscription listening;
};

TEST_F(SupplierSuggestions, UnmappedStockedRowsGetTheirBestMatchCachedAndLoseItWhenMapped)
{
    SupplierProduct caolIla = catalogueRow("S1", QString("C12"), "Caol Ila 12yo 70cl");
    SupplierProduct ardbeg = catalogueRow("S1", QString("A10"), "Ardbeg 10yo 70cl");
    SupplierProduct mapped = catalogueRow("S1", QString("M"), "Ardbeg 10yo 70cl Mapped");
    mapped.shopifyProductId = "gid://shopify/Product/9";
    mapped.shopifyVariantId = variantOf("9");
    SupplierProduct notStocked = catalogueRow("S1", QString("N"), "Ardbeg 10yo 70cl");
    notStocked.notStocked = true;
    SupplierProduct archived = catalogueRow("S1", QString("X"), "Ardbeg 10yo 70cl");
    archived.archived = true;
    const SupplierProduct other = catalogueRow("S2", QString("O"), "Ardbeg 10yo 70cl");
    // Of these six rows just the first two qualify. The others are mapped, not stocked, archived
    // or of another supplier, though their titles would match the Ardbeg too.
    seed({caolIla, ardbeg, mapped, notStocked, archived, other});
    start({product("1", "Caol Ila 12 Year Old Single Malt"), product("2", "Ardbeg 10 Year Old")});

    ASSERT_TRUE(settledOn({caolIla.id, ardbeg.id})) << suggested().join(", ").toStdString();
    const ProductMatch best = suggestions().state().value(caolIla.id);
    EXPECT_EQ(best.variant.id, variantOf("1"));
    EXPECT_EQ(best.confidence, MatchConfidence::high);
    EXPECT_EQ(best.reason, "distillery+age+size match (110 pts)");
    // The state is shown before the cache is written, so the box is polled and not read once.
    ASSERT_TRUE(processUntil([&] { return cachedOf("S1").size() == 2; }));
    EXPECT_EQ(SuggestionCacheEntry::fromMap(cachedOf("S1").value(caolIla.id).toMap()),
        (SuggestionCacheEntry{"gid://shopify/Product/1", variantOf("1"), MatchConfidence::high, 110,
            "distillery+age+size match (110 pts)", stamp()}));

    // The suggestion is gone as soon as the call returns, without a turn of the event loop; the
    // cached entry follows later.
    suggestions().confirmMapping(caolIla.id);
    EXPECT_EQ(suggested(), QStringList{ardbeg.id});
    ASSERT_TRUE(processUntil([&] { return cachedOf("S1").keys() == QStringList{ardbeg.id}; }));

    // Mapping a row, or marking it not stocked, drops its suggestion; clearing the
    // mark brings one back.
    device.catalogue().saveMapping(ardbeg.id, "gid://shopify/Product/2", variantOf("2"));
    EXPECT_TRUE(suggested().isEmpty());
    EXPECT_TRUE(processUntil([&] { return cachedOf("S1").isEmpty(); }));
    device.catalogue().clearMapping(ardbeg.id);
    EXPECT_TRUE(settledOn({ardbeg.id}));
    device.catalogue().markNotStocked(ardbeg.id);
    EXPECT_TRUE(suggested().isEmpty());
    EXPECT_TRUE(processUntil([&] { return cachedOf("S1").isEmpty(); }));
    // This row was seeded as not stocked and had no suggestion so far. Ardbeg is marked by now, so
    // the new one stands alone.
    device.catalogue().clearNotStocked(notStocked.id);
    EXPECT_TRUE(settledOn({notStocked.id}));
}

TEST_F(SupplierSuggestions, RowsAreMatchedInBatchesOf300)
{
    // 650 rows make two full batches and a rest: 300, 300 and 50, so the state may be seen at 300,
    // 600 and 650.
    const auto [rows, shop] = matchingPairs(650);
    seed(rows);
    QList<qsizetype> sizes;
    QList<bool> flags;
    start(shop);
    const state::Subscription growing = device.container().listen(supplierSuggestionsProvider("S1"),
        [&](const auto&, const SupplierSuggestionsNotifier::Suggestions& now) { sizes.append(now.size()); });
    // Records every change of the flag, since matching is over again by the time the wait below
    // returns.
    const state::Subscription flag = device.container().listen(
        suggestionsMatchingProvider("S1"), [&](const auto&, bool now) { flags.append(now); }, true);
    ASSERT_TRUE(processUntil([&] { return suggestions().state().size() == 650 && !matching(); }, 30000));
    EXPECT_TRUE(flags.contains(true));
    // The state grows by whole batches, the first shown as soon as it is found.
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.first(), 300);
    EXPECT_EQ(sizes.last(), 650);
    // Sizes must be batch totals and must rise. A listener told of 300 and then 650 passes as
    // well, but one that sees a half-shown batch, or a state that shrinks, does not.
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        EXPECT_TRUE(sizes[i] == 300 || sizes[i] == 600 || sizes[i] == 650) << sizes[i];
        if (i > 0) {
            EXPECT_GT(sizes[i], sizes[i - 1]);
        }
    }
    // Batches must not mix up rows and results: row 5 has to get product 1005, whose variant ends
    // in 100501.
    for (int i = 0; i < 650; ++i)
        ASSERT_EQ(suggestions().state().value(rows[i].id).variant.id, variantOf(QString::number(1000 + i)));
}

TEST_F(SupplierSuggestions, TheCacheServesItsStampAndANewCatalogueTimeMatchesAllAgain)
{
    const SupplierProduct caolIla = catalogueRow("S1", QString("C12"), "Caol Ila 12yo 70cl");
    const SupplierProduct ardbeg = catalogueRow("S1", QString("A10"), "Ardbeg 10yo 70cl");
    const SupplierProduct gone = catalogueRow("S1", QString("G"), "Ardbeg 10yo 70cl");
    seed({caolIla, ardbeg, gone});
    // One entry as cached, one of another stamp, one for a variant that has gone.
    device.suggestionBox().put("supplier_S1",
        QVariantMap{{caolIla.id, SuggestionCacheEntry{"gid://shopify/Product/2", variantOf("2"), MatchConfidence::low, 40,
                                     "from the cache", stamp()}.toMap()},
            {ardbeg.id, SuggestionCacheEntry{"gid://shopify/Product/1", variantOf("1"), MatchConfidence::low, 40, "older",
                            "v3||other"}.toMap()},
            {gone.id, SuggestionCacheEntry{"gid://shopify/Product/9", variantOf("9"), MatchConfidence::low, 40, "gone",
                          stamp()}.toMap()}});
    start({product("1", "Caol Ila 12 Year Old"), product("2", "Ardbeg 10 Year Old")});

    ASSERT_TRUE(settledOn({caolIla.id, ardbeg.id, gone.id}));
    // The cached entry names the Ardbeg bottle for a Caol Ila row, which matching would not
    // choose. That its reason is still there shows that the row was answered by the cache.
    EXPECT_EQ(suggestions().state().value(caolIla.id).reason, "from the cache");
    EXPECT_EQ(suggestions().state().value(ardbeg.id).reason, "distillery+age+size match (110 pts)");
    // The cached variant is not in the shop, so the right stamp alone did not save the entry; the
    // row was matched again and got the Ardbeg.
    EXPECT_EQ(suggestions().state().value(gone.id).variant.id, variantOf("2"));

    // A new download of the catalogue: every suggestion is worked out again.
    const QDateTime downloaded(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
    // The download time is part of the stamp, so setting it makes all three cached entries out of
    // date at once.
    device.container().notifier(productsCachedAtProvider).set(downloaded);
    ASSERT_TRUE(processUntil([&] {
        return suggestions().state().value(caolIla.id).reason == "distillery+age+size match (110 pts)" && !matching();
    }));
    ASSERT_TRUE(processUntil([&] {
        const QVariantMap cached = cachedOf("S1");
        return cached.size() == 3
            && std::all_of(cached.cbegin(), cached.cend(),
                [&](const QVariant& entry) { return entry.toMap().value("st") == stamp(downloaded); });
    }));

    // Redoing them drops the cache first.
    device.suggestionBox().put("supplier_S1", QVariantMap{});
    // The box was emptied by hand, so the three entries found at the end must come from this run.
    // Once the future is done the state is complete and the flag is off, but the cache may still
    // be on its way.
    await(suggestions().recomputeAll());
    EXPECT_EQ(suggested().size(), 3);
    EXPECT_FALSE(matching());
    EXPECT_TRUE(processUntil([&] { return cachedOf("S1").size() == 3; }));
}

TEST_F(SupplierSuggestions, MappingARowRematchesTheRowsSuggestingItsVariant)
{
    const SupplierProduct first = catalogueRow("S1", QString("A"), nameOf(1) + " Malt 70cl");
    const SupplierProduct second = catalogueRow("S1", QString("B"), nameOf(1) + " Malt 70cl");
    const SupplierProduct third = catalogueRow("S1", QString("C"), nameOf(2) + " Malt 70cl");
    seed({first, second, third});
    // The 70cl bottle is the best match of the first two rows, the one without a size next.
    start({product("1", nameOf(1) + " Single Malt"), product("2", nameOf(1) + " Single Malt", {"Default Title"}),
        product("3", nameOf(2) + " Single Malt")});
    ASSERT_TRUE(settledOn({first.id, second.id, third.id}));
    EXPECT_EQ(suggestions().state().value(second.id).variant.id, variantOf("1"));

    // The first row takes variant 1, which the second also suggests. A variant that is mapped is
    // no longer on offer, so the second row has to move to variant 2, while the third keeps its
    // own.
    device.catalogue().saveMapping(first.id, "gid://shopify/Product/1", variantOf("1"));
    EXPECT_FALSE(suggestions().state().contains(first.id));
    ASSERT_TRUE(processUntil(
        [&] { return suggestions().state().value(second.id).variant.id == variantOf("2") && !matching(); }));
    ASSERT_TRUE(processUntil([&] {
        // Two entries are left, for the second and third rows, and \"v\" holds the variant id of
        // an entry.
        return cachedOf("S1").size() == 2 && cachedOf("S1").value(second.id).toMap().value("v") == variantOf("2");
    }));

    device.catalogue().markNotStocked(third.id);
    EXPECT_FALSE(suggestions().state().contains(third.id));
    EXPECT_TRUE(processUntil([&] { return cachedOf("S1").keys() == QStringList{second.id}; }));
}

TEST_F(SupplierSuggestions, ACorruptCacheGivesAFullRunAndIsReplaced)
{
    const SupplierProduct caolIla = catalogueRow("S1", QString("C12"), "Caol Ila 12yo 70cl");
    seed({caolIla});
    // A plain string where a map of entries is expected. It reads as an empty map, so the final
    // check passes only once a real map has replaced it.
    device.suggestionBox().put("supplier_S1", QStringLiteral("{not json"));
    start({product("1", "Caol Ila 12 Year Old")});
    ASSERT_TRUE(settledOn({caolIla.id}));
    EXPECT_TRUE(processUntil([&] { return cachedOf("S1").keys() == QStringList{caolIla.id}; }));
}

TEST_F(SupplierSuggestions, VendorHintsComeFromTheSuppliersRecordAndItsChangeMatchesAgain)
{
    const SupplierProduct own = catalogueRow("S1", QString("K"), "Kestrel Navy Gin 70cl");
    const SupplierProduct unknown = catalogueRow("S2", QString("K"), "Kestrel Navy Gin 70cl");
    seed({own, unknown});
    start({product("1", "Kestrel Navy Gin", {"70cl"}, "Kestrel Distillers")});
    const auto user = await(auth->registerAccount("ann@example.com", "correct horse"));
    // The membership ties the account to the store. After the refresh the wait below makes sure
    // that the signed-in store id has come through before a supplier is added.
    await(FirestoreMembershipRepository(local).save(user.uid, {kSuggestionsStoreId, StoreMembership::kAdmin, "ann@example.com"}));
    device.container().notifier(authNotifierProvider).refresh();
    ASSERT_TRUE(processUntil([&] { return device.container().read(listenerStoreIdProvider) == kSuggestionsStoreId; }));
    Supplier supplier = Supplier::create("Kestrel Wholesale");
    // The id has to be that of the rows' supplier, or the record would give S1 no hints.
    supplier.id = "S1";
    // Differs from the product's vendor in case and by a trailing space, and is still expected to
    // count as the same vendor.
    supplier.shopifyVendors = {"kestrel distillers "};
    await(device.container().notifier(suppliersProvider).add(supplier));
    // The start listens to S1 alone, so S2 needs a listener of its own for its suggestions to be
    // kept.
    const state::Subscription second = device.container().listen(supplierSuggestionsProvider("S2"), [](const auto&, const auto&) {});

    // The vendor became one of S1's hints: 20 points more than for S2, which has no record.
    ASSERT_TRUE(processUntil([&] {
        // Both rows have the same title, so the scores differ by the vendor hint alone: 141 + 20 =
        // 161.
        return suggestions("S2").state().value(unknown.id).score == 141
            && suggestions("S1").state().value(own.id).score == 161 && !matching("S1") && !matching("S2");
    })) << suggestions("S1").state().value(own.id).score;
}

TEST_F(SupplierSuggestions, AChangeOfTheVocabularyMatchesTheRowsAgain)
{
    const SupplierProduct misspelt = catalogueRow("S1", QString("CI"), "Coal Ila 70cl");
    const SupplierProduct ardbeg = catalogueRow("S1", QString("A10"), "Ardbeg 10yo 70cl");
    seed({misspelt, ardbeg});
    start({product("1", "Caol Ila Single Malt"), product("2", "Ardbeg 10 Year Old")});
    // Only the Ardbeg is found: without an alias, \"Coal Ila\" does not lead to the Caol Ila
    // product.
    ASSERT_TRUE(settledOn({ardbeg.id}));
    // The row that found nothing is kept as such beside the cache.
    ASSERT_TRUE(processUntil([&] {
        return device.suggestionBox().get("unmatched_S1").toMap().value("ids").toStringList() == QStringList{misspelt.id};
    }));

    MappingConfigNotifier& config = device.container().notifier(mappingConfigProvider);
    ASSERT_TRUE(processUntil([&] { return config.isRead(); }));
    // Nothing asks for a new run here; the changed vocabulary alone must set it off.
    await(config.addDistilleryAlias("Caol Ila", "Coal Ila"));
    ASSERT_TRUE(settledOn({misspelt.id, ardbeg.id}));
    EXPECT_EQ(suggestions().state().value(misspelt.id).variant.id, variantOf("1"));
    // Builds the expected stamp from a fresh vocabulary with the same alias, so equal words must
    // give equal stamps.
    const QString aliased = stamp(std::nullopt, MappingConfig().withDistilleryAlias("Caol Ila", "Coal Ila"));
    EXPECT_TRUE(processUntil([&] { return cachedOf("S1").value(misspelt.id).toMap().value("st") == aliased; }));
    // With no unmatched row left, the entry is removed and not kept as an empty list.
    EXPECT_TRUE(processUntil([&] { return !device.suggestionBox().contains("unmatched_S1"); }));

    // A substitution and a recompute use the new words too.
    const SupplierProduct coded = catalogueRow("S1", QString("AB"), "AB 10yo 70cl");
    seed({coded});
    // The coded row was written behind the device's back, so the catalogue has to read the store
    // again before it can be matched.
    await(device.catalogue().refresh());
    // Holds for S1 alone and makes \"AB 10yo 70cl\" match like \"Ardbeg 10yo 70cl\". Both rows may
    // suggest variant 2, as neither is mapped.
    await(config.addSupplierSubstitution("S1", "AB", "Ardbeg"));
    await(suggestions().recomputeAll());
    EXPECT_EQ(suggestions().state().value(coded.id).variant.id, variantOf("2"));
}

TEST_F(SupplierSuggestions, TheNextStartMatchesNothingTheCacheAnswers)
{
    QList<SupplierProduct> rows;
    Catalogue shop;
    for (int i = 0; i < 700; ++i) {
        rows.append(catalogueRow("S1", QString("C%1").arg(i), nameOf(i) + " Malt 70cl"));
        // Every seventh row, 0, 7 and so on to 693, gets no product: 100 rows without a match and
        // 600 with one.
        if (i % 7)
            shop.append(product(QString::number(1000 + i), nameOf(i) + " Single Malt"));
    }
    seed(rows);
    start(shop);
    ASSERT_TRUE(processUntil([&] { return suggestions().state().size() == 600 && !matching(); }, 30000));
    // Both parts must be in the box before the device stops. Rows missing from either would have
    // to be matched at the next start, and the flag would go up.
    ASSERT_TRUE(processUntil([&] {
        return cachedOf("S1").size() == 600
            && device.suggestionBox().get("unmatched_S1").toMap().value("ids").toList().size() == 100;
    }));
    // The subscription belongs to the device's container, so it is ended before the device stops.
    listening = {};
    device.stop();

    QList<bool> flags;
    start(shop);
    const state::Subscription flag = device.container().listen(
        suggestionsMatchingProvider("S1"), [&](const auto&, bool now) { flags.append(now); }, true);
    ASSERT_TRUE(processUntil([&] { return suggestions().state().size() == 600; }, 30000));
    // Leaves time for a late run to show itself, since a flag that has not gone up yet proves
    // nothing.
    test::processFor(200);
    EXPECT_FALSE(flags.contains(true)) << "every row was answered by the cache";
}

TEST_F(SupplierSuggestions, RowsChangedWhileBatchesRunNeverKeepASuggestion)
{
    const auto [rows, shop] = matchingPairs(1500);
    seed(rows);
    // When the first batch is shown the thread pool is held, so that the run is still
    // going when one row already suggested and one still queued are mapped, and a
    // queued one is marked not stocked.
    PoolHold pool;
    start(shop);
    // Called for every change of the state; the first one with suggestions blocks the pool, and
    // the later batches have to wait behind the blockers.
    const state::Subscription hold = device.container().listen(
        supplierSuggestionsProvider("S1"), [&](const auto&, const SupplierSuggestionsNotifier::Suggestions& now) {
            if (!now.isEmpty())
                pool.hold();
        });
    ASSERT_TRUE(processUntil([&] { return pool.taken(); }, 20000));
    const QString suggestedId = suggestions().state().keys().first();
    QString queuedId;
    QString markedId;
    // Goes from the end of the list, where rows are least likely to be matched yet. The first row
    // without a suggestion is to be mapped, the second to be marked, and then the loop ends.
    for (auto it = rows.crbegin(); it != rows.crend() && markedId.isEmpty(); ++it) {
        if (suggestions().state().contains(it->id))
            continue;
        (queuedId.isEmpty() ? queuedId : markedId) = it->id;
    }
    // If the run were already over, the changes below would not meet any waiting batch.
    ASSERT_TRUE(matching());
    // The two mappings use the variants of rows 0 and 1, whichever rows were picked, so those two
    // rows may lose their match as well.
    device.catalogue().saveMapping(suggestedId, "gid://shopify/Product/1000", variantOf("1000"));
    device.catalogue().saveMapping(queuedId, "gid://shopify/Product/1001", variantOf("1001"));
    device.catalogue().markNotStocked(markedId);
    EXPECT_FALSE(suggestions().state().contains(suggestedId));
    pool.release();

    // Three rows were changed and up to two more lose their variant to the mappings: 1500 - 3 - 2
    // = 1495. The number is higher if the suggested row is itself row 0 or 1, hence the lower
    // bound.
    ASSERT_TRUE(processUntil([&] { return !matching() && suggestions().state().size() >= 1495; }, 20000))
        << suggestions().state().size();
    for (const QString& id : {suggestedId, queuedId, markedId})
        EXPECT_FALSE(suggestions().state().contains(id)) << id.toStdString();
    // Batches that were waiting when the mappings were made must not bring back a variant that has
    // been taken since.
    for (const ProductMatch& match : suggestions().state()) {
        EXPECT_NE(match.variant.id, variantOf("1000"));
        EXPECT_NE(match.variant.id, variantOf("1001"));
    }
    // Clearing the mark brings its row a suggestion again.
    device.catalogue().clearNotStocked(markedId);
    EXPECT_TRUE(processUntil([&] { return suggestions().state().contains(markedId) && !matching(); }))
        << suggestions().state().size();
}

TEST_F(SupplierSuggestions, APlanStillBeingMadeWhenTheDeviceStopsIsLetGoSafely)
{
    const auto [rows, shop] = matchingPairs(20);
    seed(rows);
    start(shop);
    ASSERT_TRUE(processUntil([&] { return suggestions().state().size() == 20 && !matching(); }, 20000));
    // A mapping has the rows planned again, on a pool held until the device has gone.
    PoolHold pool;
    pool.hold();
    device.catalogue().saveMapping(rows.first().id, "gid://shopify/Product/1000", variantOf("1000"));
    // The mapped row leaves the state at once, while the new plan still waits behind the blockers.
    ASSERT_TRUE(processUntil([&] { return !suggestions().state().contains(rows.first().id); }));
    listening = {};
    device.stop();
    pool.release();
    // The release has to come first, or this would wait for the blockers without end. Afterwards
    // the plan is done and what it posted is ready to be delivered.
    QThreadPool::globalInstance()->waitForDone();
    // The plan comes back to a notifier that is gone, and is let go without it.
    QCoreApplication::sendPostedEvents();
    // No expectation follows: the test passes by getting through the delivery after the device has
    // stopped.
    QCoreApplication::processEvents();
}

} // namespace
