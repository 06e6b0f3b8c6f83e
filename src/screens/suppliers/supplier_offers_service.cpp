/*
 * Forwards the pricing side's two requests, following the offer counts and opening the price
 * sheet, to the supplier code, and keeps no state of its own.
 */
#include "screens/suppliers/supplier_offers_service.h"

#include "providers/suppliers/supplier_offer_counts_provider.h"
#include "screens/suppliers/supplier_price_sheet.h"
#include "widgets/provider_follow.h"

namespace ravelin::suppliers {

void CatalogueSupplierOffers::follow(
    state::ProviderContainer& container, QObject* owner, std::function<void(const Counts&)> onCounts) const
{
    ui::follow(owner, container, supplierOfferCountsProvider,
        [onCounts = std::move(onCounts)](const state::AsyncValue<std::shared_ptr<const Counts>>& counts) {
            // Told once per table made, not while the next is being made.
            const std::shared_ptr<const Counts>* made = counts.valueOrNull();
            // A loading state can still carry the previous table, so it is skipped; an error
            // without a value, or a null table, does not reach onCounts either.
            if (!counts.isLoading() && made && *made)
                onCounts(**made);
        });
}

QCoro::Task<> CatalogueSupplierOffers::openSheet(
    state::ProviderContainer& container, ProductRecord product, QString variantId, QWidget* parent) const
{
    co_await SupplierPriceSheet::open(container, std::move(product), std::move(variantId), parent);
}

} // namespace ravelin::suppliers
