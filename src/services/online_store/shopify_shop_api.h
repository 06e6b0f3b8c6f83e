#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin {

class ShopifyClient;

// The shop itself as the store describes it: its name, which the connection test
// reads, and its postal address.
class ShopifyShopApi {
public:
    explicit ShopifyShopApi(std::shared_ptr<ShopifyClient> client) : client_(std::move(client)) {}

    // The shop's name; a store that refuses the token fails.
    QCoro::Task<QString> testConnection();
    // The address lines the store holds, one a line, empty ones left out.
    QCoro::Task<QString> getShopAddress();

private:
    std::shared_ptr<ShopifyClient> client_;
};

} // namespace ravelin
