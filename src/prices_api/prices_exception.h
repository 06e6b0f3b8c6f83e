#pragma once

#include "platform/error.h"

namespace ravelin {

// A refused or failed answer of the price-comparison service; the message alone is
// what a screen shows.
class PricesException : public Error {
public:
    using Error::Error;

    // "PricesException: " and the message.
    QString text() const { return QStringLiteral("PricesException: ") + message(); }
};

} // namespace ravelin
