#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier_product.h"

#include <QList>

namespace bench {

// Catalogue rows over the shop's catalogue from `suppliers` suppliers ("s0" on): every
// variant offered by one supplier in turn, every fourth by a second, then unmapped rows
// ("Unlisted …") until there are `rows`; every seventh row from an invoice import.
QList<ravelin::SupplierProduct> findStockRowsOver(const ravelin::Catalogue& catalogue, int rows, int suppliers);

// The floor of the benches that look supplier rows up by variant: every variant's stock
// summed into a hash by id and every mapped row put into a hash by variant; gives the
// two hashes' sizes.
qint64 variantAndRowPass(const ravelin::Catalogue& catalogue, const QList<ravelin::SupplierProduct>& rows);

} // namespace bench
