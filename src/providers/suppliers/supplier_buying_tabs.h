#pragma once

class QString;
class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The supplier detail screen's Stock and Purchase Orders tabs of a saved supplier, made
// by the area that keeps the reorder cart and the purchase orders (found in the
// registry's services).
class SupplierBuyingTabs {
public:
    virtual ~SupplierBuyingTabs() = default;
    virtual QWidget* stockTab(state::ProviderContainer& container, const QString& supplierId, QWidget* parent) const = 0;
    virtual QWidget* ordersTab(state::ProviderContainer& container, const QString& supplierId, QWidget* parent) const = 0;
};

} // namespace ravelin
