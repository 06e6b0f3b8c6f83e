#pragma once

#include "providers/pricing/supplier_offers.h"

namespace ravelin::suppliers {

// The pricing screen's way to the supplier catalogue: the offer counts per variant and the
// supplier price sheet.
class CatalogueSupplierOffers : public SupplierOffers {
public:
    void follow(
        state::ProviderContainer& container, QObject* owner, std::function<void(const Counts&)> onCounts) const override;
    QCoro::Task<> openSheet(
        state::ProviderContainer& container, ProductRecord product, QString variantId, QWidget* parent) const override;
};

} // namespace ravelin::suppliers
