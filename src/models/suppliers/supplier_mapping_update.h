#pragma once

#include <QString>

namespace ravelin {

// One catalogue row's mapping to an online-store product and variant, as a bulk
// mapping writes it.
struct SupplierMappingUpdate {
    QString id;
    QString shopifyProductId;
    QString shopifyVariantId;
};

// Which rows a bulk mapping changes: any it names, or, for a restore, only those the
// store holds unmapped and not archived.
enum class MappingRowsToChange { any, unmappedOnly };

} // namespace ravelin
