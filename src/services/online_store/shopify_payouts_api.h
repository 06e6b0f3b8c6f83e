#pragma once

#include "models/online_store/shopify_payout.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin {

class ShopifyClient;

// The card-payment payouts of the store's own payments (REST; only the first page of
// each list is read).
class ShopifyPayoutsApi {
public:
    static constexpr int kPayoutPageSize = 250;

    explicit ShopifyPayoutsApi(std::shared_ptr<ShopifyClient> client) : client_(std::move(client)) {}

    // The latest payouts, in the store's order; none when the store answers 404.
    QCoro::Task<QList<ShopifyPayout>> fetchPayouts();
    // The charges and refunds of one payout, in the store's order.
    QCoro::Task<QList<ShopifyPayoutTransaction>> fetchPayoutTransactions(QString payoutId);

private:
    std::shared_ptr<ShopifyClient> client_;
};

} // namespace ravelin
