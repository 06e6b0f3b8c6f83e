#pragma once

#include "models/app_credentials.h"
#include "models/online_store/catalogue_updates.h"
#include "services/online_store/catalogue_updates.h"
#include "services/online_store/catalogue_cache.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QDateTime>
#include <QMap>

#include <functional>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The catalogue cache of this device (box `products_cache`).
extern const state::Provider<std::shared_ptr<CatalogueCache>> catalogueCacheProvider;

// When the catalogue cache was last written: `cached_at` at first, then the time of
// each cache write.
class ProductsCachedAtNotifier : public state::Notifier<std::optional<QDateTime>> {
    Q_OBJECT
public:
    std::optional<QDateTime> build(state::Ref& ref) override;
    void set(QDateTime time) { setState(std::move(time)); }
};
extern const state::NotifierProvider<ProductsCachedAtNotifier> productsCachedAtProvider;

// The cached catalogue with the bar filter of the device setting applied. Downloads
// fill it page by page, filtering each page alone, and rewrite the cache; local
// updates replace the records they touch at once after a write made elsewhere and
// write only those to the cache.
class ProductsNotifier : public state::AsyncNotifier<Catalogue> {
    Q_OBJECT
public:
    // Downloads, caches and shows the whole catalogue; never fails (a failure becomes
    // the error state, and the cache keeps the previous catalogue). Once a later
    // download has started, this one shows and caches nothing more.
    QCoro::Task<> downloadAll();
    // Starts a download unless one is under way or done in this run with the
    // connection now saved: after a failed or missing download, or for a new store or
    // token. For a saved connection, or one tested good.
    void downloadIfStale();
    // Shows the cached catalogue again with the current filter; the catalogue is held
    // in memory, so the cache is not read again.
    void search();
    void patchVariantPrices(const QList<PricePatch>& patches);
    void patchVariantCosts(const QMap<QString, double>& costs);
    void updateStockLocally(const QString& inventoryItemId, const QString& locationId, qint64 available);
    // Many levels at once: the change is worked out on the thread pool, and the held
    // catalogue and its cache change once.
    QCoro::Task<> updateStockLocally(QList<StockLevelToSet> levels);
    // Units sold (negative) or returned at a location, on top of the levels held: a sale
    // made on this device, whose order the store has taken them for.
    void adjustStockLocally(const QList<VariantStockDelta>& deltas);
    void updateMinStockLocally(const QString& productId, qint64 minStock);
    // The three reorder levels of a product, after the online store took them.
    void updateReorderLevelsLocally(const StockLevelUpdate& levels);
    // Puts a product the online store has just created at the end of the catalogue,
    // shown at once (when the bar filter shows it) and written to the cache, so it is
    // found before a download brings it. A product already held changes nothing; one
    // added before the first catalogue is kept for it.
    void addProductLocally(ShopifyProduct product);

protected:
    QCoro::Task<Catalogue> load(state::Ref& ref) override;

private:
    // A change worked out against a list through its index. It owns its inputs, as it
    // may be kept until a catalogue is held.
    using Change = std::function<std::optional<CatalogueChange>(const Catalogue&, const CatalogueIndex&)>;
    // Whether a change is relative to the levels held (units sold or returned), which a
    // download already counts, or sets what it touches outright.
    enum class ChangeKind { outright, relative };
    struct KeptChange {
        Change change;
        ChangeKind kind = ChangeKind::outright;
    };
    // An outright change made while a download was under way, and how many of the
    // download's first records may have been read by the store before it: those that
    // had arrived, and the page then on its way. The records after were read after the
    // change, so they hold it already, or a newer value written elsewhere.
    struct ChangeDuringDownload {
        Change change;
        qsizetype readBefore = -1; // none yet: no page has arrived since
    };
    // What a download under way must put into its result, which replaces the whole
    // catalogue: the products added and the outright changes made since it started.
    struct SinceDownload {
        QList<ShopifyProduct> products;
        QList<ChangeDuringDownload> changes;
    };
    // Takes the whole catalogue as cached, and shows it with the bar filter of `mode`.
    void adopt(const CachedCatalogue& cached, BrindleBarMode mode);
    // Applies a change to the shown list and to the whole catalogue, each found
    // through its index, then writes the changed products to the cache without
    // waiting for it. While no catalogue is held, the change is kept for the first
    // one that arrives.
    void applyLocally(Change change, ChangeKind kind = ChangeKind::outright);
    // Puts the products and changes kept while no catalogue was held into the whole
    // catalogue just taken, its cache and `shown`, the list about to be shown from it.
    // Over a download the relative changes are dropped: the store counted them before
    // it answered.
    Catalogue applyKept(Catalogue shown, bool downloaded);
    // Puts what was added and changed here while the download of `downloaded` records
    // ran into the whole catalogue just taken from it, its cache and `shown`. A change
    // reaches only the records read before it, and the products added here; the
    // relative ones were counted by the store.
    Catalogue applySinceDownload(Catalogue shown, qsizetype downloaded);
    // Notes an outright change or an added product for the download under way.
    void noteForDownload(const Change& change, ChangeKind kind);
    // Puts a product not held yet at the end of the whole catalogue and writes that to
    // the cache; false when a product with its id is held.
    bool addToWhole(ShopifyProduct product);
    // The same for each product; gives `shown` as the whole catalogue now shows it.
    Catalogue addAllToWhole(QList<ShopifyProduct> products, Catalogue shown);
    // Puts a change worked out against the whole catalogue in it, in its cache and in
    // `shown`, the list about to be shown from it.
    Catalogue putInWhole(const CatalogueChange& whole, Catalogue shown);
    // Puts a change worked out against the whole catalogue in place: in the list shown
    // (unless a download is filling it), in the whole catalogue and in the cache.
    void applyToWhole(const CatalogueChange& whole);
    void writeCacheInBackground(CatalogueChange change);

