#pragma once

#include "models/online_store/catalogue.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin::restock {

// A variant of the catalogue by its place: the product's and the variant's positions.
struct CataloguePlace {
    qsizetype product = 0;
    qsizetype variant = 0;

    bool operator==(const CataloguePlace&) const = default;
};

// The variants a search of the manual-add sheet lists, in catalogue order: with a
// storage location, only those with at least 1 available there; then all of them for
// an empty search, else those whose product title, variant title (never "Default
// Title") or SKU holds the search, in any case.
QList<CataloguePlace> manualAddMatches(
    const Catalogue& catalogue, const std::optional<QString>& storageId, const QString& search);

} // namespace ravelin::restock
