#pragma once

#include "models/suppliers/supplier_product.h"

#include <QString>

#include <optional>

namespace ravelin {

// The texts of the catalogue row editor's fields, as typed.
struct CatalogueRowForm {
    QString name;
    QString code;
    QString unitSize;
    QString price;
    QString packSize;
    QString bottlePrice;
    QString rrp;
    QString abv;
    QString comments;

    bool operator==(const CatalogueRowForm&) const = default;

    // The fields as the editor opens on a row: amounts with two decimals, the ABV with
    // one, absent values empty.
    static CatalogueRowForm of(const SupplierProduct& row);
};

// The message under each checked field; empty while the field passes.
struct CatalogueRowFormErrors {
    static inline const QString kRequired = QStringLiteral("Required");
    static inline const QString kInvalidNumber = QStringLiteral("Invalid number");
    static inline const QString kWholeNumber = QStringLiteral("Whole number");

    QString name;
    QString price;
    QString packSize;
    QString bottlePrice;
    QString rrp;
    QString abv;

    bool operator==(const CatalogueRowFormErrors&) const = default;
    bool any() const { return *this != CatalogueRowFormErrors{}; }
};

struct CatalogueRowFormCheck {
    CatalogueRowFormErrors errors;
    // The edited row; none while any field fails.
    std::optional<SupplierProduct> row;
};

// Checks the form (blank means empty once trimmed): the name is required; the case
// price is required and, like the bottle price and the RRP, a plain decimal of at least
// 0; the ABV a plain decimal from 0 to 100; the pack size, when given, a whole number
// (0 or below accepted). A plain decimal has no exponent and is never NaN or infinite.
// The row made keeps the edited row's id, supplier, price list, currency, import time,
// mapping and not-stocked mark, takes every other field from the form (blank optional
// fields absent, texts trimmed) and is no longer archived.
CatalogueRowFormCheck checkCatalogueRowForm(const SupplierProduct& editing, const CatalogueRowForm& form);

// The hint of the empty bottle price field: "auto: £" and the case price over the pack
// size, with two decimals, when the price reads as a number and the pack size as a
// whole number of 1 or more; else "leave blank to auto-calculate".
QString bottlePriceHint(const QString& price, const QString& packSize);

} // namespace ravelin
