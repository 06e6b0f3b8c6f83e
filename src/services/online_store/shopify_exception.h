#pragma once

#include "platform/error.h"

namespace ravelin {

// A failure of the online store's own making: an HTTP status, a GraphQL error or a
// refused write. Failures that never reached the store's answer are not this type.
class ShopifyException : public Error {
public:
    using Error::Error;

    // The form a caller prints: "ShopifyException: " and the message.
    QString text() const { return QStringLiteral("ShopifyException: ") + message(); }
};

} // namespace ravelin
