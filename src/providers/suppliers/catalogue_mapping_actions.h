#pragma once

#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"
#include "utils/suppliers/mapping_backup.h"
#include "utils/suppliers/mapping_file.h"
#include "utils/suppliers/product_matcher.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QStringList>

#include <functional>

// The catalogue tab's actions that map many rows of one supplier at once, and the texts
// they end with. Each changes the catalogue at once through SupplierCatalogueNotifier and
// leaves its store writes to run on; a failure is thrown with the action's prefix for the
// tab to show.
namespace ravelin {

namespace state {
class ProviderContainer;
}

// What the tab answers when a suggestion names a variant another row holds: map it
// anyway, skip this row, or stop (the tab has gone; what was accepted so far is saved).
enum class DuplicateAnswer { mapAnyway, skip, stop };
using DuplicateQuestion
    = std::function<QCoro::Task<DuplicateAnswer>(const SupplierProduct& duplicate, const QString& productTitle)>;

struct AcceptedSuggestions {
    int confirmed = 0;
    int skipped = 0;

    bool operator==(const AcceptedSuggestions&) const = default;
};

// Maps each selected row, in selection order, to its suggestion; a row without one is
// passed over. A variant another row of the supplier holds, or one given to an earlier
// row of this run, is asked about first. The rows accepted are saved in one batch,
// awaited: a write that fails throws "Accept failed: …".
QCoro::Task<AcceptedSuggestions> acceptSuggestions(state::ProviderContainer& container, QString supplierId,
    QStringList selected, QHash<QString, ProductMatch> suggestions, DuplicateQuestion ask);
// n + " mapping(s) confirmed", then " · " + k + " skipped" when any were.
QString acceptedMessage(const AcceptedSuggestions& accepted);

// Marks the selected rows not stocked, their mappings kept, in one batch awaited (its
// failure reaches the caller); gives the number of ids passed.
QCoro::Task<int> markRowsNotStocked(state::ProviderContainer& container, QStringList selected);
// n + " product(s) marked as not stocked".
QString markedNotStockedMessage(int marked);

// Maps every unmapped row of the supplier's rows given whose best match is high, in one
// batch; gives the matches made. The matching runs on the thread pool. Fails with
// "Auto-map failed: " while no shop products are loaded.
QCoro::Task<QList<RowMatch>> autoMapRows(
    state::ProviderContainer& container, QList<SupplierProduct> supplierRows, QStringList vendorHints);
// n + " products auto-mapped", for every n.
QString autoMappedMessage(int mapped);

// Reads a mapping file ("xlsx" or "xls" by the name's extension as a workbook, any
// other as CSV) against the supplier's rows given and the cached shop products, and
// saves its resolved lines in one batch; the file is read and matched on the thread
// pool. Fails with "Load mapping failed: " and the reader's message.
QCoro::Task<MappingCsvImportResult> applyMappingFile(
    state::ProviderContainer& container, QString fileName, QByteArray content, QList<SupplierProduct> supplierRows);
// n + " mapped", then ", " + r + " need review" and ", " + u + " unrecognised" when any.
QString mappingFileMessage(const MappingCsvImportResult& result);

// Writes every mapped row's backup to its shop product; gives the products written.
// Fails with "Backup failed: " and the error.
QCoro::Task<int> backupMappings(state::ProviderContainer& container);
// "Backed up mappings for " + n + " product(s) to Shopify."
QString backedUpMessage(int products);

// Restores the backed-up mappings of rows not mapped; none when no shop products are
// cached. Fails with "Restore failed: " and the error.
QCoro::Task<std::optional<MappingRestoreResult>> restoreMappings(state::ProviderContainer& container);
// The restore dialog's title and its three lines.
inline const QString kRestoreTitle = QStringLiteral("Restore from Shopify");
QStringList restoredLines(const MappingRestoreResult& result);
inline const QString kRestoreNeedsProductsTitle = QStringLiteral("Download products first");
inline const QString kRestoreNeedsProductsText = QStringLiteral(
    "Restore reads the Shopify backup from your downloaded products, but no products are loaded yet. "
    "Refresh/download products, then try Restore again.");

} // namespace ravelin
