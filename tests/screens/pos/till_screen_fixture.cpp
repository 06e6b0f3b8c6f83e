/*
 * Starts a signed-in till whose catalogue and permissions come from two notifiers that a test can
 * change while it runs. SetUp opens the storage boxes, startTill builds the container with the
 * overrides and signs in, and sell then replaces the catalogue and waits for the search index to
 * catch up. startTill must come before sell, which needs the container.
 */
#include "screens/pos/till_screen_fixture.h"

#include "models/accounts/app_permission.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_search_providers.h"
#include "providers/operation_journal.h"
#include "providers/pos/sale_journal_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/accounts/staff_providers.h"
#include "support/wait.h"

namespace ravelin::test {

const state::NotifierProvider<TestCatalogue> testCatalogueProvider(QStringLiteral("testCatalogueProvider"));
const state::NotifierProvider<TestTillPermissions> testTillPermissionsProvider(
    QStringLiteral("testTillPermissionsProvider"));

void TillScreenFixture::SetUp()
{
    SignedInStore::SetUp();
    await(boxes.open(PosCartNotifier::kBox));
    await(boxes.open(SaleJournalStore::kBox));
    await(boxes.open(OperationJournal::kBox));
    await(boxes.open(ParkedCartsNotifier::kBox));
}

void TillScreenFixture::routeSignedIn()
{
    navigation::RouterState state;
    state.authStatus = AuthStatus::loggedIn;
    state.hasActiveUser = true;
    router.setState(state);
}

void TillScreenFixture::startTill(std::vector<state::ProviderOverride> extra)
{
    // Watching, rather than reading once, makes a catalogue set after the start reach everything
    // that depends on this provider.
    extra.push_back(state::overrideProvider(allProductsCachedProvider,
        std::function<state::AsyncValue<Catalogue>(state::Ref&)>(
            [](state::Ref& ref) { return ref.watch(testCatalogueProvider); })));
    extra.push_back(state::overrideProvider(
        currentPermissionsProvider, std::function<QSet<QString>(state::Ref&)>([](state::Ref& ref) {
            // Tests whether a set was given, not whether it has keys: an empty set grants nothing,
            // while no set grants every key.
            if (const auto granted = ref.watch(testTillPermissionsProvider))
                return *granted;
            const QStringList all = AppPermission::allKeys();
            return QSet<QString>(all.begin(), all.end());
        })));
    extra.push_back(state::overrideWithValue(networkAccessProvider, &network));
    start(std::move(extra));
    signIn();
}

void TillScreenFixture::sell(Catalogue products)
{
    container->notifier(testCatalogueProvider).set(std::move(products));
    // On a timeout this returns from sell only; the calling test is marked failed but carries on.
    ASSERT_TRUE(processUntil([&] { return indexed(); }));
}

// An index still loading counts as null and gives false. The locations are compared too, since an
// index built before a location change would otherwise pass as current.
bool TillScreenFixture::indexed()
{
    const auto index = container->read(tillSearchIndexProvider).valueOr(nullptr);
    return index && index->products() == container->read(testCatalogueProvider).valueOr({})
        && index->shopLocationId() == container->read(shopLocationIdProvider)
        && index->barLocationId() == container->read(barLocationIdProvider);
}

ProductRecord product(const QString& title, QList<VariantRow> variants, std::optional<QString> imageUrl)
{
    ShopifyProduct p;
    // The product id follows from the title, so two products in one catalogue need different
    // titles. Variant ids are used as given.
    p.id = "gid://shopify/Product/" + title;
    p.title = title;
    p.imageUrl = std::move(imageUrl);
    for (const VariantRow& row : variants) {
        ProductVariant v;
        v.id = row.id;
        v.title = row.title;
        v.price = row.price;
        v.barcode = row.barcode;
        v.sku = row.sku;
        v.inventoryLevels = row.levels;
        v.tracked = row.tracked;
        p.variants.append(v);
    }
    return makeProductRecord(std::move(p));
}

} // namespace ravelin::test
