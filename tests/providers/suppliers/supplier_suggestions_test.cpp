#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/catalogue_device.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "services/suppliers/suggestion_cache.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::catalogueRow;
using ravelin::test::processUntil;

namespace {

const QString kSuggestionsStoreId = QStringLiteral("store_a");

ProductRecord product(const QString& number, const QString& title, int variants = 1)
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/" + number;
    p.title = title;
    for (int i = 1; i <= variants; ++i) {
        ProductVariant v;
        v.id = "gid://shopify/ProductVariant/" + number + "0" + QString::number(i);
        v.title = variants == 1 ? ProductVariant::kDefaultTitle : QString::number(i * 10) + "cl";
        p.variants.append(v);
    }
    return makeProductRecord(p);
}

// Holds every thread of the global pool, once, until released (at the latest when it
// goes), so that work sent to the pool meanwhile waits.
class PoolHold {
public:
    ~PoolHold() { release(); }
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
    void release() { gate_.release(std::exchange(blockers_, 0)); }

private:
    QSemaphore gate_;
    bool taken_ = false;
    int blockers_ = 0;
};

class SupplierSuggestions : public ::testing::Test {
protected:
    SupplierSuggestions() { platform::CrashLog::init(); }

    void seed(const QList<SupplierProduct>& rows)
    {
        for (const SupplierProduct& row : rows)
            await(local->set("stores/" + kSuggestionsStoreId + "/supplier_catalogue/" + row.id, row.toMap()));
    }
    void start(Catalogue products)
    {
        device.start({local, kSuggestionsStoreId, nullptr,
            {state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(std::move(products)))}});
        ASSERT_TRUE(device.loadedFromStore());
        // The suggestions are kept while something listens, as the catalogue tab does.
        listening = device.container().listen(supplierSuggestionsProvider("S1"), [](const auto&, const auto&) {});
    }
    SupplierSuggestionsNotifier& suggestions() { return device.container().notifier(supplierSuggestionsProvider("S1")); }
    QStringList suggested()
    {
        QStringList ids = suggestions().state().keys();
        ids.sort();
        return ids;
    }
    bool matching() { return device.container().read(suggestionsMatchingProvider("S1")); }
    QVariantMap cachedOf(const QString& supplierId) { return device.suggestionBox().get("supplier_" + supplierId).toMap(); }

    QTemporaryDir dir;
    std::shared_ptr<platform::DocumentStore> local
        = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    test::CatalogueDevice device;
    state::Subscription listening;
    const Catalogue products{product("1", "Glengassaugh 12 Year Old"), product("2", "Old Tom Gin")};
};

TEST_F(SupplierSuggestions, UnmappedStockedRowsGetTheirBestMatchCachedAndLoseItWhenMapped)
{
    SupplierProduct glen = catalogueRow("S1", QString("G12"), "Glengassaugh 12 Year Old");
    SupplierProduct gin = catalogueRow("S1", QString("OT"), "Old Tom Gin");
    SupplierProduct mapped = catalogueRow("S1", QString("M"), "Old Tom Gin Mapped");
    mapped.shopifyProductId = "gid://shopify/Product/2";
    mapped.shopifyVariantId = "gid://shopify/ProductVariant/201";
    SupplierProduct notStocked = catalogueRow("S1", QString("N"), "Old Tom Gin Not Stocked");
    notStocked.notStocked = true;
    SupplierProduct archived = catalogueRow("S1", QString("A"), "Old Tom Gin Archived");
    archived.archived = true;
    const SupplierProduct other = catalogueRow("S2", QString("X"), "Old Tom Gin");
    seed({glen, gin, mapped, notStocked, archived, other});
    start(products);

    ASSERT_TRUE(processUntil([&] { return suggested() == QStringList({glen.id, gin.id}) && !matching(); }))
        << suggested().join(", ").toStdString();
    const ProductMatch best = suggestions().state().value(glen.id);
    EXPECT_EQ(best.variant.id, "gid://shopify/ProductVariant/101");
    EXPECT_EQ(best.confidence, MatchConfidence::high);
    ASSERT_TRUE(processUntil([&] { return cachedOf("S1").size() == 2; }));
    const SuggestionCacheEntry entry = SuggestionCacheEntry::fromMap(cachedOf("S1").value(glen.id).toMap());
    EXPECT_EQ(entry, (SuggestionCacheEntry{"gid://shopify/Product/1", "gid://shopify/ProductVariant/101",
                         MatchConfidence::high, 100, "4 of 4 words shared", SupplierSuggestionsNotifier::stampOf({})}));

    suggestions().confirmMapping(glen.id);
    EXPECT_EQ(suggested(), QStringList{gin.id});
    ASSERT_TRUE(processUntil([&] { return cachedOf("S1").keys() == QStringList{gin.id}; }));

    // Mapping a row, or marking it not stocked, drops its suggestion; clearing the
    // mark brings one back.
    device.catalogue().saveMapping(gin.id, "gid://shopify/Product/2", "gid://shopify/ProductVariant/201");
    EXPECT_TRUE(suggested().isEmpty());
    device.catalogue().clearNotStocked(notStocked.id);
    EXPECT_TRUE(processUntil([&] { return suggested() == QStringList{notStocked.id}; }));
    device.catalogue().clearMapping(gin.id);
    QStringList both{gin.id, notStocked.id};
    both.sort();
    EXPECT_TRUE(processUntil([&] { return suggested() == both; })) << suggested().join(", ").toStdString();
}

