/*
 * Derives one number from the shelf-label queue: the provider watches the queue's notifier, so a
 * new list makes it count the pending entries again, and an empty queue gives 0.
 */
#include "providers/pricing/price_label_providers.h"

#include "providers/pricing/price_labels_notifier.h"
#include "state/provider_container.h"

#include <algorithm>

namespace ravelin {

const state::Provider<int> pendingPriceLabelCountProvider(
    QStringLiteral("pendingPriceLabelCountProvider"), [](state::Ref& ref) {
        const QList<PriceLabelChange>& queue = ref.watch(priceLabelsProvider);
        return int(std::count_if(queue.begin(), queue.end(),
            [](const PriceLabelChange& change) { return change.labelStatus == PriceLabelStatus::pending; }));
    });

} // namespace ravelin
