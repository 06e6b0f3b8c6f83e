/*
 * Keeps the product list shown, the whole catalogue and its cache on this device in step through
 * start-up, downloads and local edits. load shows the cache; downloadAll shows the store's pages
 * as they come, then replaces the whole catalogue. Local edits change the list shown and the
 * whole, and are written to the cache in the background. Edits made before a catalogue is there
 * wait for it, and outright ones made during a download are applied again to its result. Load
 * generations and download tickets drop the results of overtaken work. The providers at the end
 * read the cache, not the notifier's list.
 */
#include "providers/online_store/products_provider.h"

#include "platform/background.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "providers/background_failures.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/config_provider.h"
#include "providers/online_store/catalogue_download_status.h"
#include "providers/online_store/new_product_labels.h"
#include "providers/online_store/online_store_settings.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/platform_providers.h"
#include "services/online_store/shopify_catalogue_api.h"

namespace ravelin {

const state::Provider<std::shared_ptr<CatalogueCache>> catalogueCacheProvider(
    QStringLiteral("catalogueCacheProvider"), [](state::Ref& ref) {
        return std::make_shared<CatalogueCache>(ref.watch(boxStoreProvider)->box(QStringLiteral("products_cache")));
    });

const state::NotifierProvider<ProductsCachedAtNotifier> productsCachedAtProvider(
    QStringLiteral("productsCachedAtProvider"));

const state::NotifierProvider<ProductsNotifier> productsProvider(QStringLiteral("productsProvider"));

// Starts from the time the cache holds; each later write sets its own time here, which makes
// cachedCatalogueProvider read again.
std::optional<QDateTime> ProductsCachedAtNotifier::build(state::Ref& ref)
{
    return ref.watch(catalogueCacheProvider)->cachedAt();
}

QCoro::Task<Catalogue> ProductsNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    // Watched, so another filter mode loads the list again from the cache.
    const BrindleBarMode mode = ref.watch(brindleBarModeProvider);
    const std::shared_ptr<CatalogueCache> cache = ref.read(catalogueCacheProvider);
    QPointer<ProductsNotifier> self(this);
    const int generation = loadGeneration();
    const CachedCatalogue cached = co_await cache->read();
    // A load superseded by a download or another load shows nothing, so it takes
    // nothing either.
    if (!self || self->loadGeneration() != generation)
        co_return cached.shown(mode);
    // Adopted first, because applyKept works on the whole catalogue, index and bar positions set
    // here.
    self->adopt(cached, mode);
    co_return self->applyKept(cached.shown(mode), false);
}

// Sets the parts that belong together: the index and the bar positions refer to places in this
// very list, so replacing one alone would point edits at the wrong products. Clearing the pages'
// index also tells a running download that its pages are no longer the list shown.
void ProductsNotifier::adopt(const CachedCatalogue& cached, BrindleBarMode mode)
{
    all_ = cached.all;
    allIndex_ = cached.index;
    barPositions_ = cached.barPositions;
    mode_ = mode;
    pagesIndex_.reset();
    wholeHeld_ = true;
}

// Drops a load still under way and runs load again, which reads the cache and does not ask the
// store.
void ProductsNotifier::search()
{
    supersedeLoad();
    container_->invalidate(productsProvider);
}

namespace {
const QString kDownloadSource = QStringLiteral("catalogue-download");

// The store and token saved now (the AI key has nothing to do with the catalogue).
std::optional<AppCredentials> savedConnection(state::ProviderContainer& container)
{
    const auto config = container.read(configProvider);
    if (!config.hasValue() || !config.valueOrNull()->has_value())
        return std::nullopt;
    return AppCredentials{(*config.valueOrNull())->storeUrl, (*config.valueOrNull())->accessToken, QString()};
}
} // namespace

// Staleness here is a matter of outcome and connection, not of age. A download that is running or
// done suffices while the saved store and token are those it started with; after a failure or a
// change of store a new one starts.
void ProductsNotifier::downloadIfStale()
{
    const CatalogueDownloadStatus::Phase phase = container_->read(catalogueDownloadProvider).phase;
    const bool underWay = phase == CatalogueDownloadStatus::Phase::running || phase == CatalogueDownloadStatus::Phase::done;
    if (underWay && downloadedWith_ == savedConnection(*container_))
        return;
    platform::startDetached(downloadAll(), QStringLiteral("catalogue"));
}

