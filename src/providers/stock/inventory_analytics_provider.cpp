/*
 * Works out the stock analytics in two ways: without sales whenever the cached catalogue changes,
 * and with the units sold when the velocity is asked for. A build only sets the catalogue aside;
 * the work starts after it and hands its result back through the state. Both ways share one
 * generation counter, and a result whose number is no longer the current one is dropped. The
 * loading flag is kept outside the state, so it carries over when new analytics replace the view.
 */
#include "providers/stock/inventory_analytics_provider.h"

#include "platform/background.h"
#include "platform/error.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/variant_velocity_source.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<InventoryAnalyticsNotifier> inventoryAnalyticsProvider(
    QStringLiteral("inventoryAnalyticsProvider"));

state::AsyncValue<InventoryAnalyticsView> InventoryAnalyticsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    const state::AsyncValue<Catalogue> catalogue = ref.watch(allProductsCachedProvider);
    // Raised for a loading or failed catalogue too, so analytics still being worked out for the
    // previous one can no longer be shown.
    ++generation_;
    pending_.reset();
    // Data is looked for before the error, so a catalogue that holds both is still worked out.
    if (const Catalogue* products = catalogue.valueOrNull()) {
        pending_ = *products;
        return state().reloading();
    }
    if (catalogue.hasError())
        return state().withError(catalogue.error());
    return state().reloading();
}

void InventoryAnalyticsNotifier::didBuild(state::Ref&)
{
    // Started once the built state stands: a result that is ready at once must not be
    // overwritten by it.
    if (std::optional<Catalogue> products = std::exchange(pending_, std::nullopt))
        computeInBackground(QPointer<InventoryAnalyticsNotifier>(this), generation_, std::move(*products));
}

QCoro::Task<> InventoryAnalyticsNotifier::computeInBackground(
    QPointer<InventoryAnalyticsNotifier> self, int generation, Catalogue catalogue)
{
    // The closure owns the catalogue, so the pool thread touches nothing of the notifier.
    auto compute = [catalogue = std::move(catalogue)] { return computeInventoryAnalytics(catalogue); };
    QCoro::Task<InventoryAnalyticsState> computing = platform::runInBackground(std::move(compute));
    InventoryAnalyticsState analytics = co_await std::move(computing);
    if (!self || self->generation_ != generation)
        co_return;
    // The new view takes over the velocity error of the old one and the current loading flag, so a
    // catalogue change during a read does not hide that read.
    const std::optional<QString> error =
        self->state().hasValue() ? self->state().value()->velocityError : std::optional<QString>();
    self->setState(state::AsyncValue<InventoryAnalyticsView>::data({std::move(analytics), self->velocityLoading_, error}));
}

void InventoryAnalyticsNotifier::setVelocityStatus(bool loading, std::optional<QString> error)
{
    // Set even when there is no view to update, because analytics that arrive later take the flag
    // from here.
    velocityLoading_ = loading;
    using Value = state::AsyncValue<InventoryAnalyticsView>;
    const Value& held = state();
    if (!held.hasValue())
        return;
    InventoryAnalyticsView view = *held.value();
    view.velocityLoading = loading;
    view.velocityError = std::move(error);
    Value next = Value::data(std::move(view));
    // A plain data value would lose the loading or error mark of the held state, so it is put back
    // on the changed view.
    if (held.isLoading())
        next = next.reloading();
    else if (held.hasError())
        next = next.withError(held.error());
    setState(std::move(next));
}

QCoro::Task<> InventoryAnalyticsNotifier::loadVelocity()
{
    if (velocityLoading_ || !container_ || !state().hasValue())
        co_return;
    state::ProviderContainer& container = *container_;
    const auto source = container.read(areaRegistryProvider)->services().find<VariantVelocitySource>();
    if (!source || !source->isConfigured(container))
        co_return;
    QPointer<InventoryAnalyticsNotifier> self(this);
    setVelocityStatus(true, std::nullopt);
    // Counted in elapsed seconds: at 12:00 UTC on 1 April of a non-leap year the window opens at
    // 12:00 UTC on 1 January.
    const QDateTime since = container.read(clockProvider)().addSecs(-kVelocityWindowSeconds);
    VariantVelocity velocity;
    try {
        QCoro::Task<VariantVelocity> reading = source->unitsSoldSince(container, since);
        velocity = co_await std::move(reading);
    } catch (...) {
        const QString message = kVelocityErrorPrefix + errorMessage(std::current_exception());
        if (self)
            self->setVelocityStatus(false, message);
        co_return;
    }
    if (!self)
        co_return;
    // The catalogue as it is now: a change while the orders were read is valued too.
    const int generation = ++generation_;
    auto compute = [catalogue = container.read(allProductsCachedProvider).valueOr({}), velocity = std::move(velocity)] {
        return computeInventoryAnalytics(catalogue, velocity, true);
    };
    QCoro::Task<InventoryAnalyticsState> computing = platform::runInBackground(std::move(compute));
    InventoryAnalyticsState analytics = co_await std::move(computing);
    if (!self)
        co_return;
    self->velocityLoading_ = false;
    if (self->generation_ != generation) {
        // The catalogue changed meanwhile: its analytics, without velocity, stand.
        self->setVelocityStatus(false, std::nullopt);
        co_return;
    }
    self->setState(state::AsyncValue<InventoryAnalyticsView>::data({std::move(analytics), false, std::nullopt}));
}

} // namespace ravelin
