/*
 * Forwards the activation to the given container's shelf-label notifier and returns its task
 * unchanged, so count and errors reach the awaiting caller.
 */
#include "providers/pricing/queued_new_product_labels.h"

#include "providers/pricing/price_labels_notifier.h"
#include "state/provider_container.h"

namespace ravelin {

QCoro::Task<int> QueuedNewProductLabels::activate(state::ProviderContainer& container, Catalogue products) const
{
    return container.notifier(priceLabelsProvider).activateNewProductLabels(std::move(products));
}

} // namespace ravelin