QCoro::Task<> ProductsNotifier::downloadAll()
{
    QPointer<ProductsNotifier> self(this);
    state::ProviderContainer& container = *container_;
    // Without this a cache read still under way could finish later and replace the downloaded
    // pages.
    supersedeLoad();
    setLoading();
    const BrindleBarMode mode = container.read(brindleBarModeProvider);
    const std::shared_ptr<ShopifyCatalogueApi> catalogue = container.read(shopifyCatalogueApiProvider);
    const QPointer<CatalogueDownloadNotifier> status = &container.notifier(catalogueDownloadProvider);
    const int ticket = status->begin();
    // A download started later takes over: what this one brings is neither shown nor
    // cached (it may be an older store's, or a failure the later one has mended).
    const auto overtaken = [status, ticket] { return !status || !status->isLatest(ticket); };
    // Noted before the first await, so it names the connection this download began with, for
    // downloadIfStale to compare.
    downloadedWith_ = savedConnection(container);
    if (!catalogue) {
        // Ends the loading state with an empty list; the reason is told through the download
        // status.
        setData({});
        platform::CrashLog::breadcrumb(QStringLiteral("The catalogue was not downloaded: no online store is connected."));
        status->fail(ticket, CatalogueDownloadStatus::kNotConnected);
        co_return;
    }
    // What this device adds and changes from now on goes into the download's result.
    sinceDownload_.emplace();
    const std::shared_ptr<const NewProductLabels> newProductLabels =
        container.read(areaRegistryProvider)->services().find<NewProductLabels>();
    std::optional<QString> failure;
    try {
        const std::shared_ptr<CatalogueCache> cache = container.read(catalogueCacheProvider);
        // Each page is filtered and indexed alone and appended to the list shown where
        // it lies, so neither that list nor the one the download gathers is copied.
        struct Pages {
            CatalogueIndex index;
            // How many of the store's products, counted before the bar filter, have been taken
            // into the list shown.
            qsizetype seen = 0;
        };
        auto pages = std::make_shared<Pages>();
        // Named, not a temporary of the co_await expression: GCC 12 destroys such a
        // closure twice.
        std::function<void(const Catalogue&)> progress = [self, mode, pages, overtaken](const Catalogue& soFar) {
            if (overtaken() || !self)
                return;
            // True once this download's first page has put its own index in place, and until a
            // load or another download replaces it.
            if (self->pagesIndex_.get() == &pages->index) {
                // With 250 seen and 500 gathered, this takes the products at 250 to 499.
                Catalogue page = applyBarFilter(soFar.sliced(pages->seen), mode);
                self->editData([&](Catalogue& shown) {
                    // Positions in the pages' index count filtered products: if 180 of the first
                    // 250 passed the filter, the next page is indexed from 180.
                    const qsizetype before = shown.size();
                    shown.append(std::move(page));
                    pages->index.extend(shown, before);
                });
            } else {
                // The first page, or the list shown was read again meanwhile: what is
                // shown becomes the download's so far.
                Catalogue shown = applyBarFilter(soFar, mode);
                pages->index = CatalogueIndex(shown);
                // This pointer shares ownership of the whole Pages object while pointing at its
                // index, so the index lives as long as the notifier holds it and the comparison
                // above can recognise it.
                self->pagesIndex_ = std::shared_ptr<const CatalogueIndex>(pages, &pages->index);
                self->setData(std::move(shown));
            }
            pages->seen = soFar.size();
            // The store read this page before the changes made while it was on its way.
            if (self->sinceDownload_) {
                // A negative mark means that no page has arrived since the change. The first page
                // to arrive fixes it at the count gathered so far, which applySinceDownload later
                // uses as a boundary.
                for (ChangeDuringDownload& noted : self->sinceDownload_->changes) {
                    if (noted.readBefore < 0)
                        noted.readBefore = soFar.size();
                }
            }
        };
        const Catalogue all = co_await catalogue->getProducts(std::move(progress));
        // Checked before the write, so that an overtaken download does not replace the cache.
        if (overtaken())
            co_return;
        const CatalogueWrite written = co_await cache->write(all);
        // Told before the check of this notifier, since the download is complete and cached even
        // if the notifier has gone.
        if (status)
            status->finish(ticket, all.size());
        // Asked again because another download may have started while the cache was being written.
        if (!self || overtaken())
            co_return;
        // The download's result becomes the whole catalogue and the list shown at once,
        // with what this device added and changed while it ran.
        all_ = written.catalogue.all;
        allIndex_ = written.catalogue.index;
        barPositions_ = written.catalogue.barPositions;
        mode_ = mode;
        pagesIndex_.reset();
        wholeHeld_ = true;
        container.notifier(productsCachedAtProvider).set(written.writtenAt);
        // Changes that waited for a first catalogue go in before those made during the download.
        // Both work on the members set just above, so this has to follow them. The count passed is
        // the store's own, which tells downloaded products from those added here behind them.
        setData(applySinceDownload(applyKept(written.catalogue.shown(mode), true), all.size()));
        if (newProductLabels) {
            // Has its own handler, so a label failure does not mark a finished and cached download
            // as failed.
            try {
                co_await newProductLabels->activate(container, all);
            } catch (const std::exception& e) {
                platform::CrashLog::breadcrumb(QStringLiteral("New-product label activation failed: ") + errorMessage(e));
            }
        }
    } catch (const std::exception& e) {
        const QString message = CatalogueDownloadStatus::kFailedPrefix + errorMessage(e);
        platform::CrashLog::record(message, QString(), kDownloadSource);
        if (status)
            status->fail(ticket, message);
        // Kept for after the handler, because the cache read below needs co_await, which a catch
        // block does not allow.
        failure = errorMessage(e);
    }
    if (!failure || !self || overtaken())
        co_return;
    // The whole catalogue held stays, with the changes made meanwhile.
    sinceDownload_.reset();
    if (!wholeHeld_) {
        // None held yet: this download took over from the start-up read of the cache,
        // which the till then shows, and keeps its changes in.
        std::optional<CachedCatalogue> cached;
        const std::shared_ptr<CatalogueCache> cache = container.read(catalogueCacheProvider);
        try {
            cached = co_await cache->read();
        } catch (const std::exception& e) {
            platform::CrashLog::breadcrumb(QStringLiteral("The catalogue cache could not be read: ") + errorMessage(e));
        }
        if (!self || overtaken())
            co_return;
        // Asked again after the await: a load may have adopted the whole catalogue meanwhile, and
        // it must not be replaced by this read.
        if (cached && !wholeHeld_) {
            adopt(*cached, mode);
            setData(applyKept(cached->shown(mode), false));
        }
    }
    // Comes last, after the cached list has been set, so the state ends with the failure.
    setError(*failure);
}

