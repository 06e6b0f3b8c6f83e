#pragma once

#include "providers/store_connection_check.h"

namespace ravelin {

// The store connection check on the online store's shop read, through the transport of
// shopifyTransportProvider.
class ShopConnectionCheck : public StoreConnectionCheck {
public:
    QCoro::Task<StoreConnectionResult> check(
        state::ProviderContainer& container, QString storeUrl, QString accessToken) const override;
};

} // namespace ravelin
