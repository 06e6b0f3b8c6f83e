#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier_product.h"

#include <QList>

namespace bench {

// Catalogue rows over the shop's catalogue from `suppliers` suppliers ("s0" on): every
// variant offered by one supplier in turn, every fourth by a second, then unmapped rows
// ("Unlisted …") until there are `rows`; every seventh row from an invoice import.
QList<ravelin::SupplierProduct> findStockRowsOver(const ravelin::Catalogue& catalogue, int rows, int suppliers);

} // namespace bench