// Takes the edit as a function and works it out against each list it has to change. With nothing
// shown yet the edit is kept for applyKept. During a download the pages and the whole catalogue
// hold products at different positions, so the edit is worked out once for each, with that list's
// own index.
void ProductsNotifier::applyLocally(Change change, ChangeKind kind)
{
    const Catalogue* shown = state().valueOrNull();
    if (!shown) {
        kept_.append({std::move(change), kind});
        return;
    }
    if (pagesIndex_) {
        if (const std::optional<CatalogueChange> next = change(*shown, *pagesIndex_))
            editData([&](Catalogue& pages) { next->applyTo(pages); });
    }
    if (const std::optional<CatalogueChange> whole = change(all_, *allIndex_))
        applyToWhole(*whole);
    noteForDownload(change, kind);
}

void ProductsNotifier::noteForDownload(const Change& change, ChangeKind kind)
{
    // Relative changes are left out because the store's figure may already include them, and
    // repeating them would count them twice.
    if (sinceDownload_ && kind == ChangeKind::outright)
        sinceDownload_->changes.append({change});
}

Catalogue ProductsNotifier::applyKept(Catalogue shown, bool downloaded)
{
    // The products first: a change kept after one was added may be to it. A download
    // that already brings a product leaves it as the store has it.
    shown = addAllToWhole(std::exchange(keptProducts_, {}), std::move(shown));
    // The list is emptied as it is taken, so a kept change is applied once.
    for (const KeptChange& kept : std::exchange(kept_, {})) {
        // If 10 were in stock and one was sold, the store may already say 9; applying the -1 again
        // would give 8. The cache has not seen the change, so there it is applied.
        if (downloaded && kept.kind == ChangeKind::relative)
            continue;
        if (const std::optional<CatalogueChange> whole = kept.change(all_, *allIndex_))
            shown = putInWhole(*whole, std::move(shown));
    }
    return shown;
}