TEST_F(SupplierSuggestions, TheCacheIsReadFirstAndRecomputeAllMatchesAgain)
{
    const SupplierProduct glen = catalogueRow("S1", QString("G12"), "Glengassaugh 12 Year Old");
    const SupplierProduct gin = catalogueRow("S1", QString("OT"), "Old Tom Gin");
    const SupplierProduct gone = catalogueRow("S1", QString("X"), "Old Tom Gin X");
    seed({glen, gin, gone});
    const QString stamp = SupplierSuggestionsNotifier::stampOf({});
    // One entry as cached, one of other substitutions, one for a variant that has gone.
    device.suggestionBox().put("supplier_S1",
        QVariantMap{{glen.id, SuggestionCacheEntry{"gid://shopify/Product/2", "gid://shopify/ProductVariant/201",
                                  MatchConfidence::low, 40, "from the cache", stamp}.toMap()},
            {gin.id, SuggestionCacheEntry{"gid://shopify/Product/1", "gid://shopify/ProductVariant/101",
                         MatchConfidence::low, 40, "older words", "words-1/other"}.toMap()},
            {gone.id, SuggestionCacheEntry{"gid://shopify/Product/9", "gid://shopify/ProductVariant/901",
                          MatchConfidence::low, 40, "gone", stamp}.toMap()}});
    start(products);

    ASSERT_TRUE(processUntil([&] { return suggested().size() == 3 && !matching(); }));
    EXPECT_EQ(suggestions().state().value(glen.id).reason, "from the cache");
    EXPECT_EQ(suggestions().state().value(glen.id).product->title, "Old Tom Gin");
    EXPECT_EQ(suggestions().state().value(gin.id).reason, "3 of 3 words shared");
    EXPECT_EQ(suggestions().state().value(gone.id).variant.id, "gid://shopify/ProductVariant/201");

    await(suggestions().recomputeAll());
    EXPECT_EQ(suggestions().state().value(glen.id).reason, "4 of 4 words shared");
    EXPECT_FALSE(matching());
    EXPECT_TRUE(processUntil([&] { return cachedOf("S1").value(glen.id).toMap().value("r") == "4 of 4 words shared"; }));
}

TEST_F(SupplierSuggestions, ManyRowsAreMatchedInBatchesWhileTheFlagShows)
{
    QList<SupplierProduct> rows;
    Catalogue many;
    for (int i = 0; i < 700; ++i) {
        rows.append(catalogueRow("S1", QString("C%1").arg(i), QString("Bottling %1 Reserve").arg(i)));
        many.append(product(QString::number(1000 + i), QString("Bottling %1 Reserve").arg(i)));
    }
    seed(rows);
    start(many);
    QList<bool> flags;
    const state::Subscription flag = device.container().listen(
        suggestionsMatchingProvider("S1"), [&](const auto&, bool next) { flags.append(next); }, true);
    ASSERT_TRUE(processUntil([&] { return suggestions().state().size() == 700 && !matching(); }, 20000));
    EXPECT_TRUE(flags.contains(true));
    for (const SupplierProduct& row : rows) {
        const ProductMatch match = suggestions().state().value(row.id);
        EXPECT_EQ(match.product->title, row.supplierName);
        EXPECT_EQ(match.confidence, MatchConfidence::high);
    }
}

