#include "providers/pricing/price_labels_notifier.h"

#include "providers/pricing/pricing_repositories.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<PriceLabelsNotifier> priceLabelsProvider(QStringLiteral("priceLabelsProvider"));

QList<PriceLabelChange> PriceLabelsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    return {};
}

QCoro::Task<> PriceLabelsNotifier::createFromRrpUpdates(QList<PriceLabelChange> changes)
{
    const std::shared_ptr<FirestorePriceLabelRepository> repository = container_->read(priceLabelRepositoryProvider);
    co_await repository->batchCreate(std::move(changes));
}

} // namespace ravelin
