#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier_product.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

// The shop catalogue of syntheticCatalogue(count) with a spirit's title on every
// product: one of the vocabulary's built-in distilleries, often an age, an expression,
// a vintage or a range of years, a cask, a strength, an independent bottler at the
// end, and the style ("Single Malt Scotch Whisky"); the bottle sizes are the variants'
// titles. The same count gives the same catalogue.
ravelin::Catalogue spiritCatalogue(int count);

// `count` catalogue rows of one supplier spelling the shop's spirits the supplier's
// way: the bottler first, ages as "10yr" or "12yo", the size and "46% ABV" written
// out, a code; every tenth a spirit the shop does not stock. Each names a product
// spread over the whole catalogue.
QList<ravelin::SupplierProduct> supplierSpellings(const ravelin::Catalogue& shop, const QString& supplierId, int count);

// Invoice texts for `count` of the rows, as invoices print them: in capitals, some
// without the size or the strength.
QStringList invoiceNames(const QList<ravelin::SupplierProduct>& rows, int count);

} // namespace bench
