#include "providers/suppliers/price_sheet_import.h"

#include "models/suppliers/supplier_product_json.h"
#include "platform/auth/auth_service.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/pricing/price_audit_notifier.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_supplier_repository.h"
#include "state/provider_container.h"
#include "utils/suppliers/price_sheet_sources.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace ravelin {

namespace {

const QString kImportLogSource = QStringLiteral("price-sheet-import");
const QString kCatalogueStep = QStringLiteral("catalogue");
const QString kEntryStep = QStringLiteral("entry");
const QString kTemplateStep = QStringLiteral("template");
const QString kAuditStep = QStringLiteral("audit");
const QString kArchiveStep = QStringLiteral("archive");
const QString kGoneKey = QStringLiteral("gone");
const QString kIdsKey = QStringLiteral("ids");
const QString kFailedKey = QStringLiteral("failed");
const QString kSupplierGone = QStringLiteral("The supplier is no longer on the list.");
const QString kImportLabel = QStringLiteral("Price list import for ");
const QString kUnwrittenEntry = QStringLiteral("The import's journal entry could not be written: ");
const QString kAlreadyEnded = QStringLiteral("This import has already ended.");

QJsonObject priceChangeJson(const PriceChangeAudit& audit)
{
    return QJsonObject::fromVariantMap(audit.toMap());
}

PriceChangeAudit priceChangeOf(const QJsonObject& json)
{
    const auto text = [&json](const QString& key) { return json.value(key).toString(); };
    const auto optional = [&json](const QString& key) {
        const QJsonValue value = json.value(key);
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    };
    PriceChangeAudit audit = PriceChangeAudit::create(text(PriceChangeAudit::kImportSessionId),
        text(PriceChangeAudit::kSupplierId), text(PriceChangeAudit::kSupplierName),
        text(PriceChangeAudit::kShopifyVariantId), text(PriceChangeAudit::kProductName), PriceChangeType::costPrice,
        json.value(PriceChangeAudit::kOldValue).toDouble(), json.value(PriceChangeAudit::kNewValue).toDouble(),
        QDateTime::fromString(text(PriceChangeAudit::kChangedAt), Qt::ISODateWithMs),
        {std::nullopt, optional(PriceChangeAudit::kInvoiceFileName), optional(PriceChangeAudit::kChangedByEmail)});
    audit.id = text(PriceChangeAudit::kId);
    if (audit.id.isEmpty())
        throw Error(QStringLiteral("A frozen price change has no id."));
    return audit;
}

void markStep(OperationEntry& entry, const QString& name, OperationStep::Outcome outcome, QJsonObject produced, QDateTime now)
{
    OperationStep step = entry.step(name);
    step.name = name;
    step.outcome = outcome;
    step.unknownSince = outcome == OperationStep::Outcome::unknown ? std::optional(now) : std::nullopt;
    step.produced = std::move(produced);
    entry.setStep(std::move(step));
}

} // namespace

QJsonObject PriceSheetImportPlan::toJson() const
{
    QJsonArray changes;
    for (const PriceChangeAudit& audit : priceChanges)
        changes.append(priceChangeJson(audit));
    QJsonObject json{{QStringLiteral("operationId"), operationId}, {QStringLiteral("supplierId"), supplierId},
        {QStringLiteral("supplierName"), supplierName}, {QStringLiteral("priceListId"), priceListId},
        {QStringLiteral("rows"), QJsonDocument::fromJson(encodeSupplierProducts(rows)).array()},
        {QStringLiteral("template"), QJsonObject::fromVariantMap(parsingTemplate.toMap())},
        {QStringLiteral("priceChanges"), changes}, {QStringLiteral("parsed"), parsed},
        {QStringLiteral("skipped"), skipped}};
    if (newEntry)
        json.insert(QStringLiteral("newEntry"), QJsonObject::fromVariantMap(newEntry->toMap()));
    return json;
}

