#pragma once

#include "models/online_store/catalogue.h"

#include <QList>

namespace ravelin {

// One variant offered for sale at the till, with the product it belongs to.
struct VariantChoice {
    ProductRecord product;
    ProductVariant variant;

    bool operator==(const VariantChoice& other) const
    {
        return *product == *other.product && variant == other.variant;
    }
};

using VariantChoices = QList<VariantChoice>;

} // namespace ravelin
