#pragma once

#include "models/suppliers/supplier.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// One data row of a supplier list file: the supplier it makes (new) or the stored one
// with the row's values laid over it (known).
struct ImportedSupplier {
    Supplier supplier;
    bool isNew = false;
    std::optional<Supplier> existing;

    // New, or different from the stored supplier in a field the file can set.
    bool hasChanges() const;
};

// What a supplier list file would do to the stored suppliers.
struct SupplierCsvImportResult {
    QList<ImportedSupplier> suppliers;
    // Data rows left out because their first cell is empty.
    int skipped = 0;

    QList<ImportedSupplier> toCreate() const;
    QList<ImportedSupplier> toUpdate() const;
    QList<ImportedSupplier> unchanged() const;
};

// The largest supplier list file read; a bigger one is refused.
inline constexpr qsizetype kMaxSupplierListBytes = 5 * 1024 * 1024;

// Reads a supplier list (a header row, then one supplier a row: name, two unread
// columns, the brand ambassador's name, e-mail and phone, orders e-mail or website,
// minimum order terms, brands, notes, order website) against the stored suppliers,
// matched by name trimmed and without case. A known supplier keeps its id, name and
// every field the row leaves empty; a row's contact parts are laid over the stored
// contact's. Rows of one name make one supplier, the later row laid over the earlier.
// Pure: writes nothing. Throws ravelin::Error when a quoted cell is never closed.
SupplierCsvImportResult parseSupplierCsv(const QString& text, const QList<Supplier>& suppliers);

// The same over a file's bytes (UTF-8, else Latin-1); throws ravelin::Error for a file
// over kMaxSupplierListBytes.
SupplierCsvImportResult parseSupplierCsvFile(const QByteArray& bytes, const QList<Supplier>& suppliers);

} // namespace ravelin
