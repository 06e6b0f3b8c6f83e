#pragma once

#include "utils/suppliers/supplier_csv_import.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace ravelin::suppliers {

// The "Import Suppliers" preview of a supplier list: its counts, the new and the
// updated suppliers by name, "Cancel" and "Import N suppliers" (enabled when there is
// something to write). True only when the import is confirmed.
QCoro::Task<bool> confirmSupplierImport(QWidget* parent, SupplierCsvImportResult result);

} // namespace ravelin::suppliers
