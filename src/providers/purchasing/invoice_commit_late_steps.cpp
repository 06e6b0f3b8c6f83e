/*
 * Carries out the last part of an invoice commit: first the draft products with their catalogue
 * rows, stock, labels and levels, then the finance invoice and its PDF. Each function takes the
 * record of what was done so far and returns it filled in further. Steps that must not happen
 * twice are written to the journal as unknown before the request and as done after it, so a later
 * run can tell what to skip, read back or send again. The entry is held by reference, so the
 * caller sees the steps set here even when an exception ends the work.
 */
#include "providers/purchasing/invoice_commit_late_steps.h"

#include "platform/error.h"
#include "platform/ids.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/purchasing/keyed_stock_adjustment.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_payables.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/online_store/store_outcome_unknown.h"
#include "state/provider_container.h"

#include <QDebug>
#include <QJsonArray>
#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace ravelin {

namespace {

using LateOutcome = OperationStep::Outcome;

// These names are the keys of the steps in a stored entry. Renaming one makes an entry already in
// the journal look as if that step had not started, and its work is done again.
const QString kLateDraftsStep = QStringLiteral("newProducts");
const QString kLateLabelsStep = QStringLiteral("newProductLabels");
const QString kLateLevelsStep = QStringLiteral("newProductLevels");
const QString kLateInvoiceStep = QStringLiteral("financeInvoice");
const QString kLateInvoicePdfStep = QStringLiteral("financeInvoicePdf");
const QString kLateReceivedReason = QStringLiteral("received");

// The number is the draft's place in plan.drafts, so the plan's order must stay as frozen between
// tries. The third draft is "draft/2".
QString draftStepName(qsizetype draft) { return QStringLiteral("draft/") + QString::number(draft); }
// One step for each location row of a draft: the first row of the third draft is "draftStock/2/0".
QString draftStockStepName(qsizetype draft, qsizetype row)
{
    return QStringLiteral("draftStock/%1/%2").arg(draft).arg(row);
}

QCoro::Task<> holdLateStatus(std::chrono::milliseconds hold)
{
    // With no hold there is no wait at all, not even a turn of the event loop.
    if (hold.count() <= 0)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(hold);
    co_await timer;
}

// The product a draft step recorded: its id, first variant and inventory item.
ShopifyProduct lateDraftProduct(const QJsonObject& produced)
{
    ShopifyProduct product;
    product.id = produced.value(QLatin1String("productId")).toString();
    const QString variantId = produced.value(QLatin1String("variantId")).toString();
    // Without a variant id the list stays empty, which is what makes commitNewProducts skip the
    // product's link, stock and label.
    if (!variantId.isEmpty()) {
        ProductVariant variant;
        variant.id = variantId;
        variant.inventoryItemId = produced.value(QLatin1String("itemId")).toString();
        product.variants.append(variant);
    }
    return product;
}

// The reverse of lateDraftProduct, under the same keys. The label and level pass at the end of
// commitNewProducts reads productId and variantId straight from this record too, so a key changed
// here must change in all three.
QJsonObject lateDraftRecord(const ShopifyProduct& product)
{
    QJsonObject json{{"productId", product.id}};
    if (!product.variants.isEmpty()) {
        json.insert(QStringLiteral("variantId"), product.variants.first().id);
        json.insert(QStringLiteral("itemId"), product.variants.first().inventoryItemId);
    }
    return json;
}

// Three shapes occur: a product alone was made in full; a failure alone made nothing; a product
// with a failure and incomplete set was made in part.
struct DraftMade {
    std::optional<ShopifyProduct> product;
    // The store made the product but not all of it: it is recorded, and counted failed.
    bool incomplete = false;
    std::optional<QString> failure;
};

// Makes one draft product at most once: the store's products of its title are noted
// before it is sent, and after a lost answer a product of the title not among them is
// the one it made, finished rather than made again.
QCoro::Task<DraftMade> makeDraftOnce(LateCommitSteps& steps, std::shared_ptr<ShopifyCatalogueApi> catalogue,
    const InvoiceCommitPlan& plan, qsizetype index, QStringList locationIds)
{
    const NewDraftProduct& draft = plan.drafts.at(index);
    const QString name = draftStepName(index);
    OperationStep step = steps.entry.step(name);
    // A finished step is answered from its record without asking the store again. A record with no
    // productId is a draft that failed with nothing made; one with both a productId and a failure
    // was made in part.
    if (step.outcome == LateOutcome::done) {
        const QJsonObject produced = step.produced;
        if (produced.value(QLatin1String("productId")).toString().isEmpty())
            co_return DraftMade{std::nullopt, false, produced.value(QLatin1String("failure")).toString()};
        co_return DraftMade{lateDraftProduct(produced), produced.value(QLatin1String("incomplete")).toBool(),
            produced.contains(QLatin1String("failure")) ? std::optional(produced.value(QLatin1String("failure")).toString())
                                                        : std::nullopt};
    }
    std::optional<ShopifyProduct> before;
    // An earlier try ended without a known answer. If it recorded a product id, that product is
    // taken up; otherwise the titles are compared. With "existing" holding A and B and the store
    // now listing A, B and C, C is the product to finish. If nothing new is listed, before stays
    // empty and the product is created.
    if (step.outcome == LateOutcome::unknown) {
        if (!step.produced.value(QLatin1String("productId")).toString().isEmpty()) {
            before = lateDraftProduct(step.produced);
        } else {
            QStringList existing;
            for (const QJsonValue& id : step.produced.value(QLatin1String("existing")).toArray())
                existing.append(id.toString());
            const QString title = draft.title;
            const QList<ShopifyProduct> titled = co_await catalogue->productsTitled(title);
            for (const ShopifyProduct& product : titled) {
                if (!existing.contains(product.id))
                    before = product;
            }
        }
    } else {
        // First try: the ids are noted and written to the journal before the product is sent.
        // Written any later, a stop in between would leave no way to tell the new product from
        // older ones of the same title.
        const QString title = draft.title;
        const QList<ShopifyProduct> titled = co_await catalogue->productsTitled(title);
        QJsonArray existing;
        for (const ShopifyProduct& product : titled)
            existing.append(product.id);
        step = OperationStep{name, LateOutcome::unknown, steps.clock(), QJsonObject{{"existing", existing}}};
        steps.entry.setStep(step);
        co_await steps.journal->write(steps.entry);
    }
    NewProductExtras extras;
    extras.sku = draft.sku;
    // The exception is carried out of the handlers because co_await is not allowed inside a catch
    // block, and the journal has to be written before it is thrown on.
    std::exception_ptr failure;
    std::optional<ShopifyProduct> made;
    std::optional<ShopifyProduct> orphan;
    try {
        made = co_await catalogue->createProduct(draft.cost, locationIds, draft.price, QStringLiteral("Spirits"),
            QStringLiteral("DRAFT"), draft.title, draft.unitSize, plan.supplierName, extras, before);
    } catch (const ProductMadeButIncomplete& e) {
        orphan = e.product();
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && outcomeUnknown(failure)) {
        // Not known whether the store did it: the next try reads it back first.
        QJsonObject produced = step.produced;
        // A product id is a surer mark than the list of titles, so it replaces that list. Without
        // one, the step's earlier record is kept, since the next try still needs it to compare.
        if (orphan)
            produced = lateDraftRecord(*orphan);
        steps.entry.setStep(OperationStep{name, LateOutcome::unknown, steps.clock(), produced});
        co_await steps.journal->write(steps.entry);
        std::rethrow_exception(failure);
    }
    DraftMade result;
    QJsonObject produced;
    if (made) {
        result.product = made;
        produced = lateDraftRecord(*made);
    } else {
        // A failure with a known outcome is recorded as done, so a later run of the commit reports
        // the same failure and does not try the draft again.
        result.failure = failureText(failure);
        produced.insert(QStringLiteral("failure"), *result.failure);
        if (orphan) {
            result.product = orphan;
            result.incomplete = true;
            // This assignment replaces the whole object, so the failure text has to be put in
            // again after it.
            produced = lateDraftRecord(*orphan);
            produced.insert(QStringLiteral("failure"), *result.failure);
            produced.insert(QStringLiteral("incomplete"), true);
        }
    }
    steps.entry.setStep(OperationStep{name, LateOutcome::done, std::nullopt, produced});
    co_await steps.journal->write(steps.entry);
    co_return result;
}

// Sets the step in the entry only; the caller writes the journal. "next" is the first draft not
// yet dealt with, and is kept in the same object as the record of what was done, so the two cannot
// come apart.
void saveLateProgress(LateCommitSteps& steps, const NewProductsDone& done, qsizetype next, LateOutcome outcome)
{
    QJsonObject produced = done.toJson();
    produced.insert(QStringLiteral("next"), next);
    steps.entry.setStep(OperationStep{kLateDraftsStep, outcome, std::nullopt, produced});
}

} // namespace

