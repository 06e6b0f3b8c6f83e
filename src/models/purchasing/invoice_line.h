#pragma once

#include "models/suppliers/supplier_product.h"

#include <QString>

#include <optional>

namespace ravelin {

// The four choices a copy of an invoice line always sets anew.
struct InvoiceLineFlags {
    bool costChangeFlagged = false;
    bool receiveStock = false;
    bool updateCostPrice = false;
    bool updateSellPrice = false;
};

// What a copy of an invoice line may change besides; an absent value keeps the old one.
struct InvoiceLineChanges {
    std::optional<SupplierProduct> catalogueMatch;
    // The copy has no match, whatever catalogueMatch says.
    bool clearCatalogueMatch = false;
    // Every figure below (the costs, the prices, the RRP) takes the value given, an
    // absent one clearing the old: a line linked to another product keeps none of the
    // old product's figures.
    bool replaceFigures = false;
    std::optional<double> referenceCaseCost;
    std::optional<double> invoicePerBottleCost;
    std::optional<double> referencePerBottleCost;
    std::optional<double> currentSellPrice;
    std::optional<double> proposedSellPrice;
    std::optional<double> effectiveRrp;
    std::optional<bool> sellPriceExceedsRrp;
    std::optional<bool> proposedExceedsRrp;
};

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
    // The user's review, changed in place: which updates the commit makes, and the
    // user's own cost, selling price, bottles per case and confirmed quantity (in the
    // line's own unit: cases, or bottles when qtyIsSingles).
    bool updateCostPrice = false;
    bool updateSellPrice = false;
    bool receiveStock = false;
    std::optional<double> overrideCostPrice;
    std::optional<double> overrideSellPrice;
    std::optional<qint64> packSizeOverride;
    std::optional<qint64> overrideQty;

    using Flags = InvoiceLineFlags;
    using Changes = InvoiceLineChanges;
    // A copy with the flags and the changes given; what the invoice said and the
    // user's overrides are copied unchanged.
    InvoiceLine copyWith(const Flags& flags, const Changes& changes = {}) const;

    // The row's unit of issue begins "case" (in any case).
    bool billedByCase() const;
    // The bottles this line brings in: the confirmed or read singles, else the confirmed
    // or read cases times the effective pack size.
    qint64 totalBottlesReceived() const;
    // The bottles per case in force: the user's correction, else the match's pack size,
    // else the row's, else 1.
    qint64 effectivePackSize() const;
    // The invoice cost of one bottle after the user's pack-size correction; the invoice
    // figure unchanged without a correction or a unit of issue.
    std::optional<double> effectivePerBottleCost() const;
    // What the line comes to as billed, before VAT: for singles its unit cost (a
    // corrected cost, else its cost per bottle, else its price) times its bottles, else
    // its case price times its cases; a corrected quantity first.
    double billedValue() const;
    // The selling price that keeps the current margin on the effective bottle cost.
    std::optional<double> marginPreservingSell() const;
    // The selling price at a 30 % margin on the effective bottle cost.
    std::optional<double> thirtyPctMarginSell() const;
    // The margin-keeping price, else the proposed price, else the current one.
    std::optional<double> effectiveProposedSellPrice() const;
    // The invoice cost differs from the reference by more than 0.001: per bottle when
    // both are known, else per case. A pack-size correction does not change it.
    bool hasPriceChange() const;

    bool operator==(const InvoiceLine&) const = default;
};

} // namespace ravelin
