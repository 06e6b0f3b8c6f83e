#pragma once

#include "models/suppliers/supplier_product.h"

#include <QString>

#include <optional>

namespace ravelin {

// One line of a supplier invoice or a pasted order as it was read: what the supplier
// billed, the catalogue row it belongs to, the costs it is compared with and what the
// import proposes. Money is pounds, never rounded here. Held in memory only; a value,
// copied with changes.
struct InvoiceLine {
    QString productName;
    std::optional<QString> supplierCode;
    // The price printed on the row: of one case, or of one bottle when the row is billed
    // by the single.
    double casePrice = 0;
    // The quantity: cases, or single bottles when qtyIsSingles; the other is 0.
    qint64 caseQty = 0;
    bool qtyIsSingles = false;
    qint64 singlesQty = 0;
    std::optional<qint64> packSize; // as read from the row
    std::optional<QString> unitSize; // normalised ("70cl")
    std::optional<double> abv;
    std::optional<double> lineTotal;
    // The unit the AI reader says the quantity counts ("Cases", "Singles", …); none for
    // rows of files and pasted text.
    std::optional<QString> unitOfIssue;
    std::optional<SupplierProduct> catalogueMatch;
    std::optional<double> referenceCaseCost;
    std::optional<double> invoicePerBottleCost;
    std::optional<double> referencePerBottleCost;
    // The cost change looks wrong and the line is held back.
    bool costChangeFlagged = false;
    // The quantity did not read as a whole number of at least one.
    bool qtyNeedsReview = false;
    std::optional<double> rawQty;
    std::optional<double> currentSellPrice;
    std::optional<double> proposedSellPrice;
    std::optional<double> invoiceRrp;
    std::optional<double> effectiveRrp;
    bool sellPriceExceedsRrp = false;
    bool proposedExceedsRrp = false;
    bool updateCostPrice = false;
    bool updateSellPrice = false;
    bool receiveStock = false;

    bool operator==(const InvoiceLine&) const = default;
};

} // namespace ravelin