// The same arguments give the same key, so a row sent again is recognised as the same adjustment.
// For draft 2, row 0 of operation X, attempt 0 hashes "invoice-import-commit/X/draft/2/0" and
// attempt 1 hashes that text with "/1" added. Changing the format would give a row already sent a
// new key.
QString newProductStockKey(const QString& operationId, qsizetype draft, qsizetype row, int attempt)
{
    QString key = QStringLiteral("invoice-import-commit/%1/draft/%2/%3").arg(operationId).arg(draft).arg(row);
    if (attempt > 0)
        key += u'/' + QString::number(attempt);
    return platform::uuidV5(key);
}

QCoro::Task<NewProductsDone> commitNewProducts(LateCommitSteps steps, InvoiceCommitPlan plan, NewProductsDone done)
{
    state::ProviderContainer& container = steps.container;
    const OperationStep progress = steps.entry.step(kLateDraftsStep);
    // The whole pass was finished by an earlier run, so its record is returned and the one passed
    // in is not used.
    if (progress.outcome == LateOutcome::done)
        co_return NewProductsDone::fromJson(progress.produced);
    // A pass cut short goes on from its own record, which replaces the one passed in.
    if (progress.outcome == LateOutcome::unknown)
        done = NewProductsDone::fromJson(progress.produced);
    // Zero when nothing was recorded, so a first run begins at the first draft.
    qsizetype next = progress.produced.value(QLatin1String("next")).toInteger();
    const std::shared_ptr<ShopifyCatalogueApi> catalogue = container.read(shopifyCatalogueApiProvider);
    const std::shared_ptr<ShopifyInventoryApi> inventory = container.read(shopifyInventoryApiProvider);
    if (!catalogue || !inventory)
        throw Error(PriceLabelsNotifier::kNotConnectedMessage);
    steps.tell(creatingDraftsStatus(plan.drafts.size()));

    QStringList channels;
    // Channels matter only while drafts are left to make. When they cannot be fetched the list
    // stays empty, and the products are made without being published.
    if (next < plan.drafts.size()) {
        try {
            const QMap<QString, QString> publications = co_await catalogue->getPublications();
            channels = publications.values();
        } catch (...) {
            qDebug().noquote() << QStringLiteral("[INVOICE-IMPORT] getPublications failed (non-fatal): ")
                    + failureText(std::current_exception());
        }
    }
    QStringList locationIds;
    // Takes the locations only if they are loaded by now; otherwise createProduct is given an
    // empty list.
    const auto loadedLocations = container.read(locationsProvider);
    if (const QList<ShopifyLocation>* locations = loadedLocations.valueOrNull()) {
        for (const ShopifyLocation& location : *locations)
            locationIds.append(location.id);
    }
    SupplierCatalogueNotifier& rows = container.notifier(supplierCatalogueProvider);

    for (; next < plan.drafts.size(); ++next) {
        const NewDraftProduct& draft = plan.drafts.at(next);
        // An exception from here leaves the loop before the progress is saved, so the next run
        // comes back to this same draft.
        const DraftMade made = co_await makeDraftOnce(steps, catalogue, plan, next, locationIds);
        if (made.product) {
            // A product made in part is listed as well, because the rollback works from what is
            // recorded here. It is neither counted as created nor published.
            done.createdProducts.append({made.product->id, draft.title});
            if (!made.incomplete) {
                ++done.draftsCreated;
                if (!channels.isEmpty()) {
                    try {
                        const QString productId = made.product->id;
                        co_await catalogue->publishProduct(productId, channels);
                    } catch (...) {
                        qDebug().noquote() << QStringLiteral("[INVOICE-IMPORT] publish to channels failed for \"")
                                + draft.productName + QStringLiteral("\" (non-fatal): ") + failureText(std::current_exception());
                    }
                }
            }
        }
        // The loop goes on after a failed draft: its catalogue row may still be added below.
        if (made.failure) {
            done.failedDrafts.append(draft.productName);
            steps.tell(QStringLiteral("Draft failed for \"") + draft.productName + QStringLiteral("\": ") + *made.failure);
            co_await holdLateStatus(steps.hold);
        }
        const std::optional<ProductVariant> variant = made.product && !made.product->variants.isEmpty()
            ? std::optional(made.product->variants.first())
            : std::nullopt;

        // The catalogue row: a new one (linked when the product exists), or the row held
        // linked to the product.
        if (draft.newRow) {
            // The row is added even when the draft failed, only without the store's ids, so the
            // supplier's product is still in the catalogue.
            SupplierProduct row = *draft.newRow;
            if (made.product && variant) {
                row.shopifyProductId = made.product->id;
                row.shopifyVariantId = variant->id;
            }
            rows.addProduct(row);
            done.createdCatalogueIds.append(row.id);
            ++done.catalogueAdded;
        } else if (draft.mapRowId && made.product && variant) {
            const QString rowId = *draft.mapRowId;
            const QString productId = made.product->id;
            const QString variantId = variant->id;
            co_await rows.saveMapping(rowId, productId, variantId);
            done.mappedCatalogueIds.append(rowId);
        }

        // Stock, row by row: a row that fails leaves the product listed to set by hand.
        if (variant && !variant->inventoryItemId.isEmpty()) {
            // Filled only with the rows whose stock was added, so the receipt agrees with
            // done.deltas.
            ReceivedProduct received{{}, draft.productName};
            for (qsizetype r = 0; r < draft.allocs.size(); ++r) {
                const LocationAlloc alloc = draft.allocs.at(r);
                const StockDelta delta{alloc.qty, variant->inventoryItemId, alloc.locationId};
                std::exception_ptr failure;
                // The record in done was last saved after the previous draft, so a row finished
                // since then is missing from it and is counted here without being sent.
                if (steps.entry.outcome(draftStockStepName(next, r)) == LateOutcome::done) {
                    // Added before a restart that came before this product's record.
                    done.deltas.append(delta);
                    received.allocs.append({alloc.locationId, alloc.qty});
                    continue;
                }
                try {
                    // The step can only have begun after the item was activated at the location,
                    // so a row tried again goes straight to the adjustment.
                    if (steps.entry.outcome(draftStockStepName(next, r)) == LateOutcome::notStarted) {
                        const QString item = variant->inventoryItemId;
                        const QString location = alloc.locationId;
                        co_await inventory->activateInventoryAtLocation(item, location);
                    }
                    // Copied so that the key function holds its own values: it is moved into the
                    // adjustment and may be called after a suspension, when a reference to the
                    // loop's counter would be a risk.
                    const QString operationId = plan.operationId;
                    const qsizetype draftIndex = next;
                    KeyedStockAdjustment adjustment{draftStockStepName(next, r), {delta}, kLateReceivedReason,
                        plan.stockReference(),
                        [operationId, draftIndex, r](int attempt) { return newProductStockKey(operationId, draftIndex, r, attempt); },
                        1};
                    const QDateTime now = steps.clock();
                    co_await addStockOnce(inventory, steps.journal, steps.entry, std::move(adjustment), now);
                } catch (...) {
                    failure = std::current_exception();
                }
                // A lost answer may have added it: the next try sends it again under its key.
                if (failure && steps.entry.outcome(draftStockStepName(next, r)) == LateOutcome::unknown)
                    std::rethrow_exception(failure);
                if (failure) {
                    // Several rows of one product can fail, but its name is listed once.
                    if (!done.stockNotSet.contains(draft.productName))
                        done.stockNotSet.append(draft.productName);
                    continue;
                }
                done.deltas.append(delta);
                received.allocs.append({alloc.locationId, alloc.qty});
            }
            if (!received.allocs.isEmpty())
                done.receipts.append(received);
        }
        // A label points at a variant, so a product without one gets no label id. The pass below
        // leaves it out by the same rule.
        if (made.product && variant)
            done.labelIds.append(draft.labelId);
        // Written as unknown, since the pass is not over, and with the next draft's number. A stop
        // before this write repeats the draft, but its product and its finished stock rows are
        // then answered from their own steps.
        saveLateProgress(steps, done, next + 1, LateOutcome::unknown);
        co_await steps.journal->write(steps.entry);
    }

    // The shelf labels at their frozen ids, and the default levels of the products made.
    QList<PriceLabelChange> labels;
    QList<StockLevelUpdate> levels;
    // Goes through all the drafts, not only those of this run, and takes the ids from the
    // journal's steps, so products made before a restart get their labels and levels too.
    for (qsizetype i = 0; i < plan.drafts.size(); ++i) {
        const OperationStep made = steps.entry.step(draftStepName(i));
        const QString productId = made.produced.value(QLatin1String("productId")).toString();
        if (productId.isEmpty())
            continue;
        const NewDraftProduct& draft = plan.drafts.at(i);
        // Levels need only the product id, so they are set before the variant is checked: a
        // product without a variant has levels but no label.
        levels.append({productId, draft.defaultLevel, draft.defaultLevel, draft.defaultLevel, false});
        const QString variantId = made.produced.value(QLatin1String("variantId")).toString();
        if (variantId.isEmpty())
            continue;
        PriceLabelChange label;
        label.id = draft.labelId;
        label.supplierId = plan.supplierId;
        label.supplierName = plan.supplierName;
        label.shopifyProductId = productId;
        label.shopifyVariantId = variantId;
        label.productName = draft.title;
        // A new product has no earlier price, so the old one is 0. A draft without a price gives a
        // new price of 0 as well.
        label.oldPrice = 0;
        label.newPrice = draft.price.value_or(0);
        label.changedAt = plan.at;
        label.digitalConfirmed = false;
        label.isNewProduct = true;
        labels.append(label);
    }
    // The label ids come from the plan, so a run that repeats this step names the same labels. A
    // failure here is not caught: it ends the pass, which stays open for the next run.
    if (!labels.isEmpty() && steps.entry.outcome(kLateLabelsStep) != LateOutcome::done) {
        co_await container.notifier(priceLabelsProvider).createFromRrpUpdates(labels);
        steps.entry.setStep(OperationStep{kLateLabelsStep, LateOutcome::done});
    }
    if (!levels.isEmpty() && steps.entry.outcome(kLateLevelsStep) != LateOutcome::done) {
        steps.tell(QStringLiteral("Setting default stock levels\u2026"));
        // Default levels are a convenience beside the products themselves: a failure is logged,
        // the step still counts as done, and a later run does not try it again.
        try {
            co_await catalogue->saveMaxStockLevels(levels);
        } catch (...) {
            qDebug().noquote() << QStringLiteral("saveMaxStockLevels (new products) failed: ")
                    + failureText(std::current_exception());
        }
        steps.entry.setStep(OperationStep{kLateLevelsStep, LateOutcome::done});
    }
    // From here on a new run of the commit returns this record at once.
    saveLateProgress(steps, done, plan.drafts.size(), LateOutcome::done);
    co_await steps.journal->write(steps.entry);
    co_return done;
}

