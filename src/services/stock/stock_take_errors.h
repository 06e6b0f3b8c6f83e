#pragma once

#include "platform/error.h"

#include <QString>

#include <exception>

namespace ravelin {

// A failure the stock take finds itself, before the online store or the database is
// asked anything.
class StockTakeError : public Error {
public:
    using Error::Error;

    static inline const QString kNoOnlineStore = QStringLiteral("Shopify service not available");
    static inline const QString kProductsNotCached = QStringLiteral("Products not cached \u2014 download products first");
    static QString itemNotFound(const QString& variantId) { return QStringLiteral("Item not found: ") + variantId; }

    // The text a report shows after its own prefix: "Exception: " and the message for
    // the stock take's own failures, the online store's "ShopifyException: " form for
    // its refusals, and the message of any other failure (a database write).
    static QString textOf(std::exception_ptr failure);
};

} // namespace ravelin