    state::ProviderContainer* container_ = nullptr;
    // The whole catalogue as cached, bar products included, with its index and where
    // its records sit in the lists the bar filter shows.
    Catalogue all_;
    // Whether all_ has been taken from the cache or a download in this run.
    bool wholeHeld_ = false;
    std::shared_ptr<const CatalogueIndex> allIndex_ = std::make_shared<const CatalogueIndex>();
    std::shared_ptr<const BarFilterPositions> barPositions_ = std::make_shared<const BarFilterPositions>();
    // While a download fills the shown list, the index of its pages; none when the
    // list shown is the whole catalogue with the filter of mode_.
    std::shared_ptr<const CatalogueIndex> pagesIndex_;
    BrindleBarMode mode_ = BrindleBarMode::nonBrindleBar;
    // The store and token the last download started with.
    std::optional<AppCredentials> downloadedWith_;
    // The changes made while no catalogue was held, in order.
    QList<KeptChange> kept_;
    // The products added while no catalogue was held, in order.
    QList<ShopifyProduct> keptProducts_;
    // Only while a download is under way.
    std::optional<SinceDownload> sinceDownload_;
};
extern const state::NotifierProvider<ProductsNotifier> productsProvider;

// The whole cached catalogue with its filtered lists, taken again after each cache
// write; the cache keeps the catalogue it last read or wrote and patches its filtered
// lists, so this decodes the box once and never filters on the UI thread.
extern const state::FutureProvider<CachedCatalogue> cachedCatalogueProvider;
// The whole cache, no filter.
extern const state::Provider<state::AsyncValue<Catalogue>> allProductsUnfilteredProvider;
// The cache without bar products, whatever the setting.
extern const state::Provider<state::AsyncValue<Catalogue>> allProductsCachedProvider;
// Only the bar products of the cache.
extern const state::Provider<state::AsyncValue<Catalogue>> barProductsProvider;
// The cache with the bar filter of the setting.
extern const state::Provider<state::AsyncValue<Catalogue>> productsCachedProvider;

} // namespace ravelin
