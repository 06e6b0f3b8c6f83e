#pragma once

class QString;
class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The supplier Stock tab's banner of the supplier's reorder cart, made by the area that
// keeps the carts (found in the registry's services).
class SupplierCartBanners {
public:
    virtual ~SupplierCartBanners() = default;
    virtual QWidget* make(state::ProviderContainer& container, const QString& supplierId, QWidget* parent) const = 0;
};

} // namespace ravelin
