#include "providers/purchasing/invoice_import_commit.h"

#include "platform/background.h"
#include "platform/document_store/write_batch.h"
#include "platform/ids.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/pricing/price_audit_notifier.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/purchasing/invoice_commit_late_steps.h"
#include "providers/purchasing/invoice_import_draft_store.h"
#include "providers/purchasing/keyed_stock_adjustment.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/supplier_order_receiving.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/work_claims.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_inventory_api.h"
#include "state/provider_container.h"
#include "utils/purchasing/invoice_columns.h"
#include "utils/purchasing/order_receiving.h"

namespace ravelin {

namespace {

using CommitOutcome = OperationStep::Outcome;

const QString kCatalogueStep = QStringLiteral("catalogue");
const QString kUnitCostStep = QStringLiteral("unitCosts");
const QString kPriceStep = QStringLiteral("prices");
const QString kLabelStep = QStringLiteral("labels");
const QString kCommitStockStep = QStringLiteral("stock");
const QString kOrderStep = QStringLiteral("purchaseOrder");
const QString kAuditStep = QStringLiteral("audit");
const QString kTemplateStep = QStringLiteral("template");
const QString kDraftStep = QStringLiteral("draft");
const QString kSentKey = QStringLiteral("sent");
const QString kCommitReceivedReason = QStringLiteral("received");
const QString kDeliveryRole = QStringLiteral("delivery");
const QString kLeftToKey = QStringLiteral("leftTo");

bool stepDone(const OperationEntry& entry, const QString& step) { return entry.outcome(step) == CommitOutcome::done; }

void setCommitStep(OperationEntry& entry, const QString& name, CommitOutcome outcome, QJsonObject produced, QDateTime now)
{
    entry.setStep(OperationStep{name, outcome, outcome == CommitOutcome::unknown ? std::optional(now) : std::nullopt,
        std::move(produced)});
}

// An existing order marked received: its status and time received alone, under the
// version read, so that what another device changed meanwhile stays; nothing when it
// is gone or already received.
QCoro::Task<> markLinkedOrderReceived(std::shared_ptr<FirestoreSupplierOrderRepository> repository, QString orderId, QDateTime at)
{
    for (int attempt = 0;; ++attempt) {
        const FirestoreSupplierOrderRepository::Stored stored = co_await repository->getStored(orderId);
        if (!stored.order || stored.order->status == SupplierOrderStatus::received
            || stored.order->status == SupplierOrderStatus::partial)
            co_return;
        SupplierOrder received = *stored.order;
        received.status = SupplierOrderStatus::received;
        received.receivedAt = at;
        try {
            co_await repository->writeStatus(received, stored.updateTime);
            co_return;
        } catch (const platform::WritePreconditionError&) {
            if (attempt > 2)
                throw;
        }
    }
}

QCoro::Task<> storeNewOrder(state::ProviderContainer& container, std::shared_ptr<FirestoreSupplierOrderRepository> repository,
    SupplierOrder order)
{
    const FirestoreSupplierOrderRepository::Stored stored = co_await repository->getStored(order.id);
    if (stored.order)
        co_return;
    co_await container.notifier(supplierOrdersProvider).save(order);
}

// The key of the stock adjustment's try: the linked order's own, so that the delivery has
// one key whether it is received on its order or through its invoice; else one made from
// the invoice, the same on every device; for a plan frozen before commits were claimed,
// its operation's.
QString commitStockKeyOf(const InvoiceCommitPlan& plan, int attempt)
{
    if (plan.invoiceIdentity.isEmpty())
        return invoiceCommitStockKey(plan.operationId, attempt);
    if (plan.linkOrderId)
        return orderReceiptKey(*plan.linkOrderId, attempt);
    return invoiceCommitStockKey(plan.work().key(), attempt);
}

// The plan as the record of what was done, once the stock step found the linked order's
// delivery received elsewhere: nothing was received by this commit.
void leaveStockTo(InvoiceCommitPlan& plan, const QString& why)
{
    plan.deltas.clear();
    plan.receipts.clear();
    plan.linesReceived = 0;
    plan.stockLeftTo = QStringLiteral("Stock not received: ") + why;
}

// The catalogue rows' new prices, strengths and pack sizes (a pack below 1 is no
// change), written in one batch: the task completes when the store holds them.
QCoro::Task<> applyCatalogueChanges(state::ProviderContainer& container, const InvoiceCommitPlan& plan)
{
    QList<QPair<QString, SupplierProduct::Changes>> changes;
    for (const CatalogueRowChange& change : plan.catalogue) {
        SupplierProduct::Changes row{.price = change.price, .abv = change.abv};
        if (change.packSize && *change.packSize > 0)
            row.packSize = change.packSize;
        changes.append({change.rowId, row});
    }
    return container.notifier(supplierCatalogueProvider).changeRows(std::move(changes));
}

void countTemplateUse(state::ProviderContainer& container, const InvoiceCommitPlan& plan)
{
    ParsingTemplatesNotifier& templates = container.notifier(parsingTemplatesProvider);
    for (const SupplierParsingTemplate& stored : container.read(parsingTemplatesProvider)) {
        if (stored.supplierId == plan.supplierId && stored.templateType == SupplierParsingTemplate::kInvoice) {
            SupplierParsingTemplate used = stored;
            ++used.successCount;
            used.lastUsedAt = plan.at;
            templates.save(used);
            return;
        }
    }
}

} // namespace

QString invoiceCommitStockKey(const QString& operationId, int attempt)
{
    const QString key = QStringLiteral("invoice-import-commit/") + operationId;
    return platform::uuidV5(attempt == 0 ? key : key + u'/' + QString::number(attempt));
}

QList<OperationEntry> InvoiceImportCommit::unfinished(const QString& supplierId) const
{
    QList<OperationEntry> open;
    const std::shared_ptr<OperationJournal> journal = container_.read(operationJournalProvider);
    for (const OperationEntry& entry : journal->openEntriesOf(InvoiceCommitPlan::kJournalKind)) {
        if (entry.inputs.value(QLatin1String("supplierId")).toString() == supplierId)
            open.append(entry);
    }
    return open;
}

std::optional<OperationEntry> InvoiceImportCommit::unfinishedOf(const QString& supplierId, const QString& invoiceIdentity) const
{
    for (const OperationEntry& entry : unfinished(supplierId)) {
        if (entry.inputs.value(QLatin1String("invoiceIdentity")).toString() == invoiceIdentity)
            return entry;
    }
    return std::nullopt;
}

QCoro::Task<InvoiceCommitPlan> InvoiceImportCommit::run(InvoiceCommitPlan asked, Progress progress, std::optional<QByteArray> pdf)
{
    state::ProviderContainer& container = container_;
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::shared_ptr<ShopifyCatalogueApi> catalogueApi = container.read(shopifyCatalogueApiProvider);
    const std::shared_ptr<ShopifyInventoryApi> inventory = container.read(shopifyInventoryApiProvider);
    if (!catalogueApi || !inventory)
        throw Error(PriceLabelsNotifier::kNotConnectedMessage);
    const std::function<QDateTime()> clock = container.read(clockProvider);
    std::optional<OperationEntry> found = journal->find(InvoiceCommitPlan::kJournalKind, asked.operationId);
    // The frozen plan, whatever the screen holds now. A new one is written out and read
    // back on the pool (a long invoice's takes a while), the text handed over whole once
    // made; a run of the same commit that began meanwhile has it in the journal, and
    // that one stands.
    std::optional<std::pair<QJsonObject, InvoiceCommitPlan>> frozen;
    if (!found) {
        auto work = [asked] {
            QJsonObject inputs = asked.toJson();
            InvoiceCommitPlan plan = InvoiceCommitPlan::fromJson(inputs);
            return std::pair{std::move(inputs), std::move(plan)};
        };
        frozen = co_await platform::runInBackground(std::move(work));
        found = journal->find(InvoiceCommitPlan::kJournalKind, asked.operationId);
    }
    if (found && !found->isOpen())
        throw Error(QStringLiteral("This invoice import was already committed."));
    OperationEntry entry = found ? *found
                                 : OperationEntry{InvoiceCommitPlan::kJournalKind, asked.operationId,
                                       QStringLiteral("Import of ") + asked.invoiceText(), clock(), clock(),
                                       frozen->first};
    InvoiceCommitPlan plan = found ? InvoiceCommitPlan::fromJson(entry.inputs) : std::move(frozen->second);
    if (const QString left = entry.step(kCommitStockStep).produced.value(kLeftToKey).toString(); !left.isEmpty())
        leaveStockTo(plan, left);
    const auto tell = [&progress](const QString& status) {
        if (progress)
            progress(status);
    };
    std::exception_ptr failure;
    bool claimed = false;
    try {
        entry.problem.reset();
        co_await journal->write(entry);
        // The invoice is claimed before the first write, on every try: a press on another
        // device, or a retry whose claim another device took over, is refused.
        WorkClaims claims(container);
        const ClaimTaken taken = co_await claims.take(plan.work(), claimOperationOf(entry));
        claimed = true;
        recordClaim(entry, taken);
        journal->note(entry);
        tell(QStringLiteral("Updating catalogue prices\u2026"));
        if (!stepDone(entry, kCatalogueStep)) {
            // Setting a row's figures is the same twice: a step whose answer was lost is
            // written again.
            setCommitStep(entry, kCatalogueStep, CommitOutcome::unknown, {}, clock());
            co_await journal->write(entry);
            co_await applyCatalogueChanges(container, plan);
            setCommitStep(entry, kCatalogueStep, CommitOutcome::done, {}, clock());
            journal->note(entry);
        }
        tell(QStringLiteral("Updating Shopify cost prices\u2026"));
        if (!stepDone(entry, kUnitCostStep)) {
            // Setting a cost is the same twice: a line whose answer was lost is sent again.
            qsizetype sent = entry.step(kUnitCostStep).produced.value(kSentKey).toInteger();
            setCommitStep(entry, kUnitCostStep, CommitOutcome::unknown, {{kSentKey, sent}}, clock());
            co_await journal->write(entry);
            // The lines sent are counted after each request: a start again repeats at
            // most one request's lines, each the same twice.
            while (sent < plan.unitCosts.size()) {
                const QList<UnitCostChange> costs = plan.unitCosts.mid(sent, ShopifyCatalogueApi::kCostsPerRequest);
                co_await catalogueApi->updateInventoryItemCosts(costs);
                sent += costs.size();
                setCommitStep(entry, kUnitCostStep, CommitOutcome::unknown, {{kSentKey, sent}}, clock());
                journal->note(entry);
            }
            setCommitStep(entry, kUnitCostStep, CommitOutcome::done, {}, clock());
            journal->note(entry);
        }
        tell(QStringLiteral("Updating sell prices\u2026"));
        if (!stepDone(entry, kPriceStep)) {
            if (!plan.prices.isEmpty()) {
                setCommitStep(entry, kPriceStep, CommitOutcome::unknown, {}, clock());
                co_await journal->write(entry);
                const QList<PriceUpdate> updates = plan.prices;
                co_await catalogueApi->updateManyVariantPrices(updates);
                QList<PricePatch> patches;
                for (const PriceUpdate& update : plan.prices)
                    patches.append({update.variantId, update.price, std::nullopt, false});
                container.notifier(productsProvider).patchVariantPrices(patches);
            }
            setCommitStep(entry, kPriceStep, CommitOutcome::done, {}, clock());
            journal->note(entry);
        }
        if (!stepDone(entry, kLabelStep)) {
            if (!plan.labels.isEmpty()) {
                setCommitStep(entry, kLabelStep, CommitOutcome::unknown, {}, clock());
                co_await journal->write(entry);
                const QList<PriceLabelChange> labels = plan.labels;
                co_await container.notifier(priceLabelsProvider).createFromRrpUpdates(labels);
            }
            setCommitStep(entry, kLabelStep, CommitOutcome::done, {}, clock());
            journal->note(entry);
        }
        tell(QStringLiteral("Receiving stock\u2026"));
        if (!stepDone(entry, kCommitStockStep)) {
            if (plan.deltas.isEmpty()) {
                setCommitStep(entry, kCommitStockStep, CommitOutcome::done, {}, clock());
                journal->note(entry);
            } else {
                std::optional<QString> leftTo;
                if (plan.linkOrderId && !plan.invoiceIdentity.isEmpty()) {
                    // The linked order's delivery is one piece of work, whether it is received
                    // on the order or through this invoice: one that was received elsewhere
                    // is not received again.
                    try {
                        const ClaimTaken delivery =
                            co_await claims.take(order_receiving::deliveryWork(*plan.linkOrderId), claimOperationOf(entry));
                        recordClaim(entry, delivery, kDeliveryRole);
                        co_await journal->write(entry);
                    } catch (const WorkClaimRefused& e) {
                        leftTo = e.message();
                    }
                }
                if (leftTo) {
                    leaveStockTo(plan, *leftTo);
                    setCommitStep(entry, kCommitStockStep, CommitOutcome::done, {{kLeftToKey, *leftTo}}, clock());
                    co_await journal->write(entry);
                } else {
                    const InvoiceCommitPlan keyed = plan;
                    KeyedStockAdjustment adjustment{kCommitStockStep, plan.deltas, kCommitReceivedReason, plan.stockReference(),
                        [keyed](int attempt) { return commitStockKeyOf(keyed, attempt); }};
                    const QDateTime now = clock();
                    co_await addStockOnce(inventory, journal, entry, std::move(adjustment), now);
                }
            }
        }
        tell(QStringLiteral("Saving purchase order\u2026"));
        if (!stepDone(entry, kOrderStep)) {
            if (plan.newOrder || plan.linkOrderId) {
                const std::shared_ptr<FirestoreSupplierOrderRepository> repository =
                    container.read(supplierOrderRepositoryProvider);
                if (!repository)
                    throw Error(QStringLiteral("No shop is set up to store the purchase order in."));
                setCommitStep(entry, kOrderStep, CommitOutcome::unknown, {}, clock());
                co_await journal->write(entry);
                if (plan.newOrder)
                    co_await storeNewOrder(container, repository, *plan.newOrder);
                else
                    co_await markLinkedOrderReceived(repository, *plan.linkOrderId, plan.at);
            }
            setCommitStep(entry, kOrderStep, CommitOutcome::done, {}, clock());
            journal->note(entry);
        }
        tell(QStringLiteral("Recording audit trail\u2026"));
        if (!stepDone(entry, kAuditStep)) {
            if (!plan.audits.isEmpty()) {
                setCommitStep(entry, kAuditStep, CommitOutcome::unknown, {}, clock());
                co_await journal->write(entry);
                const QList<PriceChangeAudit> audits = plan.audits;
                co_await container.notifier(priceAuditProvider).recordChanges(audits);
            }
            setCommitStep(entry, kAuditStep, CommitOutcome::done, {}, clock());
            journal->note(entry);
        }
        if (plan.fromPdf) {
            LateCommitSteps late{container, journal, entry, tell, clock, hold_};
            NewProductsDone done = co_await commitNewProducts(late, plan, NewProductsDone{});
            plan.done = co_await commitStockInvoice(late, plan, std::move(done), pdf);
            if (plan.hint) {
                if (const std::optional<SupplierParsingTemplate> hint = invoiceHintTemplate(plan.supplierId, plan.hint))
                    container.notifier(parsingTemplatesProvider).save(*hint);
            }
        }
        if (!stepDone(entry, kTemplateStep)) {
            countTemplateUse(container, plan);
            setCommitStep(entry, kTemplateStep, CommitOutcome::done, {}, clock());
            journal->note(entry);
        }
        if (!stepDone(entry, kDraftStep)) {
            if (const std::shared_ptr<InvoiceImportDraftStore> drafts = container.read(invoiceImportDraftStoreProvider)) {
                // Only this invoice's draft: the supplier's draft may be of the invoice
                // being reviewed now, which this commit must not clear.
                const QString supplierId = plan.supplierId;
                const QString storeId = container.read(storeIdProvider);
                const std::optional<StoredInvoiceDraft> held = co_await drafts->load(supplierId, storeId);
                if (held && (plan.invoiceIdentity.isEmpty()
                        || invoiceIdentityOf(held->draft.extraction, held->pdf) == plan.invoiceIdentity))
                    drafts->clear(supplierId, storeId);
            }
            entry.setStep(OperationStep{kDraftStep, CommitOutcome::done});
        }
        co_await completeClaimsOf(container, entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!entry.reachedOutside()) {
            co_await journal->forget(entry.kind, entry.id);
            if (claimed)
                co_await endClaimOf(container, entry);
        } else {
            entry.problem = failureText(failure);
            co_await journal->write(entry);
        }
        std::rethrow_exception(failure);
    }
    co_await journal->finish(entry);
    co_return plan;
}

QCoro::Task<> InvoiceImportCommit::giveUp(QString operationId, QString why)
{
    const std::shared_ptr<OperationJournal> journal = container_.read(operationJournalProvider);
    const std::optional<AppUser> staff = container_.read(currentAppUserProvider);
    const QString by = staff ? staff->name : QString();
    const QString kind = InvoiceCommitPlan::kJournalKind;
    const std::optional<OperationEntry> entry = journal->find(kind, operationId);
    if (!entry)
        co_return;
    // Its claims (the invoice's and its delivery's) are let go by work begun now, which
    // reads the container before it waits: the container may be gone once the journal
    // has written.
    QCoro::Task<> freeing = endClaimOf(container_, *entry);
    co_await journal->giveUp(kind, operationId, by, why);
    co_await std::move(freeing);
}

} // namespace ravelin