TEST_F(SupplierSuggestions, RowsChangedWhileBatchesRunNeverKeepASuggestion)
{
    QList<SupplierProduct> rows;
    Catalogue many;
    for (int i = 0; i < 1500; ++i) {
        rows.append(catalogueRow("S1", QString("C%1").arg(i), QString("Bottling %1 Reserve").arg(i)));
        many.append(product(QString::number(1000 + i), QString("Bottling %1 Reserve").arg(i)));
    }
    seed(rows);
    // When the first batch is shown the thread pool is held, so that the run is still
    // going when one row already suggested and one still queued are mapped, and a
    // queued one is marked not stocked.
    PoolHold pool;
    start(many);
    const state::Subscription hold = device.container().listen(
        supplierSuggestionsProvider("S1"), [&](const auto&, const SupplierSuggestionsNotifier::Suggestions& now) {
            if (!now.isEmpty())
                pool.hold();
        });
    ASSERT_TRUE(processUntil([&] { return pool.taken(); }, 20000));
    const QString suggestedId = suggestions().state().keys().first();
    QString queuedId;
    QString markedId;
    for (auto it = rows.crbegin(); it != rows.crend() && markedId.isEmpty(); ++it) {
        if (suggestions().state().contains(it->id))
            continue;
        (queuedId.isEmpty() ? queuedId : markedId) = it->id;
    }
    ASSERT_TRUE(matching());
    device.catalogue().saveMapping(suggestedId, "gid://shopify/Product/1000", "gid://shopify/ProductVariant/100001");
    device.catalogue().saveMapping(queuedId, "gid://shopify/Product/1001", "gid://shopify/ProductVariant/100101");
    device.catalogue().markNotStocked(markedId);
    EXPECT_FALSE(suggestions().state().contains(suggestedId));
    pool.release();

    ASSERT_TRUE(processUntil([&] { return suggestions().state().size() == 1497 && !matching(); }, 20000))
        << suggestions().state().size();
    for (const QString& id : {suggestedId, queuedId, markedId})
        EXPECT_FALSE(suggestions().state().contains(id)) << id.toStdString();
    EXPECT_TRUE(processUntil([&] { return cachedOf("S1").size() == 1497; }));
    // Clearing the mark brings its row a suggestion again.
    device.catalogue().clearNotStocked(markedId);
    EXPECT_TRUE(processUntil([&] { return suggestions().state().contains(markedId) && !matching(); }))
        << suggestions().state().size();
}

TEST_F(SupplierSuggestions, CachedSuggestionsServeEveryBatch)
{
    QList<SupplierProduct> rows;
    QVariantMap cached;
    for (int i = 0; i < 700; ++i) {
        rows.append(catalogueRow("S1", QString("C%1").arg(i), QString("Old Tom Gin %1").arg(i)));
        cached.insert(rows.last().id, SuggestionCacheEntry{"gid://shopify/Product/2", "gid://shopify/ProductVariant/201",
                                          MatchConfidence::medium, 60, "cached", SupplierSuggestionsNotifier::stampOf({})}
                                          .toMap());
    }
    seed(rows);
    device.suggestionBox().put("supplier_S1", cached);
    start(products);
    ASSERT_TRUE(processUntil([&] { return suggestions().state().size() == 700 && !matching(); }, 20000));
    for (const ProductMatch& match : suggestions().state())
        ASSERT_EQ(match.reason, "cached");
}

TEST_F(SupplierSuggestions, ASubstitutionChangeAndARecomputeUseTheNewWords)
{
    const SupplierProduct glen = catalogueRow("S1", QString("G12"), "GG 12 Year Old");
    seed({glen});
    start(products);
    ASSERT_TRUE(processUntil([&] { return suggestions().state().contains(glen.id) && !matching(); }));
    EXPECT_EQ(suggestions().state().value(glen.id).confidence, MatchConfidence::medium);

    MappingConfigNotifier& config = device.container().notifier(mappingConfigProvider);
    ASSERT_TRUE(processUntil([&] {
        try {
            await(config.addSupplierSubstitution("S1", "GG", "Glengassaugh"));
            return true;
        } catch (const Error&) {
            return false;
        }
    }));
    await(suggestions().recomputeAll());
    EXPECT_EQ(suggestions().state().value(glen.id).confidence, MatchConfidence::high);
    const QString stamp = SupplierSuggestionsNotifier::stampOf({{"GG", "Glengassaugh"}});
    EXPECT_TRUE(processUntil([&] { return cachedOf("S1").value(glen.id).toMap().value("st") == stamp; }));
}

} // namespace