Catalogue ProductsNotifier::applySinceDownload(Catalogue shown, qsizetype downloaded)
{
    if (!sinceDownload_)
        return shown;
    SinceDownload since = std::move(*sinceDownload_);
    sinceDownload_.reset();
    // A product the download brings stays as the store has it.
    shown = addAllToWhole(std::move(since.products), std::move(shown));
    for (const ChangeDuringDownload& noted : since.changes) {
        // Worked out afresh against the downloaded catalogue, where products may lie at other
        // positions than when the edit was made.
        std::optional<CatalogueChange> whole = noted.change(all_, *allIndex_);
        if (!whole)
            continue;
        // Still negative means that no page came after the change, so the entire download was read
        // before it.
        const qsizetype readBefore = noted.readBefore < 0 ? downloaded : noted.readBefore;
        // Drops the replacements for products the store read after the change. Say 600 products
        // came and the mark is 500: those at 120 and 400 take the change, the one at 550 stays as
        // downloaded, and one added here at 600 takes it too.
        whole->replaced.removeIf([&](const Replacement& r) { return r.at >= readBefore && r.at < downloaded; });
        if (!whole->replaced.isEmpty())
            shown = putInWhole(*whole, std::move(shown));
    }
    return shown;
}

Catalogue ProductsNotifier::addAllToWhole(QList<ShopifyProduct> products, Catalogue shown)
{
    bool added = false;
    // The call stands before the "or": the other way round, the first product added would keep the
    // rest from being added.
    for (ShopifyProduct& product : products)
        added = addToWhole(std::move(product)) || added;
    // An added product may belong in the list shown, so that is filtered again from the whole;
    // otherwise the list passed in is returned with its changes.
    return added ? barPositions_->shown(all_, mode_) : shown;
}

// Does the work of applyToWhole on a list that is not yet the state, so the caller can set it once
// after a run of changes.
Catalogue ProductsNotifier::putInWhole(const CatalogueChange& whole, Catalogue shown)
{
    shown = whole.appliedTo(std::move(shown), *barPositions_, mode_);
    whole.applyTo(all_);
    writeCacheInBackground(whole);
    return shown;
}

void ProductsNotifier::applyToWhole(const CatalogueChange& whole)
{
    // While pages are shown, the positions of the whole catalogue do not fit that list, and
    // applyLocally has already changed it with the pages' index.
    if (!pagesIndex_)
        editData([&](Catalogue& shown) { shown = whole.appliedTo(std::move(shown), *barPositions_, mode_); });
    whole.applyTo(all_);
    writeCacheInBackground(whole);
}

void ProductsNotifier::writeCacheInBackground(CatalogueChange change)
{
    state::ProviderContainer* container = container_;
    const std::shared_ptr<CatalogueCache> cache = container->read(catalogueCacheProvider);
    QPointer<state::ProviderContainer> guard(container);
    // The lambda captures nothing and takes what it needs as parameters: those live in the
    // coroutine's frame, while the closure is gone at the end of this statement. The guard covers
    // a container destroyed before the write ends.
    startReportedWrite(*container,
        [](std::shared_ptr<CatalogueCache> cache, CatalogueChange change, std::shared_ptr<const BarFilterPositions> positions,
            QPointer<state::ProviderContainer> guard) -> QCoro::Task<> {
            const QDateTime written = co_await cache->patch(std::move(change), std::move(positions));
            if (guard)
                guard->notifier(productsCachedAtProvider).set(written);
        }(cache, std::move(change), barPositions_, guard),
        QStringLiteral("A change could not be kept in this till's catalogue"), QStringLiteral("products-cache-write"));
}