QCoro::Task<NewProductsDone> commitStockInvoice(
    LateCommitSteps steps, InvoiceCommitPlan plan, NewProductsDone done, std::optional<QByteArray> pdf)
{
    state::ProviderContainer& container = steps.container;
    const std::shared_ptr<const SupplierPayables> payables =
        container.read(areaRegistryProvider)->services().find<SupplierPayables>();
    // With no invoice planned, or no payables service registered, the record goes back as it came
    // and no step is set.
    if (!plan.invoice || !payables)
        co_return done;
    const StockInvoicePlan& planned = *plan.invoice;
    // Holds the recorded step, or is replaced below by the one just finished. Either way the lines
    // after the branch read the result from "produced", so a restart and a first run take the same
    // path.
    OperationStep added = steps.entry.step(kLateInvoiceStep);
    if (added.outcome != LateOutcome::done) {
        steps.tell(QStringLiteral("Creating finance invoice\u2026"));
        // An unknown step is sent again on the next run. That is why the invoice carries the
        // plan's id and not one made here: both tries name the same invoice.
        steps.entry.setStep(OperationStep{kLateInvoiceStep, LateOutcome::unknown, steps.clock()});
        co_await steps.journal->write(steps.entry);
        StockInvoice invoice{planned.id, plan.supplierId, plan.supplierName, planned.invoiceNumber, planned.invoiceDate,
            planned.dueDate, planned.amount, planned.amountFromLines ? std::optional(kAmountFromLinesNote) : std::nullopt};
        const StockInvoiceAdded landed = co_await payables->addStockInvoice(container, std::move(invoice));
        // The id is the one that landed, which differs from the planned one when an invoice of
        // that number was on file. All later work uses this id.
        added = OperationStep{kLateInvoiceStep, LateOutcome::done, std::nullopt,
            QJsonObject{{"id", landed.id}, {"created", landed.created}, {"hasPdf", landed.hasPdf}}};
        steps.entry.setStep(added);
        co_await steps.journal->write(steps.entry);
    }
    const QString invoiceId = added.produced.value(QLatin1String("id")).toString();
    const bool created = added.produced.value(QLatin1String("created")).toBool();
    done.financeInvoiceId = invoiceId;
    done.financeInvoiceCreated = created;
    // Speaks of an amount this commit wrote, so it stays false when the invoice was already on
    // file.
    done.amountFromLines = created && planned.amountFromLines;
    // The PDF was dealt with by an earlier run; only whether it was left unsaved has to be read
    // back.
    if (steps.entry.outcome(kLateInvoicePdfStep) == LateOutcome::done) {
        done.pdfNotSaved = steps.entry.step(kLateInvoicePdfStep).produced.value(QLatin1String("notSaved")).toBool();
        co_return done;
    }
    bool notSaved = false;
    // Only an invoice found on file can have a PDF already, and that one is kept even when the
    // commit was given another.
    if (!created && added.produced.value(QLatin1String("hasPdf")).toBool()) {
        steps.tell(QStringLiteral("Finance invoice already exists (PDF already attached): ")
            + planned.invoiceNumber.value_or(QString()));
        co_await holdLateStatus(steps.hold);
    } else {
        if (!created)
            co_await holdLateStatus(steps.hold);
        QString error;
        // The PDF is passed in by the caller and is not part of the plan, so a run taken up later
        // may have none. That is reported like a failed upload.
        if (!pdf) {
            error = QStringLiteral("the PDF is no longer loaded");
        } else {
            try {
                co_await payables->attachInvoicePdf(container, invoiceId, *pdf);
            } catch (...) {
                error = failureText(std::current_exception());
            }
        }
        // The invoice itself stands by now, so an unsaved PDF is a warning on the status line and
        // does not fail the commit.
        if (!error.isEmpty()) {
            notSaved = true;
            steps.tell(QStringLiteral("Invoice created \u2014 PDF could not be saved (") + pdfNotSavedReason(error)
                + QStringLiteral("). Attach it by hand from the Invoice tab."));
            co_await holdLateStatus(steps.hold);
        }
    }
    done.pdfNotSaved = notSaved;
    // Done whether or not the PDF was saved: a later run repeats the flag and does not try the
    // upload again, leaving it to be attached by hand.
    steps.entry.setStep(OperationStep{kLateInvoicePdfStep, LateOutcome::done, std::nullopt, QJsonObject{{"notSaved", notSaved}}});
    co_await steps.journal->write(steps.entry);
    co_return done;
}

} // namespace ravelin
