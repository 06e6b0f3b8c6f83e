/*
 * Turns choices made over many supplier rows into mapping updates and hands them to
 * SupplierCatalogueNotifier in one call. Suggestions are settled row by row, with a question on
 * duplicates, while auto-mapping and mapping files are worked out in the background and come back
 * to the container for saving. Backup and restore pass straight to the notifier. The message
 * functions touch no state and format what the actions return. An action that waits before it
 * saves holds a QPointer to the container and tests it after the wait.
 */
#include "providers/suppliers/catalogue_mapping_actions.h"

#include "platform/background.h"
#include "platform/error.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "state/provider_container.h"
#include "utils/suppliers/catalogue_mapping.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace ravelin {

namespace {

// The forms passed in carry their own leading space: 1 with " mapping" gives "1 mapping", and 0
// takes the plural, "0 mappings".
QString counted(int n, const QString& one, const QString& many) { return QString::number(n) + (n == 1 ? one : many); }

} // namespace

QCoro::Task<AcceptedSuggestions> acceptSuggestions(state::ProviderContainer& container, QString supplierId,
    QStringList selected, QHash<QString, ProductMatch> suggestions, DuplicateQuestion ask)
{
    // The container may be destroyed while a question is open, so it is reached through this
    // pointer, tested after each answer and again before the save.
    QPointer<state::ProviderContainer> alive(&container);
    AcceptedSuggestions accepted;
    QList<SupplierCatalogueNotifier::MappingUpdate> updates;
    // The variants given in this run, with the row each went to.
    QHash<QString, QString> takenBy;
    for (const QString& id : selected) {
        const auto suggestion = suggestions.constFind(id);
        if (suggestion == suggestions.constEnd())
            continue;
        const QString variantId = suggestion->variant.id;
        // Read anew for each row, because the catalogue can change while a question waits. The
        // conflict is copied out of it, so nothing refers into the list across the await.
        const QList<SupplierProduct>& catalogue = alive->read(supplierCatalogueProvider);
        std::optional<SupplierProduct> conflict = existingMappingFor(catalogue, supplierId, variantId, id);
        // The updates are saved after the loop, so this map is what tells of variants given
        // earlier in the run. With rows A and B both suggested variant V, A passes and is noted
        // under V; B then finds A here and the question is asked. If A has left the catalogue
        // meanwhile, B is mapped without one.
        if (!conflict && takenBy.contains(variantId)) {
            for (const SupplierProduct& row : catalogue) {
                if (row.id == takenBy.value(variantId)) {
                    conflict = row;
                    break;
                }
            }
        }
        if (conflict) {
            const DuplicateAnswer answer = co_await ask(*conflict, suggestion->product->title);
            // Stopping leaves the loop, not the function: the rows accepted before it still go to
            // the save below while the container lives.
            if (!alive || answer == DuplicateAnswer::stop)
                break;
            if (answer == DuplicateAnswer::skip) {
                ++accepted.skipped;
                continue;
            }
        }
        // Reached without a conflict or on mapAnyway. Inserting replaces the earlier holder, so a
        // third row with this variant is compared with the latest one.
        takenBy.insert(variantId, id);
        updates.append({id, suggestion->product->id, variantId});
        alive->notifier(supplierSuggestionsProvider(supplierId)).confirmMapping(id);
    }
    // Counted before the list is moved into the save, which leaves it unusable.
    accepted.confirmed = int(updates.size());
    if (alive) {
        std::exception_ptr failure;
        try {
            co_await alive->notifier(supplierCatalogueProvider).saveMappingBulk(std::move(updates));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            throw Error(QStringLiteral("Accept failed: ") + errorMessage(failure));
    }
    co_return accepted;
}

QString acceptedMessage(const AcceptedSuggestions& accepted)
{
    // With 2 confirmed and 1 skipped this gives "2 mappings confirmed · 1 skipped"; with none
    // skipped the second part is left out.
    QString message = counted(accepted.confirmed, QStringLiteral(" mapping confirmed"), QStringLiteral(" mappings confirmed"));
    if (accepted.skipped > 0)
        message += QStringLiteral(" · ") + QString::number(accepted.skipped) + QStringLiteral(" skipped");
    return message;
}

QCoro::Task<int> markRowsNotStocked(state::ProviderContainer& container, QStringList selected)
{
    // Taken before the move below. It counts the ids passed, so an id listed twice counts twice.
    const int marked = int(selected.size());
    co_await container.notifier(supplierCatalogueProvider).markNotStockedBulk(std::move(selected));
    co_return marked;
}

QString markedNotStockedMessage(int marked)
{
    return counted(marked, QStringLiteral(" product"), QStringLiteral(" products")) + QStringLiteral(" marked as not stocked");
}

QCoro::Task<QList<RowMatch>> autoMapRows(
    state::ProviderContainer& container, QList<SupplierProduct> supplierRows, QStringList vendorHints)
{
    QPointer held(&container);
    try {
        // Products that are loading or failed both come out as null here and end in the same
        // error. The shared pointer is captured by the job, which keeps the variants alive while
        // it runs.
        const std::shared_ptr<const ParsedShopifyVariants> parsed
            = container.read(parsedShopifyVariantsProvider).valueOr(nullptr);
        if (!parsed)
            throw Error(QStringLiteral("No Shopify products are loaded yet."));
        // The job owns all it needs: the config is read here and the rows and hints are moved in,
        // so the background thread never touches the container.
        auto match = [parsed, config = container.read(mappingConfigProvider), rows = std::move(supplierRows),
                         hints = std::move(vendorHints)] { return autoMatchParsed(rows, *parsed, config, hints); };
        QList<RowMatch> matches = co_await platform::runInBackground(std::move(match));
        // Thrown inside the try, so the caller sees it with the prefix: "Auto-map failed: The
        // catalogue has closed."
        if (!held)
            throw Error(QStringLiteral("The catalogue has closed."));
        QList<SupplierCatalogueNotifier::MappingUpdate> updates;
        for (const RowMatch& row : matches)
            updates.append({row.rowId, row.match.product->id, row.match.variant.id});
        co_await held->notifier(supplierCatalogueProvider).saveMappingBulk(std::move(updates));
        co_return matches;
    } catch (...) {
        throw Error(QStringLiteral("Auto-map failed: ") + errorMessage(std::current_exception()));
    }
}

QString autoMappedMessage(int mapped) { return QString::number(mapped) + QStringLiteral(" products auto-mapped"); }

QCoro::Task<MappingCsvImportResult> applyMappingFile(
    state::ProviderContainer& container, QString fileName, QByteArray content, QList<SupplierProduct> supplierRows)
{
    QPointer held(&container);
    try {
        // The suffix is what follows the last dot, so "Map.v2.XLSX" gives "xlsx" and is read as a
        // workbook.
        const QString extension = QFileInfo(fileName).suffix().toLower();
        const bool workbook = extension == QLatin1String("xlsx") || extension == QLatin1String("xls");
        // Without cached products the list is empty and the file is still read, only with no
        // products to match against.
        auto read = [workbook, products = container.read(allProductsCachedProvider).valueOr({}),
                        content = std::move(content), rows = std::move(supplierRows)] {
            return workbook ? parseMappingExcel(content, rows, products) : parseMappingCsv(content, rows, products);
        };
        MappingCsvImportResult result = co_await platform::runInBackground(std::move(read));
        if (!held)
            throw Error(QStringLiteral("The catalogue has closed."));
        QList<SupplierCatalogueNotifier::MappingUpdate> updates;
        // Lines needing review are not saved; they go back to the caller in the result.
        for (const ResolvedMappingLine& line : result.resolved)
            updates.append({line.row.id, line.productId, line.variantId});
        co_await held->notifier(supplierCatalogueProvider).saveMappingBulk(std::move(updates));
        co_return result;
    } catch (...) {
        throw Error(QStringLiteral("Load mapping failed: ") + errorMessage(std::current_exception()));
    }
}

QString mappingFileMessage(const MappingCsvImportResult& result)
{
    // With 12 resolved, 3 to review and 0 unrecognised this gives "12 mapped, 3 need review".
    QString message = QString::number(result.resolved.size()) + QStringLiteral(" mapped");
    if (!result.needsReview.isEmpty())
        message += QStringLiteral(", ") + QString::number(result.needsReview.size()) + QStringLiteral(" need review");
    if (result.unrecognised > 0)
        message += QStringLiteral(", ") + QString::number(result.unrecognised) + QStringLiteral(" unrecognised");
    return message;
}

QCoro::Task<int> backupMappings(state::ProviderContainer& container)
{
    try {
        // Awaited inside the try so that a failure of the task itself is caught and prefixed;
        // handing the task on unawaited would let it pass by.
        co_return co_await container.notifier(supplierCatalogueProvider).backupAllMappingsToShopify();
    } catch (...) {
        throw Error(QStringLiteral("Backup failed: ") + errorMessage(std::current_exception()));
    }
}

QString backedUpMessage(int products)
{
    return QStringLiteral("Backed up mappings for ") + counted(products, QStringLiteral(" product"), QStringLiteral(" products"))
        + QStringLiteral(" to Shopify.");
}

QCoro::Task<std::optional<MappingRestoreResult>> restoreMappings(state::ProviderContainer& container)
{
    try {
        // An empty result is passed on as it is, so the caller can tell "nothing to restore from"
        // apart from a restore that matched no rows.
        co_return co_await container.notifier(supplierCatalogueProvider).restoreMappingsFromShopify();
    } catch (...) {
        throw Error(QStringLiteral("Restore failed: ") + errorMessage(std::current_exception()));
    }
}

QStringList restoredLines(const MappingRestoreResult& result)
{
    // Each operation is one mapping restored. The first three lines appear even when their counts
    // are 0; the one on review is added only when there is something to review.
    const int restored = int(result.operations.size());
    QStringList lines{
        counted(restored, QStringLiteral(" mapping"), QStringLiteral(" mappings")) + QStringLiteral(" restored."),
        QString::number(result.alreadyMapped) + QStringLiteral(" already mapped (left unchanged)."),
        counted(result.unmatched, QStringLiteral(" backup entry"), QStringLiteral(" backup entries"))
            + QStringLiteral(" could not be matched."),
    };
    if (result.needsReview > 0)
        lines.append(counted(result.needsReview, QStringLiteral(" backup entry"), QStringLiteral(" backup entries"))
            + QStringLiteral(" left for review: rows of the same name differ in size and the size did not tell which. "
                             "Map them from the suggestions."));
    return lines;
}

} // namespace ravelin
