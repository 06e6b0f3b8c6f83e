#include "providers/suppliers/supplier_offer_counts_provider.h"

#include "platform/background.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "state/provider_container.h"

namespace ravelin {

using OfferCounts = std::shared_ptr<const QHash<QString, int>>;

const state::FutureProvider<OfferCounts> supplierOfferCountsProvider(
    QStringLiteral("supplierOfferCountsProvider"), [](state::Ref& ref) -> QCoro::Task<OfferCounts> {
        return [](QList<SupplierProduct> rows) -> QCoro::Task<OfferCounts> {
            auto count = [rows = std::move(rows)] {
                QHash<QString, int> counts;
                counts.reserve(rows.size());
                for (const SupplierProduct& row : rows) {
                    if (row.shopifyVariantId && !row.shopifyVariantId->isEmpty())
                        ++counts[*row.shopifyVariantId];
                }
                return std::make_shared<const QHash<QString, int>>(std::move(counts));
            };
            co_return co_await platform::runInBackground(std::move(count));
        }(ref.watch(activeSupplierCatalogueProvider));
    });

} // namespace ravelin
