/*
 * Runs the till's search index provider in a container whose catalogue is fed by hand, and checks
 * when it yields an index, keeps one or makes another. A test sets an AsyncValue on
 * catalogueSource, which the overridden allProductsCachedProvider watches; the index provider
 * follows, and the test runs the event loop until the result shows. Indexes are compared by
 * pointer to tell a kept one from a new one, and by search results, which are positions in the
 * catalogue.
 */
#include "platform/preferences.h"
#include "providers/config_push_hook.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_search_providers.h"
#include "providers/online_store/products_provider.h"
#include "state/provider_container.h"
#include "support/core/recording_push_hook.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::processUntil;

namespace {

using CatalogueValue = state::AsyncValue<Catalogue>;

// Stands for the cached catalogue, so a test says when it loads and what it holds.
class CatalogueSource : public state::Notifier<CatalogueValue> {
public:
    CatalogueValue build(state::Ref&) override { return state(); }
    void set(CatalogueValue value) { setState(std::move(value)); }
};
const state::NotifierProvider<CatalogueSource> catalogueSource(QStringLiteral("catalogueSource"));

// Makes a one-variant product whose ids are derived from its title. The same title with another
// count is therefore the same product with changed stock, while another title gives other ids. The
// only stock level is at Location/1, so a test must set that id as the shop location for atShop to
// count.
ProductRecord bottle(const QString& title, qint64 atShop)
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/" + title;
    p.title = title;
    ProductVariant v;
    v.id = "gid://shopify/ProductVariant/" + title;
    v.inventoryLevels = {{"gid://shopify/Location/1", "Shop", atShop, atShop}};
    p.variants = {v};
    return makeProductRecord(p);
}

// Members are built in this order and destroyed in reverse: prefs needs the directory, the
// container needs prefs, and the subscription goes before the container it listens to.
struct TillSearchState : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<platform::Preferences> prefs = std::make_shared<platform::Preferences>(dir.filePath("prefs.ini"));
    state::ProviderContainer container{{
        state::overrideWithValue(preferencesProvider, prefs),
        state::overrideWithValue<std::shared_ptr<ConfigPushHook>>(
            configPushHookProvider, std::make_shared<test::RecordingPushHook>()),
        state::overrideProvider(allProductsCachedProvider,
            std::function<CatalogueValue(state::Ref&)>([](state::Ref& ref) { return ref.watch(catalogueSource); })),
    }};
    state::Subscription listening = container.listen(tillSearchIndexProvider, [](const auto&, const auto&) {});

    // Runs the event loop until the index provider is no longer loading. ASSERT_TRUE cannot be
    // used in a function that returns a value, so after a timeout the test is marked failed and
    // the caller still gets the loading state.
    state::AsyncValue<std::shared_ptr<const TillSearchIndex>> settled()
    {
        EXPECT_TRUE(processUntil([&] { return !container.read(tillSearchIndexProvider).isLoading(); }));
        return container.read(tillSearchIndexProvider);
    }
};

TEST_F(TillSearchState, TheIndexFollowsTheCatalogueAndTheShopLocation)
{
    const auto before = settled();
    ASSERT_TRUE(before.isData());
    EXPECT_EQ(*before.valueOrNull(), nullptr) << "no index before the catalogue has loaded";

    container.notifier(catalogueSource).set(CatalogueValue::data({bottle("Gin", 0), bottle("Rum", 2)}));
    std::shared_ptr<const TillSearchIndex> index = settled().valueOr(nullptr);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->search("", true), (std::vector<int>{0, 1})) << "stock unknown without a shop location";

    container.notifier(shopLocationIdProvider).set(QStringLiteral("gid://shopify/Location/1"));
    // settled() could return at once with the old index, so this waits for another pointer. The
    // old index stays alive in the variable, so a new one cannot reuse its address.
    ASSERT_TRUE(processUntil([&] {
        const auto now = container.read(tillSearchIndexProvider);
        return now.hasValue() && *now.valueOrNull() != index;
    }));
    index = settled().valueOr(nullptr);
    // With the location known, Gin has 0 there and drops out, leaving Rum at position 1.
    EXPECT_EQ(index->search("", true), std::vector<int>{1});

    container.notifier(catalogueSource).set(CatalogueValue::error("The cache cannot be read."));
    const auto failed = settled();
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.error(), "The cache cannot be read.");
}

TEST_F(TillSearchState, TheSameCatalogueReloadedKeepsItsIndex)
{
    const Catalogue products{bottle("Gin", 0), bottle("Rum", 2)};
    container.notifier(catalogueSource).set(CatalogueValue::data(products));
    const std::shared_ptr<const TillSearchIndex> index = settled().valueOr(nullptr);
    ASSERT_NE(index, nullptr);
    container.notifier(catalogueSource).set(CatalogueValue::data(products).reloading());
    // This list has storage of its own, so it has to be found equal to the first by its contents.
    container.notifier(catalogueSource).set(CatalogueValue::data(Catalogue(products.begin(), products.end())));
    EXPECT_EQ(settled().valueOr(nullptr), index);
}

// Each index the provider makes, patched from the one before or made anew, answers as
// one made from scratch over the same catalogue.
TEST_F(TillSearchState, EachChangedCatalogueIsSearchedAsARebuiltIndexWould)
{
    const QString shop = QStringLiteral("gid://shopify/Location/1");
    container.notifier(shopLocationIdProvider).set(shop);
    Catalogue products{bottle("Kestrel Gin", 0), bottle("Harbour Rum", 3), bottle("Old Ben Whisky", 1)};
    std::vector<std::pair<const char*, Catalogue>> changes;
    changes.emplace_back("first", products);
    products[0] = bottle("Kestrel Gin", 4);
    changes.emplace_back("stock changed", products);
    products[1] = bottle("Harbour Spiced Rum", 3);
    changes.emplace_back("renamed", products);
    products.append(bottle("Ward Gin", 0));
    changes.emplace_back("added", products);
    // Removal moves the rest down one place: Spiced Rum is now 0, Whisky 1 and Ward Gin 2, which
    // is why the next edit uses position 2. An index that kept the old positions would answer
    // wrongly here.
    products.removeAt(0);
    changes.emplace_back("removed", products);
    products[2] = bottle("Ward Gin", 2);
    changes.emplace_back("stock changed after a removal", products);

    std::shared_ptr<const TillSearchIndex> index;
    for (const auto& [what, catalogue] : changes) {
        container.notifier(catalogueSource).set(CatalogueValue::data(catalogue));
        ASSERT_TRUE(processUntil([&] {
            const auto now = container.read(tillSearchIndexProvider);
            return now.isData() && *now.valueOrNull() && *now.valueOrNull() != index;
        })) << what;
        index = *container.read(tillSearchIndexProvider).valueOrNull();
        // Made from the same catalogue and the same two locations, so a difference can only come
        // from how the provider reached its index.
        const TillSearchIndex rebuilt(catalogue, shop, container.read(barLocationIdProvider));
        EXPECT_EQ(index->products(), catalogue) << what;
        for (const char* text : {"", "gin", "rum", "harbour s", "w"}) {
            for (const bool inStock : {false, true})
                EXPECT_EQ(index->search(text, inStock), rebuilt.search(text, inStock)) << what << ", " << text << ", " << inStock;
        }
    }
}

} // namespace
