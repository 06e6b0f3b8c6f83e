/*
 * Turns a provider's change notifications into a single awaitable answer: the current value is
 * tested first, and otherwise a subscription raises a private signal that the coroutine awaits.
 */
#include "screens/restock/catalogue_wait.h"

#include "providers/online_store/products_provider.h"
#include "state/provider_container.h"

#include <qcoro/qcorosignal.h>

#include <memory>

namespace ravelin::restock {

QCoro::Task<bool> catalogueArrived(state::ProviderContainer& container, std::chrono::milliseconds wait, bool withProducts)
{
    const auto enough = [withProducts](const state::AsyncValue<Catalogue>& value) {
        const Catalogue* catalogue = value.valueOrNull();
        return catalogue && (!withProducts || !catalogue->isEmpty());
    };
    if (enough(container.read(productsProvider)))
        co_return true;
    // Both objects live in the coroutine frame across the suspension. The subscription is declared
    // last and so is destroyed first, before the object its callback emits on.
    auto arrival = std::make_unique<CatalogueArrival>();
    CatalogueArrival* signal = arrival.get();
    const state::Subscription follow = container.listen(
        productsProvider,
        [signal, enough](const auto&, const state::AsyncValue<Catalogue>& next) {
            if (enough(next))
                emit signal->arrived();
        },
        false, signal);
    // Running out of time gives an empty optional.
    const auto arrived = co_await qCoro(signal, &CatalogueArrival::arrived, wait);
    co_return arrived.has_value();
}

} // namespace ravelin::restock