void ProductsNotifier::patchVariantPrices(const QList<PricePatch>& patches)
{
    // Captured by value, because the change may be kept and run long after the caller's list has
    // gone.
    applyLocally([patches](const Catalogue& products, const CatalogueIndex& index) {
        return ravelin::patchVariantPrices(products, index, patches);
    });
}

void ProductsNotifier::patchVariantCosts(const QMap<QString, double>& costs)
{
    applyLocally([costs](const Catalogue& products, const CatalogueIndex& index) {
        return ravelin::patchVariantCosts(products, index, costs);
    });
}

void ProductsNotifier::updateStockLocally(const QString& inventoryItemId, const QString& locationId, qint64 available)
{
    applyLocally([inventoryItemId, locationId, available](const Catalogue& products, const CatalogueIndex& index) {
        return updateStock(products, index, inventoryItemId, locationId, available);
    });
}

// Marked relative because it adds to the present figure, so unlike the outright edits it is not
// repeated on a downloaded catalogue.
void ProductsNotifier::adjustStockLocally(const QList<VariantStockDelta>& deltas)
{
    applyLocally(
        [deltas](const Catalogue& products, const CatalogueIndex& index) { return adjustVariantStock(products, index, deltas); },
        ChangeKind::relative);
}

// Works out a list of levels on a background thread and applies the result if what it was based on
// is still held, or else works it out again here.
QCoro::Task<> ProductsNotifier::updateStockLocally(QList<StockLevelToSet> levels)
{
    const Change change = [levels](const Catalogue& products, const CatalogueIndex& index) {
        return updateStockLevels(products, index, levels);
    };
    // While a download fills the list shown, its pages are changed as they stand.
    if (!state().valueOrNull() || pagesIndex_) {
        applyLocally(change);
        co_return;
    }
    QPointer<ProductsNotifier> self(this);
    // The background work gets its own copies of the list and the index pointer, so it does not
    // touch members that may change meanwhile.
    const Catalogue all = all_;
    const std::shared_ptr<const CatalogueIndex> index = allIndex_;
    auto work = [all, index, levels] { return updateStockLevels(all, *index, levels); };
    const std::optional<CatalogueChange> worked = co_await platform::runInBackground(std::move(work));
    if (!self || !worked)
        co_return;
    // The records it was worked out from may have been replaced meanwhile: it is then
    // worked out again against those held now.
    const bool stillHeld = self->allIndex_ == index && self->state().valueOrNull() && !self->pagesIndex_
        && std::all_of(worked->replaced.begin(), worked->replaced.end(),
            [&](const Replacement& r) { return self->all_[r.at] == r.before; });
    if (!stillHeld) {
        self->applyLocally(change);
        co_return;
    }
    self->applyToWhole(*worked);
    // applyToWhole does not note the change for a download, whereas applyLocally above does so
    // itself.
    self->noteForDownload(change, ChangeKind::outright);
}

void ProductsNotifier::updateMinStockLocally(const QString& productId, qint64 minStock)
{
    applyLocally([productId, minStock](const Catalogue& products, const CatalogueIndex& index) {
        return updateMinStock(products, index, productId, minStock);
    });
}

void ProductsNotifier::updateReorderLevelsLocally(const StockLevelUpdate& levels)
{
    applyLocally([levels](const Catalogue& products, const CatalogueIndex& index) {
        return updateReorderLevels(products, index, levels);
    });
}

