#pragma once

#include "services/online_store/shopify_exception.h"

namespace ravelin {

// The order was completed as paid, but fulfilling it failed. It carries the order, so
// that a caller can go on from the paid order instead of completing the sale again.
class UnfulfilledOrderException : public ShopifyException {
public:
    UnfulfilledOrderException(QString orderId, QString orderName, const QString& reason)
        : ShopifyException(QStringLiteral("Order %1 is paid but not fulfilled: %2").arg(orderName, reason))
        , orderId_(std::move(orderId))
        , orderName_(std::move(orderName))
        , reason_(reason)
    {
    }

    const QString& orderId() const { return orderId_; }
    const QString& orderName() const { return orderName_; }
    // Why the fulfilment failed, without the order.
    const QString& reason() const { return reason_; }

private:
    QString orderId_;
    QString orderName_;
    QString reason_;
};

} // namespace ravelin
