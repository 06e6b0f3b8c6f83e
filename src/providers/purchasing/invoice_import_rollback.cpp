/*
 * Undoes a committed invoice import step by step: stock, sell prices, draft products, catalogue
 * rows and mappings, shelf labels, the finance invoice and the supplier order. run() works from
 * the commit plan held in a journal entry and records each step there, so a try that broke off can
 * be taken up again and skips the steps already done. The order matters, because the label step
 * reads which prices the price step restored. What could not be undone is noted as plain sentences
 * in the steps' "kept" lists, which become the result. A failed try stays open in the journal once
 * it has reached outside, until another run() completes it or giveUp() closes it.
 */
#include "providers/purchasing/invoice_import_rollback.h"

#include "platform/error.h"
#include "platform/ids.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/purchasing/keyed_stock_adjustment.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_payables.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/online_store/store_outcome_unknown.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QJsonArray>
#include <QSet>

namespace ravelin {

namespace {

using RollbackOutcome = OperationStep::Outcome;

// These names are the keys of the steps in saved journal entries. Renaming one would make an entry
// left open under the former name look as if that step had not started.
const QString kRollbackStockStep = QStringLiteral("stock");
const QString kRollbackPriceStep = QStringLiteral("prices");
const QString kRollbackProductsStep = QStringLiteral("products");
const QString kRollbackCatalogueStep = QStringLiteral("catalogue");
const QString kRollbackMappingStep = QStringLiteral("mappings");
const QString kRollbackLabelStep = QStringLiteral("labels");
const QString kRollbackInvoiceStep = QStringLiteral("invoice");
const QString kRollbackOrderStep = QStringLiteral("purchaseOrder");
// Under this key a step's produced data holds sentences for the user about what was left as it
// was; rollbackKeptOf() collects them from each step.
const QString kRollbackKeptKey = QStringLiteral("kept");

// Just adds an "s" unless the count is 1: "1 price label record", "3 price label records". Words
// with another plural need their own text, as "entry" has in confirmationLines().
QString rollbackPlural(qsizetype count, const QString& word)
{
    return QString::number(count) + QLatin1Char(' ') + word + (count == 1 ? QString() : QStringLiteral("s"));
}

// A step with outcome unknown is not done, so the next try goes into it again.
bool rollbackStepDone(const OperationEntry& entry, const QString& step)
{
    return entry.outcome(step) == RollbackOutcome::done;
}

// Data the step gathered must be passed in again if it is still needed: the default is an empty
// object, which would lose the kept lines and the list of restored prices.
void markRollbackStep(OperationEntry& entry, const QString& step, QJsonObject produced = {})
{
    entry.setStep(OperationStep{step, RollbackOutcome::done, std::nullopt, std::move(produced)});
}

QStringList rollbackKeptOf(const OperationEntry& entry)
{
    QStringList kept;
    for (const OperationStep& step : entry.steps) {
        for (const QJsonValue& line : step.produced.value(kRollbackKeptKey).toArray())
            kept.append(line.toString());
    }
    return kept;
}

QString rollbackPounds(const QString& decimals) { return QStringLiteral("\u00a3") + decimals; }

// The label that puts a printed shelf label back to the price restored.
PriceLabelChange rollbackLabelBack(const InvoiceCommitPlan& record, const CommittedPriceChange& change, const QDateTime& now)
{
    // The prices go in reversed: if the import raised 7.99 to 8.49, this label goes from 8.49 to
    // 7.99.
    PriceLabelChange label = PriceLabelChange::create(record.supplierId, record.supplierName, change.productId,
        change.variantId, change.productName, change.newPrice.toDouble(), change.oldPrice.toDouble(),
        PriceUpdateMode::sellAtRrp, now);
    // The id is derived from the commit and the variant, so making the label again for the same
    // rollback gives the same id instead of a second label.
    label.id = platform::uuidV5(QStringLiteral("invoice-import-rollback/") + record.operationId + QStringLiteral("/label/")
        + change.variantId);
    return label;
}

} // namespace

// A version 5 UUID depends only on its input, so the same commit and attempt give the same key on
// each try and each device. Attempt 0 hashes the bare text and attempt 1 hashes it with "/1"
// added, which gives a separate key for a separate request.
QString invoiceRollbackStockKey(const QString& commitId, int attempt)
{
    const QString key = QStringLiteral("invoice-import-rollback/") + commitId;
    return platform::uuidV5(attempt == 0 ? key : key + u'/' + QString::number(attempt));
}

QStringList InvoiceImportRollback::confirmationLines(const InvoiceCommitPlan& record)
{
    QStringList lines;
    const qsizetype deltas = record.allDeltas().size();
    const qsizetype labels = record.allLabelIds().size();
    if (deltas > 0)
        lines << QStringLiteral("\u2022 ") + rollbackPlural(deltas, QStringLiteral("inventory adjustment"));
    if (!record.priceChanges.isEmpty())
        lines << QStringLiteral("\u2022 ") + rollbackPlural(record.priceChanges.size(), QStringLiteral("sell-price change"));
    if (!record.done.createdProducts.isEmpty())
        lines << QStringLiteral("\u2022 ") + rollbackPlural(record.done.createdProducts.size(), QStringLiteral("Shopify draft product"))
                + QStringLiteral(" (deleted)");
    if (const qsizetype rows = record.done.createdCatalogueIds.size(); rows > 0)
        lines << QStringLiteral("\u2022 %1 catalogue entr%2").arg(rows).arg(rows == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
    if (labels > 0)
        lines << QStringLiteral("\u2022 ") + rollbackPlural(labels, QStringLiteral("price label record"));
    // An invoice that the import was merely linked to is not listed, matching the condition under
    // which run() deletes one.
    if (record.done.financeInvoiceId && record.done.financeInvoiceCreated)
        lines << QStringLiteral("\u2022 Finance invoice");
    return lines;
}

QString InvoiceImportRollback::rollbackNote(const InvoiceCommitPlan& record)
{
    QStringList parts;
    if (!record.allDeltas().isEmpty())
        parts << QStringLiteral("reverses all inventory adjustments");
    if (!record.priceChanges.isEmpty())
        parts << QStringLiteral("restores original prices");
    if (!record.done.createdProducts.isEmpty())
        parts << QStringLiteral("deletes created draft products");
    if (record.done.financeInvoiceId && record.done.financeInvoiceCreated)
        parts << QStringLiteral("removes the finance invoice");
    if (parts.isEmpty())
        return {};
    // Joins the parts into one sentence. One part stands alone, two give "Reverses all inventory
    // adjustments and restores original prices.", and three or more are split by commas with ",
    // and " before the last.
    QString note = parts.takeFirst();
    note[0] = note.at(0).toUpper();
    if (!parts.isEmpty()) {
        const QString last = parts.takeLast();
        for (const QString& part : parts)
            note += QStringLiteral(", ") + part;
        // The last part was taken out above, so an empty list here means there were two parts in
        // all and no comma is wanted.
        note += (parts.isEmpty() ? QStringLiteral(" and ") : QStringLiteral(", and ")) + last;
    }
    return note + QLatin1Char('.');
}

// A finished entry is not returned, so a result means there is a rollback to take up again.
std::optional<OperationEntry> InvoiceImportRollback::unfinished(const QString& commitId) const
{
    const std::optional<OperationEntry> found = container_.read(operationJournalProvider)->find(kJournalKind, commitId);
    return found && found->isOpen() ? found : std::nullopt;
}

QCoro::Task<InvoiceRollbackResult> InvoiceImportRollback::run(InvoiceCommitPlan asked, Progress progress)
{
    state::ProviderContainer& container = container_;
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::shared_ptr<ShopifyCatalogueApi> catalogueApi = container.read(shopifyCatalogueApiProvider);
    const std::shared_ptr<ShopifyInventoryApi> inventory = container.read(shopifyInventoryApiProvider);
    // Either service may be absent, and the store steps below need both.
    const bool connected = catalogueApi && inventory;
    const std::function<QDateTime()> clock = container.read(clockProvider);
    std::optional<OperationEntry> found = journal->find(kJournalKind, asked.operationId);
    // An entry that exists and is closed ends the matter here, before anything is written or sent;
    // this keeps stock from being taken off twice for one import.
    if (found && !found->isOpen())
        throw Error(QStringLiteral("This invoice import was already rolled back."));
    // An open entry is continued with its recorded steps. Otherwise a new one is made, with the
    // plan as its inputs.
    OperationEntry entry = found ? *found
                                 : OperationEntry{kJournalKind, asked.operationId,
                                       QStringLiteral("Invoice import rollback for ") + asked.supplierName, clock(), clock(),
                                       asked.toJson()};
    // The plan is read from the entry and not from the argument, so a resumed rollback works on
    // the same lists as the first try. The positions stored by the price and product steps refer
    // to these lists.
    const InvoiceCommitPlan record = InvoiceCommitPlan::fromJson(entry.inputs);
    // Stock, prices and draft products are reversed in the online store: without it a
    // rollback would remove the records and leave those, so it is not begun.
    const bool onlineWorkLeft = (!record.allDeltas().isEmpty() && !rollbackStepDone(entry, kRollbackStockStep))
        || (!record.priceChanges.isEmpty() && !rollbackStepDone(entry, kRollbackPriceStep))
        || (!record.done.createdProducts.isEmpty() && !rollbackStepDone(entry, kRollbackProductsStep));
    if (!connected && onlineWorkLeft)
        throw Error(kRollbackNotConnectedMessage);
    const auto tell = [&progress](const QString& status) {
        if (progress)
            progress(status);
    };
    // C++ does not allow co_await inside a catch handler, so the exception is held here and the
    // journal is updated after the try block.
    std::exception_ptr failure;
    try {
        // The message of an earlier failed try is dropped before this one starts.
        entry.problem.reset();
        // Written before the first step, so a try that breaks off leaves a trace to resume from.
        co_await journal->write(entry);

        tell(QStringLiteral("Reversing inventory\u2026"));
        const QList<StockDelta> received = record.allDeltas();
        if (connected && !received.isEmpty() && !rollbackStepDone(entry, kRollbackStockStep)) {
            QList<StockDelta> reversed;
            // Each receipt is turned round: 24 bottles received become a change of -24 at the same
            // item and location.
            for (const StockDelta& delta : received)
                reversed.append({-delta.delta, delta.inventoryItemId, delta.locationId});
            // The notes have a step of their own, apart from the stock step that addStockOnce()
            // works on. The list starts from the lines already stored because setStep() below is
            // given the whole list again.
            QJsonArray kept = entry.step(QStringLiteral("stockKept")).produced.value(kRollbackKeptKey).toArray();
            const QString commitId = record.operationId;
            // Without a location the item is dropped at each of its locations; with one, just that
            // pair goes.
            const auto removeItem = [&reversed](const QString& item, const std::optional<QString>& location) {
                reversed.removeIf([&](const StockDelta& d) {
                    return d.inventoryItemId == item && (!location || d.locationId == *location);
                });
            };
            // Rounds 0 and 1 may drop stock that can no longer be adjusted and try again with the
            // rest; a refusal in round 2 is passed on. So the adjustment is asked for at most
            // three times in one run.
            for (int round = 0;; ++round) {
                // Held for the same reason as the outer failure: the probing below uses co_await,
                // which a handler may not contain.
                std::exception_ptr refused;
                QList<StockDelta> notStocked;
                try {
                    KeyedStockAdjustment adjustment{kRollbackStockStep, reversed, QStringLiteral("shrinkage"),
                        QStringLiteral("Invoice import rollback"),
                        [commitId](int attempt) { return invoiceRollbackStockKey(commitId, attempt); }};
                    const QDateTime now = clock();
                    co_await addStockOnce(inventory, journal, entry, std::move(adjustment), now);
                } catch (const InventoryNotStockedException& e) {
                    notStocked = e.notStocked();
                    refused = std::current_exception();
                } catch (const ShopifyException&) {
                    refused = std::current_exception();
                }
                if (!refused)
                    break;
                // With an unknown outcome the adjustment may have gone through. Sending a
                // shortened list then could take the same bottles off twice, so the failure is
                // passed on instead.
                if (round > 1 || entry.outcome(kRollbackStockStep) == RollbackOutcome::unknown)
                    std::rethrow_exception(refused);
                // A location closed, or a new product deleted by hand: that stock is gone
                // with it, and the rest is taken off.
                for (const StockDelta& gone : notStocked) {
                    removeItem(gone.inventoryItemId, gone.locationId);
                    kept.append(QStringLiteral("Stock of %1 bottles not taken off: the item is no longer stocked at that location.")
                                    .arg(-gone.delta));
                }
                // The refusal named no items, so the ones in record.done.deltas are tested one at
                // a time to find which are gone.
                if (notStocked.isEmpty()) {
                    bool gone = false;
                    QSet<QString> asked;
                    for (const StockDelta& delta : record.done.deltas) {
                        // An item received at several locations is tested once, with its changes
                        // at all of them together.
                        if (asked.contains(delta.inventoryItemId))
                            continue;
                        asked.insert(delta.inventoryItemId);
                        QList<StockDelta> its;
                        for (const StockDelta& d : reversed) {
                            if (d.inventoryItemId == delta.inventoryItemId)
                                its.append(d);
                        }
                        if (its.isEmpty())
                            continue;
                        bool known = true;
                        try {
                            // Used as a test: the result is dropped, and a ShopifyException marks
                            // the item as gone. Other exceptions leave the loop and fail the try.
                            co_await inventory->prepareAdjustment(its, QStringLiteral("shrinkage"), QString());
                        } catch (const ShopifyException&) {
                            known = false;
                        }
                        if (known)
                            continue;
                        gone = true;
                        qint64 bottles = 0;
                        // The changes are negative, so they are subtracted to give a count for the
                        // message: -12 and -6 make 18 bottles.
                        for (const StockDelta& d : its)
                            bottles -= d.delta;
                        removeItem(delta.inventoryItemId, std::nullopt);
                        kept.append(QStringLiteral("Stock of %1 bottles not taken off: the new product is no longer in Shopify.")
                                        .arg(bottles));
                    }
                    // No item was found to blame, so another round would send the same list to the
                    // same refusal.
                    if (!gone)
                        std::rethrow_exception(refused);
                }
                entry.setStep(OperationStep{QStringLiteral("stockKept"), RollbackOutcome::done, std::nullopt,
                    QJsonObject{{kRollbackKeptKey, kept}}});
                if (reversed.isEmpty())
                    break;
            }
            // When everything was dropped there is no adjustment left to make, so the step is
            // closed here. Otherwise its outcome is left to addStockOnce().
            if (reversed.isEmpty())
                markRollbackStep(entry, kRollbackStockStep);
            co_await journal->write(entry);
        }

        if (connected && !record.priceChanges.isEmpty() && !rollbackStepDone(entry, kRollbackPriceStep)) {
            tell(QStringLiteral("Restoring prices\u2026"));
            // Only a price the store still holds at the import's is put back: one changed
            // since (on another device, or by hand) stays. Read again on every try, so a
            // try after a lost answer sends only what is not back yet.
            QStringList variantIds;
            for (const CommittedPriceChange& change : record.priceChanges)
                variantIds.append(change.variantId);
            // Recorded as unknown before any price is sent, so a try that breaks off in between
            // comes back to this step.
            entry.setStep(OperationStep{kRollbackPriceStep, RollbackOutcome::unknown, clock()});
            co_await journal->write(entry);
            const QMap<QString, VariantPrices> now = co_await catalogueApi->getVariantPrices(variantIds);
            // restore and send hold positions in record.priceChanges. Say the import raised 7.99
            // to 8.49: a store price of 8.49 goes into both, 7.99 goes into restore alone, and
            // 8.99 is left and noted in kept.
            QJsonArray restore, send, kept;
            for (qsizetype i = 0; i < record.priceChanges.size(); ++i) {
                const CommittedPriceChange& change = record.priceChanges.at(i);
                const auto held = now.constFind(change.variantId);
                // Compared in whole pence, so "8.5" and "8.50" both count as 850 and rounding in
                // doubles plays no part. The -1 stands for a variant the store did not return,
                // which is tested for first.
                const qint64 heldPence = held == now.cend() ? -1 : pence::fromPounds(held->price.toDouble());
                if (held == now.cend()) {
                    kept.append(change.productName + QStringLiteral(": no longer in Shopify, price not restored."));
                } else if (heldPence == pence::fromPounds(change.newPrice.toDouble())) {
                    restore.append(int(i));
                    send.append(int(i));
                } else if (heldPence == pence::fromPounds(change.oldPrice.toDouble())) {
                    restore.append(int(i)); // back already, from a try whose answer was lost
                } else {
                    kept.append(change.productName + QStringLiteral(": price kept at ") + rollbackPounds(held->price)
                        + QStringLiteral(" (changed since the import to ") + rollbackPounds(change.newPrice)
                        + QStringLiteral(")."));
                }
            }
            const OperationStep prices{kRollbackPriceStep, RollbackOutcome::unknown, clock(),
                QJsonObject{{"restore", restore}, {kRollbackKeptKey, kept}}};
            QList<PriceUpdate> updates;
            QList<PricePatch> patches;
            for (const QJsonValue& at : send) {
                const CommittedPriceChange& change = record.priceChanges.at(at.toInt());
                updates.append({change.productId, change.variantId, change.oldPrice, std::nullopt, false});
                patches.append({change.variantId, change.oldPrice, std::nullopt, false});
            }
            if (!updates.isEmpty()) {
                // Setting a price is the same twice: after a lost answer it is sent again.
                co_await catalogueApi->updateManyVariantPrices(updates);
                // Patched after the store has taken the prices, so a failed update leaves the
                // local product list alone.
                container.notifier(productsProvider).patchVariantPrices(patches);
            }
            // The lists must be kept with the finished step: the label step reads "restore" from
            // it, and the result reads "kept".
            markRollbackStep(entry, kRollbackPriceStep, prices.produced);
            co_await journal->write(entry);
        }

        if (connected && !rollbackStepDone(entry, kRollbackProductsStep)) {
            // The index of the first product not yet dealt with; it reads as 0 when nothing is
            // stored. If two of five were handled before a break, "next" is 2 and the loop goes on
            // with the third.
            const qsizetype from = entry.step(kRollbackProductsStep).produced.value(QLatin1String("next")).toInteger();
            for (qsizetype i = from; i < record.done.createdProducts.size(); ++i) {
                const CreatedDraft& draft = record.done.createdProducts.at(i);
                tell(QStringLiteral("Deleting \"") + draft.productName + QStringLiteral("\"\u2026"));
                try {
                    const QString productId = draft.productId;
                    co_await catalogueApi->deleteProduct(productId);
                } catch (...) {
                    // Deleted by hand already, or refused: passed over. Without an answer
                    // it is asked again on the next try.
                    if (outcomeUnknown(std::current_exception()))
                        throw;
                }
                // Saved after each product, so at most the one in hand is asked for again after a
                // break.
                entry.setStep(OperationStep{kRollbackProductsStep, RollbackOutcome::unknown, clock(),
                    QJsonObject{{"next", i + 1}}});
                co_await journal->write(entry);
            }
            markRollbackStep(entry, kRollbackProductsStep);
            co_await journal->write(entry);
        }

        // From here on the steps do not use the store connection, so a rollback whose store work
        // is done can be finished without it.
        SupplierCatalogueNotifier& rows = container.notifier(supplierCatalogueProvider);
        if (!record.done.createdCatalogueIds.isEmpty() && !rollbackStepDone(entry, kRollbackCatalogueStep)) {
            tell(QStringLiteral("Removing catalogue entries\u2026"));
            const QStringList ids = record.done.createdCatalogueIds;
            co_await rows.removeProducts(ids);
            markRollbackStep(entry, kRollbackCatalogueStep);
            co_await journal->write(entry);
        }
        if (!record.done.mappedCatalogueIds.isEmpty() && !rollbackStepDone(entry, kRollbackMappingStep)) {
            tell(QStringLiteral("Clearing catalogue mappings\u2026"));
            for (const QString& id : record.done.mappedCatalogueIds) {
                try {
                    rows.clearMapping(id);
                } catch (const NoSuchCatalogueRow&) {
                    // Removed meanwhile: nothing left to unlink.
                }
            }
            markRollbackStep(entry, kRollbackMappingStep);
            co_await journal->write(entry);
        }

        const QStringList labelIds = record.allLabelIds();
        if (!labelIds.isEmpty() && !rollbackStepDone(entry, kRollbackLabelStep)) {
            tell(QStringLiteral("Removing price labels\u2026"));
            // On a resumed try this holds the lists decided earlier, which are then used
            // unchanged. Deciding again could go wrong, since labels may already have been removed
            // or printed in the meantime.
            OperationStep labels = entry.step(kRollbackLabelStep);
            if (labels.outcome == RollbackOutcome::notStarted) {
                // Pending labels go; a printed one leaves the shelf at the import's price,
                // so a label back to the price restored is queued in its place.
                QSet<QString> restored;
                // Turns the stored positions into variant ids. They include prices that were
                // already back, because those shelves need a new label as well.
                for (const QJsonValue& at : entry.step(kRollbackPriceStep).produced.value(QLatin1String("restore")).toArray())
                    restored.insert(record.priceChanges.at(at.toInt()).variantId);
                const QSet<QString> ours(labelIds.begin(), labelIds.end());
                QJsonArray remove, back, kept;
                // As stored: the live list may not show the commit's labels yet.
                const std::shared_ptr<FirestorePriceLabelRepository> labelStore =
                    container.read(priceLabelRepositoryProvider);
                if (!labelStore)
                    throw Error(QStringLiteral("No shop is set up to remove the price labels from."));
                const repository::ReadableList<PriceLabelChange> stored = co_await labelStore->getAll();
                for (const PriceLabelChange& label : stored.records) {
                    // The repository returns the other labels too; just those made by this commit
                    // are touched.
                    if (!ours.contains(label.id))
                        continue;
                    if (label.labelStatus == PriceLabelStatus::pending) {
                        remove.append(label.id);
                        continue;
                    }
                    const auto change = std::find_if(record.priceChanges.cbegin(), record.priceChanges.cend(),
                        [&label](const CommittedPriceChange& c) { return c.variantId == label.shopifyVariantId; });
                    // A label back is right only if the old price is in force again. If the price
                    // was kept or the variant had no price change, the user is told to change the
                    // shelf label by hand.
                    if (change != record.priceChanges.cend() && restored.contains(change->variantId)) {
                        // The complete label is stored, not just its id, so a later try queues
                        // exactly the same one, time included.
                        back.append(QJsonObject::fromVariantMap(rollbackLabelBack(record, *change, clock()).toMap()));
                    } else {
                        kept.append(QStringLiteral("Shelf label for ") + label.productName
                            + QStringLiteral(" was printed at ") + rollbackPounds(money::decimals(pence::fromPounds(label.newPrice)))
                            + QStringLiteral(": change it by hand."));
                    }
                }
                labels = OperationStep{kRollbackLabelStep, RollbackOutcome::unknown, clock(),
                    QJsonObject{{"remove", remove}, {"back", back}, {kRollbackKeptKey, kept}}};
                entry.setStep(labels);
                // The decision is saved before any label is removed or queued, which is what lets
                // a later try repeat it.
                co_await journal->write(entry);
            }
            // Read back from the step, so a first try and a resumed one take the same path from
            // here.
            QStringList remove;
            for (const QJsonValue& id : labels.produced.value(QLatin1String("remove")).toArray())
                remove.append(id.toString());
            QList<PriceLabelChange> back;
            for (const QJsonValue& label : labels.produced.value(QLatin1String("back")).toArray())
                back.append(PriceLabelChange::fromMap(label.toObject().toVariantMap()));
            PriceLabelsNotifier& queue = container.notifier(priceLabelsProvider);
            if (!remove.isEmpty())
                co_await queue.deleteBatch(remove);
            if (!back.isEmpty())
                co_await queue.createFromRrpUpdates(back);
            markRollbackStep(entry, kRollbackLabelStep, labels.produced);
            co_await journal->write(entry);
        }

        if (record.done.financeInvoiceId && record.done.financeInvoiceCreated && !rollbackStepDone(entry, kRollbackInvoiceStep)) {
            tell(QStringLiteral("Removing finance invoice\u2026"));
            QJsonObject produced;
            if (const std::shared_ptr<const SupplierPayables> payables =
                    container.read(areaRegistryProvider)->services().find<SupplierPayables>()) {
                const QString invoiceId = *record.done.financeInvoiceId;
                // A false answer means the invoice stays. The step still counts as done, and the
                // note reaches the user through the result.
                if (!co_await payables->deleteStockInvoice(container, invoiceId))
                    produced.insert(kRollbackKeptKey,
                        QJsonArray{QStringLiteral("Finance invoice kept: payments are recorded against it.")});
            }
            markRollbackStep(entry, kRollbackInvoiceStep, produced);
            co_await journal->write(entry);
        }

        // Applies to an order the import itself created; an existing order it was matched to is
        // not removed here.
        if (record.newOrder && !rollbackStepDone(entry, kRollbackOrderStep)) {
            tell(QStringLiteral("Removing supplier order\u2026"));
            if (const std::shared_ptr<FirestoreSupplierOrderRepository> repository =
                    container.read(supplierOrderRepositoryProvider)) {
                const QString orderId = record.newOrder->id;
                const FirestoreSupplierOrderRepository::Stored stored = co_await repository->getStored(orderId);
                // An order that is already gone needs nothing more. Otherwise the update time from
                // this read goes with the removal, tying it to the version just seen.
                if (stored.order)
                    co_await repository->removeAsRead(orderId, stored.updateTime);
            }
            markRollbackStep(entry, kRollbackOrderStep);
            co_await journal->write(entry);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing has happened outside yet, so the entry is dropped and a later run starts afresh
        // from the plan it is given. Otherwise the entry stays open with the problem noted, and
        // unfinished() will find it.
        if (!entry.reachedOutside()) {
            co_await journal->forget(entry.kind, entry.id);
        } else {
            entry.problem = failureText(failure);
            co_await journal->write(entry);
        }
        // The caller gets the original exception in both cases, after the journal has been brought
        // up to date.
        std::rethrow_exception(failure);
    }
    InvoiceRollbackResult result{rollbackKeptOf(entry)};
    co_await journal->finish(entry);
    co_return result;
}

// Closes the entry without undoing anything further, recording who did so and why. With nobody
// signed in the name is empty.
QCoro::Task<> InvoiceImportRollback::giveUp(QString commitId, QString why)
{
    const std::shared_ptr<OperationJournal> journal = container_.read(operationJournalProvider);
    const std::optional<AppUser> staff = container_.read(currentAppUserProvider);
    const QString by = staff ? staff->name : QString();
    const QString kind = kJournalKind;
    co_await journal->giveUp(kind, commitId, by, why);
}

} // namespace ravelin
