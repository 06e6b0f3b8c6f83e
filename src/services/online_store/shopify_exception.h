#pragma once

#include "models/online_store/inventory_change.h"
#include "models/online_store/shopify_product.h"
#include "platform/error.h"

#include <QList>

#include <exception>

namespace ravelin {

// A failure of the online store's own making: an HTTP status, a GraphQL error or a
// refused write. Failures that never reached the store's answer are not this type.
class ShopifyException : public Error {
public:
    using Error::Error;

    // The form a caller prints: "ShopifyException: " and the message.
    QString text() const { return QStringLiteral("ShopifyException: ") + message(); }
};

// An adjustment refused before it was sent: items not stocked at the locations it
// changes (the store holds no inventory level of them there), each as a delta with
// that item and location.
class InventoryNotStockedException : public ShopifyException {
public:
    InventoryNotStockedException(QString message, QList<StockDelta> notStocked)
        : ShopifyException(std::move(message)), notStocked_(std::move(notStocked))
    {
    }
    const QList<StockDelta>& notStocked() const noexcept { return notStocked_; }

private:
    QList<StockDelta> notStocked_;
};

// A product creation that failed after the store made the product (setting its price,
// its inventory item or a location): the product exists and is carried here with the
// failure that stopped the rest, so that the caller can record or remove it.
class ProductMadeButIncomplete : public Error {
public:
    ProductMadeButIncomplete(QString message, ShopifyProduct product, std::exception_ptr cause)
        : Error(std::move(message)), product_(std::move(product)), cause_(std::move(cause))
    {
    }
    const ShopifyProduct& product() const noexcept { return product_; }
    const std::exception_ptr& cause() const noexcept { return cause_; }

private:
    ShopifyProduct product_;
    std::exception_ptr cause_;
};

// The text a failure is shown by after an action's prefix: the online store's text
// form for its own failures, the message of any other.
inline QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ShopifyException& e) {
        return e.text();
    } catch (...) {
        return errorMessage(std::current_exception());
    }
}

} // namespace ravelin