PriceSheetImportPlan PriceSheetImportPlan::fromJson(const QJsonObject& json)
{
    const auto text = [&json](const char* key) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isString())
            throw Error(QStringLiteral("The frozen import has no \"%1\".").arg(QLatin1String(key)));
        return value.toString();
    };
    PriceSheetImportPlan plan;
    plan.operationId = text("operationId");
    plan.supplierId = text("supplierId");
    plan.supplierName = text("supplierName");
    plan.priceListId = text("priceListId");
    const QJsonValue entry = json.value(QStringLiteral("newEntry"));
    if (entry.isObject())
        plan.newEntry = PriceListRef::fromMap(entry.toObject().toVariantMap());
    SupplierProductDecoder decoder;
    plan.rows = decoder.decodeList(QJsonDocument(json.value(QStringLiteral("rows")).toArray()).toJson(QJsonDocument::Compact));
    plan.parsingTemplate = SupplierParsingTemplate::fromMap(json.value(QStringLiteral("template")).toObject().toVariantMap());
    for (const QJsonValue& change : json.value(QStringLiteral("priceChanges")).toArray())
        plan.priceChanges.append(priceChangeOf(change.toObject()));
    plan.parsed = json.value(QStringLiteral("parsed")).toInteger();
    plan.skipped = json.value(QStringLiteral("skipped")).toInteger();
    return plan;
}

PriceSheetImportPlan planPriceSheetImport(const PriceSheetImportAsk& ask, const QList<SupplierProduct>& catalogue,
    QDateTime now, std::optional<QString> accountEmail)
{
    PriceSheetImportPlan plan;
    plan.operationId = platform::uuidV4();
    plan.supplierId = ask.supplier.id;
    plan.supplierName = ask.supplier.name;
    plan.priceListId = ask.priceListId.value_or(platform::uuidV4());
    if (!ask.priceListId)
        plan.newEntry = PriceListRef::create(ask.fileName, newPriceListLabel(ask.pasted, ask.fileName, now.date()), plan.priceListId);
    plan.parsed = ask.result.successCount;
    plan.skipped = ask.result.failCount;
    plan.parsingTemplate = ask.parsingTemplate;
    plan.parsingTemplate.successCount = plan.parsed;
    plan.parsingTemplate.failCount = plan.skipped;
    plan.parsingTemplate.lastUsedAt = now;
    for (SupplierProduct row : ask.result.products) {
        row.priceListId = plan.priceListId;
        row.importedAt = now;
        row.notStocked = false;
        row.archived = false;
        row.shopifyProductId.reset();
        row.shopifyVariantId.reset();
        plan.rows.append(std::move(row));
    }
    if (!ask.priceListId)
        return plan;
    QHash<QString, const SupplierProduct*> existing;
    for (const SupplierProduct& row : catalogue) {
        if (row.priceListId == plan.priceListId)
            existing.insert(row.id, &row);
    }
    for (const SupplierProduct& row : plan.rows) {
        const SupplierProduct* before = existing.value(row.id);
        if (!before || !before->shopifyVariantId || std::abs(row.price - before->price) <= 0.001)
            continue;
        plan.priceChanges.append(PriceChangeAudit::create(plan.operationId, plan.supplierId, plan.supplierName,
            *before->shopifyVariantId, row.supplierName, PriceChangeType::costPrice, before->price, row.price, now,
            {std::nullopt, ask.fileName, accountEmail}));
    }
    return plan;
}

PriceSheetImportPlan PriceSheetImporter::plan(const PriceSheetImportAsk& ask) const
{
    const std::shared_ptr<platform::AuthService> auth = container_.read(authServiceProvider);
    const std::optional<platform::AuthUser> user = auth ? auth->currentUser() : std::nullopt;
    const std::optional<QString> email = user && !user->email.isEmpty() ? std::optional(user->email) : std::nullopt;
    return planPriceSheetImport(ask, container_.read(supplierCatalogueProvider), container_.read(clockProvider)(), email);
}

