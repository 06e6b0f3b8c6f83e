/*
 * Counts the units sold per variant over a window of days from the shop's orders and keeps the
 * counts in a local box. load() answers from the box while the entry is fresh; otherwise it passes
 * any stale counts to fetch() as a fallback. fetch() reads the orders, tallies them against the
 * catalogue and hands the result to saveOverstockSales(). refresh() skips the box and goes
 * straight to fetch(), so load() must have run first to set the container. Counts and times are
 * kept per window, while one store URL entry serves the whole box.
 */
#include "providers/stock/overstock_sales_provider.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "providers/box_reads.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/ordered_box_writer.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "services/online_store/shopify_client.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"

#include <QDebug>

#include <limits>

namespace ravelin {

namespace {

// Used on both sides of the cache: fetch() stores this text with the counts, and readCache()
// treats a stored text that differs from the present one as a miss.
QString overstockStoreUrl(state::ProviderContainer& container)
{
    const std::shared_ptr<ShopifyClient> client = container.read(shopifyClientProvider);
    return client ? client->storeUrl() : QString();
}

void logOverstockCache(const QString& what, const QString& problem)
{
    qDebug().noquote() << QStringLiteral("overstock cache %1 failed: %2").arg(what, problem);
}

void saveOverstockSales(
    state::ProviderContainer& container, int windowDays, const SoldUnits& units, const QString& storeUrl);

} // namespace

const state::Family<state::NotifierProvider<OverstockSalesNotifier>, int> overstockSalesProvider(
    QStringLiteral("overstockSalesProvider"),
    [](state::Ref&, const int& windowDays) { return std::make_unique<OverstockSalesNotifier>(windowDays); });

const state::Provider<std::shared_ptr<OrderedBoxWriter>> overstockSalesBoxWriterProvider(
    QStringLiteral("overstockSalesBoxWriterProvider"),
    [](state::Ref&) { return std::make_shared<OrderedBoxWriter>(QStringLiteral("overstock sales")); });

namespace {

// Whatever is thrown here ends in a debug line, so fetch() still returns the counts it has just
// read.
void saveOverstockSales(state::ProviderContainer& container, int windowDays, const SoldUnits& units, const QString& storeUrl)
{
    try {
        const std::optional<platform::Box> box = openBox(container, OverstockSalesNotifier::kBox);
        // Lands in the catch below, so a closed box is logged like other write failures.
        if (!box)
            throw Error(QStringLiteral("the box \"%1\" is not open").arg(OverstockSalesNotifier::kBox));
        const QString window = QString::number(windowDays);
        // One batch carries the three entries readCache() needs together. For a window of 90 the
        // keys are data_90, cached_at_90 and store_url, the last without a suffix.
        platform::BoxBatch batch;
        batch.put(OverstockSalesNotifier::kDataPrefix + window, QString::fromUtf8(soldUnitsJson(units)));
        batch.put(OverstockSalesNotifier::kCachedAtPrefix + window, stored::isoText(container.read(clockProvider)()));
        batch.put(OverstockSalesNotifier::kStoreUrl, storeUrl);
        container.read(overstockSalesBoxWriterProvider)->apply(*box, std::move(batch));
    } catch (...) {
        logOverstockCache(QStringLiteral("write"), errorMessage(std::current_exception()));
    }
}

} // namespace

QCoro::Task<SoldUnits> OverstockSalesNotifier::load(state::Ref& ref)
{
    // readCache() and fetch() dereference this pointer, so it is set before either runs.
    container_ = &ref.container();
    std::optional<CachedSales> cached = readCache();
    // The age is in whole hours: 11 h 59 min counts as 11 and is served, 12 h 0 min counts as 12
    // and leads to a fetch.
    if (cached && cached->ageHours < kFreshHours)
        co_return std::move(cached->units);
    // The stale counts only stand in when there is no orders API. If the order read throws, the
    // exception leaves load() and they are not used.
    SoldUnits fallback = cached ? std::move(cached->units) : SoldUnits();
    QCoro::Task<SoldUnits> fetching = fetch(std::move(fallback));
    co_return co_await std::move(fetching);
}

QCoro::Task<> OverstockSalesNotifier::refresh()
{
    supersedeLoad();
    setLoading();
    // The notifier may be destroyed during the wait; the pointer is then null and the result is
    // dropped.
    QPointer<OverstockSalesNotifier> self(this);
    // Noted before the wait and compared after it: a result or error whose number no longer
    // matches must not overwrite the newer state.
    const int generation = loadGeneration();
    // Passed as the fallback, so without an orders API the counts already held come back as data
    // and the loading state ends.
    SoldUnits previous = state().valueOr({});
    try {
        QCoro::Task<SoldUnits> fetching = fetch(std::move(previous));
        SoldUnits units = co_await std::move(fetching);
        if (self && self->loadGeneration() == generation)
            self->setData(std::move(units));
    } catch (...) {
        if (self && self->loadGeneration() == generation)
            self->setError(errorMessage(std::current_exception()));
    }
}

std::optional<OverstockSalesNotifier::CachedSales> OverstockSalesNotifier::readCache() const
{
    const std::optional<platform::Box> box = openBox(*container_, kBox);
    if (!box)
        return std::nullopt;
    const QString window = QString::number(windowDays_);
    try {
        const QVariant at = box->get(kCachedAtPrefix + window);
        const QVariant data = box->get(kDataPrefix + window);
        const QVariant storeUrl = box->get(kStoreUrl);
        // A missing entry is an ordinary miss and is not logged, unlike an unreadable time, which
        // throws into the catch below.
        if (!at.isValid() || !data.isValid() || !storeUrl.isValid() || storeUrl.toString() != overstockStoreUrl(*container_))
            return std::nullopt;
        std::optional<SoldUnits> units = soldUnitsFromJson(data.toString().toUtf8());
        if (!units)
            return std::nullopt;
        const std::optional<QDateTime> cachedAt = stored::isoTime(at.toString());
        if (!cachedAt)
            throw Error(QStringLiteral("the time \"%1\" cannot be read").arg(at.toString()));
        const QDateTime now = container_->read(clockProvider)();
        // Integer division drops the part hour: 45,000 seconds give 12, not 12.5.
        return CachedSales{std::move(*units), cachedAt->secsTo(now) / 3600};
    } catch (...) {
        logOverstockCache(QStringLiteral("read"), errorMessage(std::current_exception()));
        return std::nullopt;
    }
}

QCoro::Task<SoldUnits> OverstockSalesNotifier::fetch(SoldUnits fallback) const
{
    // Nothing of the notifier is used once the read is under way: it may be gone by then.
    state::ProviderContainer& container = *container_;
    const int windowDays = windowDays_;
    const std::shared_ptr<ShopifyOrdersApi> orders = container.read(shopifyOrdersApiProvider);
    // Nothing is saved on this path, so the stored time is not renewed and the next load tries
    // again.
    if (!orders)
        co_return fallback;
    // Taken before the wait, so the counts are saved under the shop the read began with.
    const QString storeUrl = overstockStoreUrl(container);
    // A window of 90 days goes back 7,776,000 seconds. The query keeps only the first ten
    // characters of the time, so the bound is a day, not an hour.
    const QDateTime start = container.read(clockProvider)().toLocalTime().addSecs(-qint64(windowDays) * 24 * 3600);
    // Every order of the window, newest first; cancelled orders sold nothing.
    const std::optional<QString> query =
        QStringLiteral("created_at:>") + stored::isoText(start).left(10) + QStringLiteral(" -status:cancelled");
    // The largest int stands for no practical limit on the number of orders.
    const QList<ShopifyOrder> read = co_await orders->getOrderLines(std::numeric_limits<int>::max(), query);
    // Read after the wait, so the tally uses the catalogue as it is now; one that has not loaded
    // counts as empty.
    const Catalogue catalogue = container.read(allProductsCachedProvider).valueOr({});
    SoldUnits units = soldUnitsOf(tallySoldQuantities(read), catalogue);
    saveOverstockSales(container, windowDays, units, storeUrl);
    co_return units;
}

} // namespace ravelin
