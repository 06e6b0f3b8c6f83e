#pragma once

#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_parsing_template.h"

#include <QList>

namespace ravelin {

// The suppliers invoices were imported for before, as the invoice import's quick select
// offers them: those with an invoice or finance-invoice template, by the most imports
// (the highest success count of their templates), then the latest use (a supplier
// without one after those with one), at most five. A template of a supplier not in the
// list counts for nobody.
QList<Supplier> recentInvoiceSuppliers(const QList<Supplier>& suppliers, const QList<SupplierParsingTemplate>& templates);

// The suppliers by name in plain text order (character codes: upper case first).
QList<Supplier> suppliersByName(QList<Supplier> suppliers);

} // namespace ravelin