QCoro::Task<PriceSheetImportOutcome> PriceSheetImporter::import(PriceSheetImportPlan plan)
{
    const std::shared_ptr<OperationJournal> journal = container_.read(operationJournalProvider);
    std::optional<OperationEntry> entry = journal->find(PriceSheetImportPlan::kJournalKind, plan.operationId);
    if (!entry || !entry->isOpen()) {
        entry = OperationEntry();
        entry->kind = PriceSheetImportPlan::kJournalKind;
        entry->id = plan.operationId;
        entry->label = kImportLabel + plan.supplierName;
        entry->startedAt = container_.read(clockProvider)();
        entry->inputs = plan.toJson();
        // The plan is what its frozen inputs read back as, so it is not read back here.
        co_return co_await run(*std::move(entry), std::move(plan));
    }
    co_return co_await run(*std::move(entry));
}

QCoro::Task<PriceSheetImportOutcome> PriceSheetImporter::resume(QString operationId)
{
    const std::optional<OperationEntry> entry =
        container_.read(operationJournalProvider)->find(PriceSheetImportPlan::kJournalKind, operationId);
    if (!entry || !entry->isOpen())
        throw Error(kAlreadyEnded);
    co_return co_await run(*entry);
}

QCoro::Task<PriceSheetImportOutcome> PriceSheetImporter::run(OperationEntry entry, std::optional<PriceSheetImportPlan> given)
{
    state::ProviderContainer& container = container_;
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::function<QDateTime()> clock = container.read(clockProvider);
    const PriceSheetImportPlan plan = given ? *std::move(given) : PriceSheetImportPlan::fromJson(entry.inputs);
    given.reset();
    // A step about to write is recorded on disk first; a step done is noted, as losing
    // that mark only means the step, which writes the same again, is sent again.
    const auto record = [&](const QString& step, OperationStep::Outcome outcome, QJsonObject produced = {}) {
        markStep(entry, step, outcome, std::move(produced), clock());
        return journal->write(entry);
    };
    const auto noteDone = [&](const QString& step, QJsonObject produced = {}) {
        markStep(entry, step, OperationStep::Outcome::done, std::move(produced), clock());
        journal->note(entry);
    };
    PriceSheetImportOutcome outcome;
    outcome.operationId = plan.operationId;
    outcome.priceChanges = plan.priceChanges.size();
    outcome.parsed = plan.parsed;
    outcome.skipped = plan.skipped;
    std::exception_ptr failure;
    try {
        entry.problem.reset();
        // The rows are written under their own ids, so a merge sent again after a lost
        // answer or a restart writes the same rows again, never a second copy.
        SupplierCatalogueNotifier& catalogue = container.notifier(supplierCatalogueProvider);
        if (entry.outcome(kCatalogueStep) != OperationStep::Outcome::done) {
            // The operation's first write: the entry is on disk before the store is asked.
            co_await record(kCatalogueStep, OperationStep::Outcome::unknown);
            SupplierCatalogueNotifier::PriceListImport merged = co_await catalogue.importForPriceList(plan.priceListId, plan.rows);
            co_await std::move(merged.written);
            QJsonArray gone;
            for (const SupplierProduct& row : merged.gone)
                gone.append(row.id);
            QJsonObject produced;
            produced.insert(kGoneKey, gone);
            noteDone(kCatalogueStep, std::move(produced));
        } else {
            journal->note(entry);
        }
        if (plan.newEntry && entry.outcome(kEntryStep) != OperationStep::Outcome::done) {
            co_await record(kEntryStep, OperationStep::Outcome::unknown);
            // The supplier as the store holds it now, not as this device's list shows
            // it: the list lags behind other devices' writes and keeps a refused write
            // of this one, so an entry would be taken for written, or another device's
            // entry or edit undone.
            const std::optional<Supplier> held = co_await container.read(supplierRepositoryProvider)->get(plan.supplierId);
            if (!held)
                throw Error(kSupplierGone);
            const bool listed = std::any_of(held->priceLists.cbegin(), held->priceLists.cend(),
                [&](const PriceListRef& ref) { return ref.id == plan.newEntry->id; });
            if (!listed) {
                Supplier after = *held;
                after.priceLists.append(*plan.newEntry);
                co_await container.notifier(suppliersProvider).update(*held, std::move(after));
            }
            noteDone(kEntryStep);
        }
        if (entry.outcome(kTemplateStep) != OperationStep::Outcome::done) {
            // Saved by its document id: saving again replaces it. Its write logs its own failure.
            container.notifier(parsingTemplatesProvider).save(plan.parsingTemplate);
            noteDone(kTemplateStep);
        }
        if (!plan.priceChanges.isEmpty() && entry.outcome(kAuditStep) != OperationStep::Outcome::done) {
            co_await record(kAuditStep, OperationStep::Outcome::unknown);
            // Each record is written under its own id; a failure is logged by the audit
            // and does not fail the import.
            QJsonObject produced;
            try {
                co_await container.notifier(priceAuditProvider).recordChanges(plan.priceChanges);
            } catch (...) {
                produced.insert(kFailedKey, errorMessage(std::current_exception()));
            }
            noteDone(kAuditStep, produced);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        entry.problem = errorMessage(failure);
        std::exception_ptr unwritten;
        try {
            co_await journal->write(entry);
        } catch (...) {
            unwritten = std::current_exception();
        }
        if (unwritten)
            platform::CrashLog::record(kUnwrittenEntry + errorMessage(unwritten),
                QString(), kImportLogSource);
        std::rethrow_exception(failure);
    }
    QSet<QString> goneIds;
    for (const QJsonValue& id : entry.step(kCatalogueStep).produced.value(kGoneKey).toArray())
        goneIds.insert(id.toString());
    for (const SupplierProduct& row : container.read(supplierCatalogueProvider)) {
        if (goneIds.contains(row.id) && !row.archived)
            outcome.gone.append(row);
    }
    if (outcome.gone.isEmpty())
        co_await journal->finish(entry);
    co_return outcome;
}

QCoro::Task<qsizetype> PriceSheetImporter::settleArchive(QString operationId, QStringList ids)
{
    const std::shared_ptr<OperationJournal> journal = container_.read(operationJournalProvider);
    std::optional<OperationEntry> entry = journal->find(PriceSheetImportPlan::kJournalKind, operationId);
    if (!ids.isEmpty()) {
        if (entry && entry->isOpen()) {
            markStep(*entry, kArchiveStep, OperationStep::Outcome::unknown, QJsonObject{{kIdsKey, QJsonArray::fromStringList(ids)}},
                container_.read(clockProvider)());
            co_await journal->write(*entry);
        }
        // Archiving a row already archived changes nothing, so a retry is safe.
        std::exception_ptr failure;
        try {
            co_await container_.notifier(supplierCatalogueProvider).archiveProducts(ids);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (entry && entry->isOpen()) {
                entry->problem = errorMessage(failure);
                co_await journal->write(*entry);
            }
            std::rethrow_exception(failure);
        }
    }
    if (entry && entry->isOpen()) {
        markStep(*entry, kArchiveStep, OperationStep::Outcome::done, QJsonObject{{kIdsKey, QJsonArray::fromStringList(ids)}},
            container_.read(clockProvider)());
        co_await journal->finish(*entry);
    }
    co_return ids.size();
}

QCoro::Task<> PriceSheetImporter::giveUp(QString operationId, QString why)
{
    const std::shared_ptr<platform::AuthService> auth = container_.read(authServiceProvider);
    const std::optional<platform::AuthUser> user = auth ? auth->currentUser() : std::nullopt;
    // Named before the call: a conditional's temporary inside a co_await expression is
    // destroyed twice by the compiler.
    QString by = user ? user->email : QString();
    const std::shared_ptr<OperationJournal> journal = container_.read(operationJournalProvider);
    co_await journal->giveUp(PriceSheetImportPlan::kJournalKind, std::move(operationId), std::move(by), std::move(why));
}

QList<OperationEntry> PriceSheetImporter::unfinishedFor(const QString& supplierId) const
{
    QList<OperationEntry> open;
    for (const OperationEntry& entry : container_.read(operationJournalProvider)->entriesOf(PriceSheetImportPlan::kJournalKind)) {
        if (entry.isOpen() && entry.inputs.value(QStringLiteral("supplierId")).toString() == supplierId)
            open.append(entry);
    }
    return open;
}

} // namespace ravelin
