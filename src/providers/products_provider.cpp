/*
 * Keeps the product catalogue in two linked forms. ProductsNotifier holds the whole list in all_
 * and shows it filtered by the bar mode; it loads from the cache, downloads from the online store
 * and takes local patches. Downloads and patches write the cache and then set the cached-at time,
 * which makes cachedCatalogueProvider read the cache again and renews the derived providers at the
 * end. shownFromAll_ says whether the shown list was filtered from all_ or is the partial list of
 * a running download.
 */
#include "providers/products_provider.h"

#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "providers/config_provider.h"
#include "providers/device_settings.h"
#include "providers/platform_providers.h"
#include "services/shopify_service.h"

namespace ravelin {

const state::Provider<std::shared_ptr<CatalogueCache>> catalogueCacheProvider(
    QStringLiteral("catalogueCacheProvider"), [](state::Ref& ref) {
        return std::make_shared<CatalogueCache>(ref.watch(boxStoreProvider)->box(QStringLiteral("products_cache")));
    });

// Empty by default; downloadAll tests the hook before calling it, so without one the activation is
// just skipped.
const state::Provider<NewProductLabelsHook> newProductLabelsHookProvider(
    QStringLiteral("newProductLabelsHookProvider"), [](state::Ref&) { return NewProductLabelsHook(); });

const state::NotifierProvider<ProductsCachedAtNotifier> productsCachedAtProvider(
    QStringLiteral("productsCachedAtProvider"));

const state::NotifierProvider<ProductsNotifier> productsProvider(QStringLiteral("productsProvider"));

std::optional<QDateTime> ProductsCachedAtNotifier::build(state::Ref& ref)
{
    return ref.watch(catalogueCacheProvider)->cachedAt();
}

QCoro::Task<Catalogue> ProductsNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    const BrindleBarMode mode = ref.watch(brindleBarModeProvider);
    // Read and not watched: only a change of the bar mode is meant to run this load again.
    const std::shared_ptr<CatalogueCache> cache = ref.read(catalogueCacheProvider);
    QPointer<ProductsNotifier> self(this);
    Catalogue all = co_await cache->read();
    Catalogue shown = applyBarFilter(all, mode);
    // The notifier may be gone after the cache read; the result is still returned, but its members
    // are left alone.
    if (self) {
        self->all_ = all;
        self->shownFromAll_ = true;
    }
    co_return shown;
}

void ProductsNotifier::search()
{
    supersedeLoad();
    container_->invalidate(productsProvider);
}

QCoro::Task<> ProductsNotifier::downloadAll()
{
    QPointer<ProductsNotifier> self(this);
    // Taken before the first suspension, because container_ must not be reached through a notifier
    // that no longer exists.
    state::ProviderContainer& container = *container_;
    supersedeLoad();
    setLoading();
    const BrindleBarMode mode = container.read(brindleBarModeProvider);
    const std::shared_ptr<ShopifyService> service = container.read(shopifyServiceProvider);
    if (!service) {
        // No service means no connection to download from: the list is shown empty, while all_ and
        // the cache keep what they had.
        setData({});
        co_return;
    }
    const std::shared_ptr<CatalogueCache> cache = container.read(catalogueCacheProvider);
    const NewProductLabelsHook activateLabels = container.read(newProductLabelsHookProvider);
    try {
        // Each page is filtered alone and appended to what is shown; the list the
        // service gathers is only read, never kept, so it grows without copies.
        auto shown = std::make_shared<Catalogue>();
        // How many products earlier calls have handled. If the first call brings 100 and the next
        // 180 in total, sliced(100) filters just the 80 new ones.
        auto seen = std::make_shared<qsizetype>(0);
        // Named, not a temporary of the co_await expression: GCC 12 destroys such a
        // closure twice.
        std::function<void(const Catalogue&)> progress = [self, mode, shown, seen](const Catalogue& soFar) {
            shown->append(applyBarFilter(soFar.sliced(*seen), mode));
            *seen = soFar.size();
            if (self) {
                // The shown pages are ahead of all_, which still holds the previous catalogue, so
                // applyLocally must treat the two separately until the download ends.
                self->shownFromAll_ = false;
                self->setData(*shown);
            }
        };
        const Catalogue all = co_await service->getProducts(std::move(progress));
        // Written even if the notifier has gone meanwhile; only the steps that use its members are
        // skipped then.
        const QDateTime written = co_await cache->write(all);
        if (!self)
            co_return;
        all_ = all;
        // Set after the write, since the new time triggers a read of the cache that must find the
        // new catalogue.
        container.notifier(productsCachedAtProvider).set(written);
        if (activateLabels) {
            try {
                co_await activateLabels(all);
            } catch (const std::exception& e) {
                // Caught here so that a failed activation costs only a breadcrumb and the download
                // still ends with its products shown.
                platform::CrashLog::breadcrumb(QStringLiteral("New-product label activation failed: ") + errorMessage(e));
            }
        }
        // Checked again because the activation may have suspended too.
        if (self) {
            shownFromAll_ = true;
            setData(applyBarFilter(all, mode));
        }
    } catch (const std::exception& e) {
        if (self)
            setError(errorMessage(e));
    }
}