void ProductsNotifier::addProductLocally(ShopifyProduct product)
{
    if (!container_)
        return;
    // Before the first catalogue the whole list is not held yet: added to it, the
    // product would be written as the whole cache. It waits for the first catalogue.
    if (!state().valueOrNull()) {
        keptProducts_.append(std::move(product));
        return;
    }
    // Copied here before the product is moved into the whole catalogue on the way out.
    if (sinceDownload_)
        sinceDownload_->products.append(product);
    // While a download fills the list, its own pages are shown and its write follows.
    if (addToWhole(std::move(product)) && !pagesIndex_)
        setData(barPositions_->shown(all_, mode_));
}

// Appends a product with a new id and gives false for an id already held, which leaves the held
// product as it is.
bool ProductsNotifier::addToWhole(ShopifyProduct product)
{
    if (!allIndex_->productsWithId(product.id).isEmpty())
        return false;
    const ProductRecord record = makeProductRecord(std::move(product));
    // The index and the positions are copied, extended and then swapped in, because background
    // work and cache writes may still share the old ones.
    auto index = std::make_shared<CatalogueIndex>(*allIndex_);
    // Runs before the append, so the size is the place the product will take: with 600 held it is
    // indexed at 600.
    index->add(*record, all_.size());
    auto positions = std::make_shared<BarFilterPositions>(*barPositions_);
    positions->append(*record);
    all_.append(record);
    allIndex_ = std::move(index);
    barPositions_ = std::move(positions);
    state::ProviderContainer* container = container_;
    startReportedWrite(*container,
        [](std::shared_ptr<CatalogueCache> cache, Catalogue all, QPointer<state::ProviderContainer> guard) -> QCoro::Task<> {
            // Writes the entire list, where an edit to held products sends the cache just its
            // change.
            const CatalogueWrite written = co_await cache->write(std::move(all));
            if (guard)
                guard->notifier(productsCachedAtProvider).set(written.writtenAt);
        }(container->read(catalogueCacheProvider), all_, QPointer<state::ProviderContainer>(container)),
        QStringLiteral("A change could not be kept in this till's catalogue"), QStringLiteral("products-cache-write"));
    return true;
}

const state::FutureProvider<CachedCatalogue> cachedCatalogueProvider(
    QStringLiteral("cachedCatalogueProvider"), [](state::Ref& ref) -> QCoro::Task<CachedCatalogue> {
        // The value is not used; watching it makes each new write time read the cache again.
        ref.watch(productsCachedAtProvider);
        const std::shared_ptr<CatalogueCache> cache = ref.read(catalogueCacheProvider);
        // The cache is a parameter and not a capture, because the closure is gone before the
        // coroutine resumes.
        return [](std::shared_ptr<CatalogueCache> cache) -> QCoro::Task<CachedCatalogue> {
            co_return co_await cache->read();
        }(cache);
    });

namespace {

// Applies a selection to the cached catalogue and carries its loading or error state along. During
// a new read after a write, the previous selection therefore stays available, marked as reloading.
// An error is looked at before loading and wins if both hold.
state::AsyncValue<Catalogue> derived(state::Ref& ref, const std::function<Catalogue(const CachedCatalogue&)>& select)
{
    const state::AsyncValue<CachedCatalogue> cached = ref.watch(cachedCatalogueProvider);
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
    [](state::Ref& ref) { return derived(ref, [](const CachedCatalogue& cached) { return cached.all; }); });

const state::Provider<state::AsyncValue<Catalogue>> allProductsCachedProvider(
    QStringLiteral("allProductsCachedProvider"),
    [](state::Ref& ref) { return derived(ref, [](const CachedCatalogue& cached) { return cached.withoutBar; }); });

const state::Provider<state::AsyncValue<Catalogue>> barProductsProvider(
    QStringLiteral("barProductsProvider"),
    [](state::Ref& ref) { return derived(ref, [](const CachedCatalogue& cached) { return cached.barOnly; }); });

const state::Provider<state::AsyncValue<Catalogue>> productsCachedProvider(
    QStringLiteral("productsCachedProvider"), [](state::Ref& ref) {
        // Watched here as well as in load, so a change of mode selects again from the catalogue
        // already read.
        const BrindleBarMode mode = ref.watch(brindleBarModeProvider);
        return derived(ref, [mode](const CachedCatalogue& cached) { return cached.shown(mode); });
    });

} // namespace ravelin
