#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier_product.h"

#include <QList>

namespace bench {

inline constexpr int kSyntheticSuppliers = 40;

// A supplier catalogue shaped like the shop's: rows spread over 40 suppliers ("S0" to
// "S39") and one price list each, four in five mapped to one of `variants` shop
// variants (so some variants have several suppliers), with codes, prices, sizes and a
// line of remarks. The same counts give the same catalogue.
QList<ravelin::SupplierProduct> syntheticSupplierCatalogue(int rows, int variants);

// The generated catalogue of `rows` rows as one supplier's (every row of
// `supplierId`), the mapped ones moved onto the shop's variants: row i onto variant
// (i × stride) modulo their count.
QList<ravelin::SupplierProduct> syntheticSupplierRowsOver(
    const ravelin::Catalogue& shop, const QString& supplierId, int rows, int stride);

// The rows a supplier's new price list brings: `count` rows of the supplier, the
// first ones with the codes its catalogue holds, the rest new, all at new prices.
QList<ravelin::SupplierProduct> syntheticPriceList(int supplier, int count);

} // namespace bench