void ProductsNotifier::applyLocally(const Change& change)
{
    const Catalogue* shown = state().valueOrNull();
    if (!shown)
        return;
    // Worked out against the whole catalogue, so a change to a product hidden by the bar filter
    // still reaches all_ and the cache.
    const std::optional<CatalogueChange> whole = change(all_);
    if (shownFromAll_) {
        // The result is carried over to the filtered list, so the change function runs once and
        // the filter is not run again.
        if (whole)
            setData(whole->appliedTo(*shown));
    } else if (std::optional<CatalogueChange> next = change(*shown)) {
        setData(std::move(next->products));
    }
    // With no change to the whole list, neither all_ nor the cache is touched.
    if (whole) {
        all_ = whole->products;
        writeCacheInBackground(all_, whole->newRecords());
    }
}

void ProductsNotifier::writeCacheInBackground(Catalogue all, Catalogue changed)
{
    state::ProviderContainer* container = container_;
    const std::shared_ptr<CatalogueCache> cache = container->read(catalogueCacheProvider);
    QPointer<state::ProviderContainer> guard(container);
    // The lambda captures nothing and takes its values as parameters: those are kept in the
    // coroutine's frame, whereas captures would die with the closure at the end of this statement.
    platform::startDetached(
        [](std::shared_ptr<CatalogueCache> cache, Catalogue all, Catalogue changed,
            QPointer<state::ProviderContainer> guard) -> QCoro::Task<> {
            const QDateTime written = co_await cache->patch(std::move(all), std::move(changed));
            // The write can outlast the container, hence the guard before the time is set.
            if (guard)
                guard->notifier(productsCachedAtProvider).set(written);
        }(cache, std::move(all), std::move(changed), guard),
        QStringLiteral("products-cache-write"));
}

void ProductsNotifier::patchVariantPrices(const QList<PricePatch>& patches)
{
    applyLocally([&](const Catalogue& products) { return ravelin::patchVariantPrices(products, patches); });
}

void ProductsNotifier::patchVariantCosts(const QMap<QString, double>& costs)
{
    applyLocally([&](const Catalogue& products) { return ravelin::patchVariantCosts(products, costs); });
}

void ProductsNotifier::updateStockLocally(const QString& inventoryItemId, const QString& locationId, qint64 available)
{
    applyLocally([&](const Catalogue& products) { return updateStock(products, inventoryItemId, locationId, available); });
}

void ProductsNotifier::updateMinStockLocally(const QString& productId, qint64 minStock)
{
    applyLocally([&](const Catalogue& products) { return updateMinStock(products, productId, minStock); });
}

const state::FutureProvider<Catalogue> cachedCatalogueProvider(
    QStringLiteral("cachedCatalogueProvider"), [](state::Ref& ref) -> QCoro::Task<Catalogue> {
        // The value is not used; watching it is what makes the cache be read again after each
        // write.
        ref.watch(productsCachedAtProvider);
        const std::shared_ptr<CatalogueCache> cache = ref.read(catalogueCacheProvider);
        // As in the background write, the cache is a parameter so that the coroutine itself keeps
        // it alive.
        return [](std::shared_ptr<CatalogueCache> cache) -> QCoro::Task<Catalogue> { co_return co_await cache->read(); }(cache);
    });

namespace {

state::AsyncValue<Catalogue> derived(state::Ref& ref, const std::function<Catalogue(const Catalogue&)>& select)
{
    const state::AsyncValue<Catalogue> cached = ref.watch(cachedCatalogueProvider);
    // Data comes first and the error or loading mark is laid over it, so a list from an earlier
    // read stays visible while the cache is read again or after that read fails.
    state::AsyncValue<Catalogue> out = cached.hasValue()
        ? state::AsyncValue<Catalogue>::data(select(*cached.valueOrNull()))
        : state::AsyncValue<Catalogue>::loading();
    if (cached.hasError())
        return out.withError(cached.error());
    if (cached.isLoading())
        return out.reloading();
    return out;
}

} // namespace

const state::Provider<state::AsyncValue<Catalogue>> allProductsUnfilteredProvider(
    QStringLiteral("allProductsUnfilteredProvider"),
    [](state::Ref& ref) { return derived(ref, [](const Catalogue& all) { return all; }); });

const state::Provider<state::AsyncValue<Catalogue>> allProductsCachedProvider(
    QStringLiteral("allProductsCachedProvider"), [](state::Ref& ref) {
        return derived(ref, [](const Catalogue& all) { return applyBarFilter(all, BrindleBarMode::nonBrindleBar); });
    });

const state::Provider<state::AsyncValue<Catalogue>> barProductsProvider(
    QStringLiteral("barProductsProvider"), [](state::Ref& ref) {
        return derived(ref, [](const Catalogue& all) { return applyBarFilter(all, BrindleBarMode::brindleBarOnly); });
    });

const state::Provider<state::AsyncValue<Catalogue>> productsCachedProvider(
    QStringLiteral("productsCachedProvider"), [](state::Ref& ref) {
        // Follows the bar mode like the notifier's list, but takes its products from the cache, so
        // pages of a running download do not show here.
        const BrindleBarMode mode = ref.watch(brindleBarModeProvider);
        return derived(ref, [mode](const Catalogue& all) { return applyBarFilter(all, mode); });
    });

} // namespace ravelin
