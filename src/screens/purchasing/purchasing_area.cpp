#include "screens/purchasing/purchasing_area.h"

#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/purchasing/purchasing_logic.h"
#include "providers/suppliers/supplier_cart_banners.h"
#include "screens/purchasing/cart_banner.h"

namespace ravelin {

namespace {

class ReorderCartBanners : public SupplierCartBanners {
public:
    QWidget* make(state::ProviderContainer& container, const QString& supplierId, QWidget* parent) const override
    {
        return new purchasing::CartBanner(container, supplierId, parent);
    }
};

} // namespace

void registerPurchasingArea(AreaRegistry& registry)
{
    registerPurchasingLogic(registry);
    registry.services().provide<SupplierCartBanners>(std::make_shared<const ReorderCartBanners>());
}

} // namespace ravelin
