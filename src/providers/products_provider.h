#pragma once

#include "models/catalogue_updates.h"
#include "services/catalogue_updates.h"
#include "services/catalogue_cache.h"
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

// Called with the whole catalogue after each completed download, to activate the
// shelf labels raised for new products; gives how many it activated. The shelf-label
// queue supplies it; until then nothing is activated.
using NewProductLabelsHook = std::function<QCoro::Task<int>(Catalogue)>;
extern const state::Provider<NewProductLabelsHook> newProductLabelsHookProvider;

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
    // the error state, and the cache keeps the previous catalogue).
    QCoro::Task<> downloadAll();
    // Shows the cached catalogue again with the current filter; the catalogue is held
    // in memory, so the cache is not read again.
    void search();
    void patchVariantPrices(const QList<PricePatch>& patches);
    void patchVariantCosts(const QMap<QString, double>& costs);
    void updateStockLocally(const QString& inventoryItemId, const QString& locationId, qint64 available);
    void updateMinStockLocally(const QString& productId, qint64 minStock);

protected:
    QCoro::Task<Catalogue> load(state::Ref& ref) override;

private:
    using Change = std::function<std::optional<CatalogueChange>(const Catalogue&)>;
    // Applies a change to the shown list and to the whole catalogue, then writes the
    // changed products to the cache without waiting for it.
    void applyLocally(const Change& change);
    void writeCacheInBackground(Catalogue all, Catalogue changed);

    state::ProviderContainer* container_ = nullptr;
    // The whole catalogue as cached, bar products included.
    Catalogue all_;
    // Whether the shown list holds records of all_ only (not pages of a download).
    bool shownFromAll_ = false;
};
extern const state::NotifierProvider<ProductsNotifier> productsProvider;

// The whole cached catalogue, taken again after each cache write; the cache keeps the
// catalogue it last read or wrote, so this decodes the box once.
extern const state::FutureProvider<Catalogue> cachedCatalogueProvider;
// The whole cache, no filter.
extern const state::Provider<state::AsyncValue<Catalogue>> allProductsUnfilteredProvider;
// The cache without bar products, whatever the setting.
extern const state::Provider<state::AsyncValue<Catalogue>> allProductsCachedProvider;
// Only the bar products of the cache.
extern const state::Provider<state::AsyncValue<Catalogue>> barProductsProvider;
// The cache with the bar filter of the setting.
extern const state::Provider<state::AsyncValue<Catalogue>> productsCachedProvider;

} // namespace ravelin
