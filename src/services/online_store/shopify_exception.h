#pragma once

#include "platform/error.h"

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
