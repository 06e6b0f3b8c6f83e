/*
 * Saves the product mappings of supplier rows in the store and copies them to Shopify as one
 * backup per product, so that a stopped operation can be taken up again. start and resumeOn wait
 * for the device's turn, then hand a journal entry to run, which does the rows first and the
 * backups second. The entry holds the frozen inputs and how far both steps got, and is written
 * before a store is touched, so a later run knows what may have been sent. Backups are built from
 * the rows as the store holds them, which is why the order of the steps matters.
 */
#include "providers/suppliers/mapping_backup_road.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/store_outcome_unknown.h"
#include "state/provider_container.h"
#include "utils/suppliers/mapping_backup.h"
#include "utils/turn_queue.h"

#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace ravelin {

namespace {

// These texts are keys and values in journal entries, which a later start of the program reads
// back; changing one leaves entries already written unreadable to run.
const QString kModeKey = QStringLiteral("mode");
const QString kRowsMode = QStringLiteral("rows");
const QString kBackupsMode = QStringLiteral("backups");
const QString kAllMode = QStringLiteral("all");
const QString kUpdatesKey = QStringLiteral("updates");
const QString kWhichKey = QStringLiteral("which");
const QString kUnmappedOnly = QStringLiteral("unmappedOnly");
const QString kProductsKey = QStringLiteral("products");
const QString kRowKey = QStringLiteral("row");
const QString kSupplierKey = QStringLiteral("supplier");
const QString kProductKey = QStringLiteral("product");
const QString kVariantKey = QStringLiteral("variant");
const QString kRowsStep = QStringLiteral("rows");
const QString kBackupStep = QStringLiteral("backup");
const QString kPassedOverKey = QStringLiteral("passedOver");
const QString kLeftKey = QStringLiteral("left");
const QString kThroughKey = QStringLiteral("through");
const QString kSendingKey = QStringLiteral("sending");
const QString kWrittenKey = QStringLiteral("written");
const QString kRoadLogSource = QStringLiteral("supplier-mappings-backup");
const QString kAlreadyEnded = QStringLiteral("This mapping backup has already ended.");
const QString kGivenUp = QStringLiteral("This mapping backup was given up.");
const QString kDeviceClosed = QStringLiteral("The program is closing: the mapping backup is carried on at its next start.");
// How many times a group of backups is written while the store's rows keep changing
// under it; the last write is left to the run that changed them.
constexpr int kBackupRounds = 3;

// The device's turns: one operation at a time reads the store and writes the backups,
// so an older read is never written over a newer one. Closed with the container, so an
// operation waiting for its turn never resumes onto a container that is gone.
const state::Provider<std::shared_ptr<TurnQueue>> mappingBackupTurnsProvider(
    QStringLiteral("mappingBackupTurnsProvider"), [](state::Ref& ref) {
        auto turns = std::make_shared<TurnQueue>();
        ref.onDispose([turns] { turns->close(); });
        return turns;
    });

// Gives the turn back when it goes out of scope, on a return and on a throw alike. It must be made
// after take() has been awaited, or it would release a turn that another operation holds. It
// shares ownership of the queue, so release still has its object once the container is gone.
class BackupTurn {
public:
    explicit BackupTurn(std::shared_ptr<TurnQueue> queue) : queue_(std::move(queue)) {}
    ~BackupTurn() { queue_->release(); }
    BackupTurn(const BackupTurn&) = delete;
    BackupTurn& operator=(const BackupTurn&) = delete;

private:
    std::shared_ptr<TurnQueue> queue_;
};

// A missing text and an empty one both count as not mapped.
bool hasBackupText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

void markBackupStep(OperationEntry& entry, const QString& name, OperationStep::Outcome outcome, QJsonObject produced, QDateTime now)
{
    // Starts from the step already on the entry, but produced is replaced whole: a caller must
    // pass again what it wants kept.
    OperationStep step = entry.step(name);
    step.name = name;
    step.outcome = outcome;
    step.unknownSince = outcome == OperationStep::Outcome::unknown ? std::optional(now) : std::nullopt;
    step.produced = std::move(produced);
    entry.setStep(std::move(step));
}

// The order matters beyond tidiness: run compares ids to tell which products are behind it. From
// b, an empty id, a and b comes a, b.
QStringList sortedUnique(QStringList ids)
{
    ids.removeAll(QString());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A missing value reads as an empty list, so a step or input that was not written names no
// products.
QStringList textsOf(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& item : value.toArray())
        texts.append(item.toString());
    return texts;
}

// The backup of a product as the store's rows give it: every active row mapped to one
// of its variants, in the store's order.
QList<SupplierMappingEntry> entriesMappedTo(const QString& productId, const QList<SupplierProduct>& rows)
{
    QList<SupplierMappingEntry> entries;
    for (const SupplierProduct& row : rows) {
        // Archived rows and rows without a variant are left out. A product with no other rows
        // gives an empty list, which is still sent as its backup.
        if (!row.archived && row.shopifyProductId == productId && hasBackupText(row.shopifyVariantId))
            entries.append(mappingEntryOf(row));
    }
    return entries;
}

// The products whose backups an operation of this device was given up before writing:
// one its rows all left keeps a stale backup, which only a backup naming it puts right.
QStringList productsLeftBehind(OperationJournal& journal)
{
    QStringList products;
    for (const OperationEntry& entry : journal.entriesOf(MappingBackupRoad::kJournalKind)) {
        // Open entries are left out, as they can still be resumed, and so are those whose backups
        // were written.
        if (entry.state != OperationEntry::State::givenUp || entry.outcome(kBackupStep) == OperationStep::Outcome::done)
            continue;
        products += textsOf(entry.inputs.value(kProductsKey));
        products += textsOf(entry.step(kRowsStep).produced.value(kLeftKey));
    }
    return products;
}

// Where the backups come from: the store's rows of each product asked, one query each,
// or, for a whole backup, every row of the store read once.
class BackupSource {
public:
    BackupSource(std::shared_ptr<FirestoreSupplierCatalogueRepository> repository, bool whole)
        : repository_(std::move(repository)), whole_(whole)
    {
    }

    // The products of a whole backup, in id order.
    QCoro::Task<QStringList> allProducts()
    {
        // In a whole backup this must run before entriesOf, which answers from all_ and would give
        // empty lists without it.
        const QList<SupplierProduct> rows = co_await repository_->getAll();
        QStringList ids;
        for (auto& [productId, entries] : groupEntriesByProduct(rows)) {
            ids.append(productId);
            all_.insert(productId, std::move(entries));
        }
        co_return sortedUnique(std::move(ids));
    }

    // Gives one pair for each id asked, in the order asked, with an empty list for a product that
    // has no rows.
    QCoro::Task<MappingsByProduct> entriesOf(QStringList productIds)
    {
        MappingsByProduct out;
        for (const QString& id : productIds) {
            if (whole_) {
                out.append({id, all_.value(id)});
                continue;
            }
            const QList<SupplierProduct> rows = co_await repository_->getMappedTo(id);
            out.append({id, entriesMappedTo(id, rows)});
        }
        co_return out;
    }

    bool whole() const { return whole_; }

private:
    std::shared_ptr<FirestoreSupplierCatalogueRepository> repository_;
    bool whole_;
    QHash<QString, QList<SupplierMappingEntry>> all_;
};

} // namespace

// Freezes the request into JSON, so a resume works on the same lines whatever the caller's lists
// have become. The products noted are those the lines map to and those the caller says the rows
// leave. For lines to P2 and P1 with P3 left, they are P1, P2, P3.
QCoro::Task<MappingBackupRoad::Outcome> MappingBackupRoad::mapRowsOn(state::ProviderContainer& container,
    QList<SupplierMappingUpdate> updates, QHash<QString, QString> supplierOf, QStringList productsLeft, Rows which)
{
    QJsonArray frozen;
    QStringList products = std::move(productsLeft);
    for (const SupplierMappingUpdate& update : updates) {
        // supplierOf should name the supplier of each row: run reads the store by these suppliers
        // and passes over a row it does not find among theirs.
        frozen.append(QJsonObject{{kRowKey, update.id}, {kSupplierKey, supplierOf.value(update.id)},
            {kProductKey, update.shopifyProductId}, {kVariantKey, update.shopifyVariantId}});
        products.append(update.shopifyProductId);
    }
    QJsonObject inputs{{kModeKey, kRowsMode}, {kUpdatesKey, frozen},
        {kWhichKey, which == Rows::unmappedOnly ? kUnmappedOnly : QStringLiteral("any")},
        {kProductsKey, QJsonArray::fromStringList(sortedUnique(std::move(products)))}};
    // Named before the call: temporaries inside a co_await expression are destroyed
    // twice by the compiler.
    QString label = which == Rows::unmappedOnly ? QStringLiteral("Supplier mappings restored from Shopify")
                                                : QStringLiteral("Supplier mappings saved");
    QCoro::Task<Outcome> running = start(container, std::move(label), std::move(inputs));
    co_return co_await std::move(running);
}

QCoro::Task<> MappingBackupRoad::rewriteOn(state::ProviderContainer& container, QStringList productIds)
{
    // Cleaned before the test, so a list of empty ids counts as nothing to do and leaves no
    // journal entry.
    productIds = sortedUnique(std::move(productIds));
    if (productIds.isEmpty())
        co_return;
    QJsonObject inputs;
    inputs.insert(kModeKey, kBackupsMode);
    inputs.insert(kProductsKey, QJsonArray::fromStringList(productIds));
    QCoro::Task<Outcome> running = start(container, QStringLiteral("Supplier mapping backup"), std::move(inputs));
    co_await std::move(running);
}

QCoro::Task<int> MappingBackupRoad::backupAllOn(state::ProviderContainer& container)
{
    QPointer<state::ProviderContainer> alive(&container);
    // What is open goes first, so rows it still has to save are in the store before the whole
    // backup reads them. An operation that fails there is logged and does not stop this backup.
    co_await resumeAllOn(container);
    // The device may have closed while what it left open was carried on.
    if (!alive)
        throw Error(kDeviceClosed);
    QJsonObject inputs;
    inputs.insert(kModeKey, kAllMode);
    QCoro::Task<Outcome> running = start(container, QStringLiteral("Supplier mappings backed up to Shopify"), std::move(inputs));
    const Outcome outcome = co_await std::move(running);
    co_return outcome.products;
}

QCoro::Task<MappingBackupRoad::Outcome> MappingBackupRoad::start(
    state::ProviderContainer& container, QString label, QJsonObject inputs)
{
    OperationEntry entry;
    entry.kind = kJournalKind;
    entry.id = platform::uuidV4();
    entry.label = std::move(label);
    entry.startedAt = container.read(clockProvider)();
    entry.inputs = std::move(inputs);
    // Queue and guard are taken before the wait: the container may be destroyed during it, and the
    // reference must not be used from then on. alive turns null when that happens.
    std::shared_ptr<TurnQueue> turns = container.read(mappingBackupTurnsProvider);
    QPointer<state::ProviderContainer> alive(&container);
    auto turn = turns->take();
    co_await turn;
    // Made before alive is tested, so the turn is given back on that throw too.
    BackupTurn held(turns);
    if (!alive)
        throw Error(kDeviceClosed);
    co_return co_await run(container, std::move(entry));
}

QCoro::Task<MappingBackupRoad::Outcome> MappingBackupRoad::resumeOn(state::ProviderContainer& container, QString operationId)
{
    std::shared_ptr<TurnQueue> turns = container.read(mappingBackupTurnsProvider);
    QPointer<state::ProviderContainer> alive(&container);
    auto turn = turns->take();
    co_await turn;
    BackupTurn held(turns);
    if (!alive)
        throw Error(kDeviceClosed);
    // Looked up after the wait: the run ahead in the queue may have ended this very entry, and an
    // older copy would repeat its work.
    const std::optional<OperationEntry> entry = container.read(operationJournalProvider)->find(kJournalKind, operationId);
    if (!entry || !entry->isOpen())
        throw Error(kAlreadyEnded);
    co_return co_await run(container, *entry);
}

QCoro::Task<> MappingBackupRoad::resumeAllOn(state::ProviderContainer& container)
{
    QPointer<state::ProviderContainer> alive(&container);
    for (const OperationEntry& entry : unfinishedOn(container)) {
        if (!alive)
            co_return;
        try {
            co_await resumeOn(container, entry.id);
        } catch (...) {
            // One finished meanwhile by another run of this device is no failure.
            if (!alive)
                co_return;
            const std::optional<OperationEntry> now = container.read(operationJournalProvider)->find(kJournalKind, entry.id);
            if (!now || !now->isOpen())
                continue;
            // An entry still open is logged and the loop goes on, so one that keeps failing does
            // not hold back those after it.
            platform::CrashLog::record(QStringLiteral("The unfinished mapping backup \"%1\" could not be finished: %2")
                                           .arg(entry.label, errorMessage(std::current_exception())),
                QString(), kRoadLogSource);
        }
    }
}

QList<OperationEntry> MappingBackupRoad::unfinishedOn(state::ProviderContainer& container)
{
    QList<OperationEntry> open;
    for (const OperationEntry& entry : container.read(operationJournalProvider)->entriesOf(kJournalKind)) {
        if (entry.isOpen())
            open.append(entry);
    }
    return open;
}

// Expects the caller to hold the turn, and treats a new entry and a resumed one alike: a step
// marked done is skipped, one marked unknown is compared with the store before it is repeated.
// Failures are kept in an exception_ptr and dealt with after the try, since C++ allows no co_await
// in a handler.
QCoro::Task<MappingBackupRoad::Outcome> MappingBackupRoad::run(state::ProviderContainer& container, OperationEntry entry)
{
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::function<QDateTime()> clock = container.read(clockProvider);
    const std::shared_ptr<FirestoreSupplierCatalogueRepository> repository = container.read(supplierCatalogueRepositoryProvider);
    const std::shared_ptr<ShopifyCatalogueApi> api = container.read(shopifyCatalogueApiProvider);
    // Given up from the journal's list while it ran: it stops, and the entry stays ended.
    const auto givenUp = [&] {
        // An entry the journal does not have counts as not given up: a new one is not there until
        // its first write.
        const std::optional<OperationEntry> now = journal->find(entry.kind, entry.id);
        return now && !now->isOpen();
    };
    const auto record = [&](const QString& step, OperationStep::Outcome outcome, QJsonObject produced = {}) {
        // Thrown before the entry is marked or written, as writing this copy would overwrite the
        // ended one.
        if (givenUp())
            throw Error(kGivenUp);
        markBackupStep(entry, step, outcome, std::move(produced), clock());
        return journal->write(entry);
    };
    const QString mode = entry.inputs.value(kModeKey).toString();
    // Read before the step is marked below. True means that an earlier run may have written rows,
    // so a failure of this one must not set the step back to notStarted.
    const bool rowsBefore = entry.outcome(kRowsStep) != OperationStep::Outcome::notStarted;
    // Once the rows are stored, a failure of the backups does not fail a mapRows.
    bool rowsDone = false;
    Outcome outcome;
    std::exception_ptr failure;
    try {
        entry.problem.reset();
        co_await journal->write(entry);
        if (mode == kRowsMode && entry.outcome(kRowsStep) != OperationStep::Outcome::done) {
            // Marked ahead of the write: if the program ends while batchChanges is under way, the
            // next run finds the step begun and compares the rows again.
            co_await record(kRowsStep, OperationStep::Outcome::unknown);
            // The rows as the store holds them now: a write whose answer was lost, or one
            // of another device, shows here, and only what still differs is written.
            const QJsonArray updates = entry.inputs.value(kUpdatesKey).toArray();
            QSet<QString> suppliers;
            for (const QJsonValue& update : updates)
                suppliers.insert(update.toObject().value(kSupplierKey).toString());
            QHash<QString, SupplierProduct> stored;
            for (const QString& supplierId : suppliers) {
                const QList<SupplierProduct> rows = co_await repository->getForSupplier(supplierId);
                for (const SupplierProduct& row : rows)
                    stored.insert(row.id, row);
            }
            const bool unmappedOnly = entry.inputs.value(kWhichKey).toString() == kUnmappedOnly;
            // Of several lines for one row, the last is the one applied.
            QHash<QString, qsizetype> lastOf;
            // insert replaces, so the highest index stays. For the lines A to P1, B to P2, A to
            // P3, lastOf holds 2 for A and 1 for B; the first is skipped below and A goes to P3.
            for (qsizetype i = 0; i < updates.size(); ++i)
                lastOf.insert(updates.at(i).toObject().value(kRowKey).toString(), i);
            QList<FirestoreSupplierCatalogueRepository::Change> changes;
            QJsonArray passedOver;
            // The products the rows leave as the store holds them, which this device's
            // list may not know of: their backups are rewritten too.
            QStringList left;
            for (qsizetype i = 0; i < updates.size(); ++i) {
                const QJsonObject update = updates.at(i).toObject();
                const QString rowId = update.value(kRowKey).toString();
                if (lastOf.value(rowId) != i)
                    continue;
                const QString productId = update.value(kProductKey).toString();
                const QString variantId = update.value(kVariantKey).toString();
                const auto row = stored.constFind(rowId);
                if (row == stored.constEnd()) {
                    // Noted by id in the journal alone: outcome.passedOver takes whole rows, and
                    // here there is none.
                    passedOver.append(rowId);
                    continue;
                }
                // Tested before the unmapped rule: a row that an earlier run of this operation
                // mapped would otherwise be reported as passed over. A row with the right mapping
                // but marked notStocked is not skipped here, since a change would clear that mark.
                if (row->shopifyProductId == productId && row->shopifyVariantId == variantId && !row->notStocked)
                    continue;
                // With unmappedOnly a row on P1 that is asked to go to P2 stays on P1; without it
                // the row moves, archived or not.
                if (unmappedOnly && (row->archived || hasBackupText(row->shopifyProductId))) {
                    passedOver.append(rowId);
                    outcome.passedOver.append(*row);
                    continue;
                }
                // For a row moving from P1 to P2, P1 goes into left, while P2 is among the inputs
                // already. Both backups are rewritten, or P1's would still list the row.
                if (hasBackupText(row->shopifyProductId) && *row->shopifyProductId != productId)
                    left.append(*row->shopifyProductId);
                changes.append({*row,
                    row->copyWith({.shopifyProductId = productId, .shopifyVariantId = variantId, .notStocked = false})});
            }
            co_await repository->batchChanges(std::move(changes));
            // Stored together with the done mark, because a resumed run skips this step and takes
            // the products left from here.
            QJsonObject rowsProduced;
            rowsProduced.insert(kPassedOverKey, passedOver);
            rowsProduced.insert(kLeftKey, QJsonArray::fromStringList(left));
            co_await record(kRowsStep, OperationStep::Outcome::done, std::move(rowsProduced));
        }
        if (entry.outcome(kBackupStep) != OperationStep::Outcome::done && !api) {
            // A shop without the online store configured keeps no backups.
            QJsonObject none;
            none.insert(kWrittenKey, 0);
            co_await record(kBackupStep, OperationStep::Outcome::done, std::move(none));
        }
        if (entry.outcome(kBackupStep) != OperationStep::Outcome::done) {
            rowsDone = true;
            BackupSource source(repository, mode == kAllMode);
            QStringList products;
            if (source.whole()) {
                products = co_await source.allProducts();
                // A product that lost its last row appears in no group of rows; named here by an
                // operation given up, it gets an empty backup.
                products = sortedUnique(products + productsLeftBehind(*journal));
            } else {
                // Built from the journal alone, so a resumed run gets the same products in the
                // same order, which the comparison with through relies on.
                products = sortedUnique(
                    textsOf(entry.inputs.value(kProductsKey)) + textsOf(entry.step(kRowsStep).produced.value(kLeftKey)));
            }
            const OperationStep step = entry.step(kBackupStep);
            // Ids up to through are written and left out. Say groups hold two and the products are
            // a to e: a stop during the second group leaves through b, sending d, written 2. The
            // next run has c, d, e remaining and asks Shopify about c and d. If only c is there as
            // the rows give it now, c drops out and written becomes 3; d and e are then sent as
            // one group and written ends at 5.
            QString through = step.produced.value(kThroughKey).toString();
            const QString sending = step.produced.value(kSendingKey).toString();
            int written = step.produced.value(kWrittenKey).toInt();
            QStringList remaining;
            for (const QString& id : products) {
                if (id > through)
                    remaining.append(id);
            }
            if (step.outcome == OperationStep::Outcome::unknown && !sending.isEmpty()) {
                // The group whose answer never came: what the store already holds as
                // the rows give it now is not sent again.
                QStringList inFlight;
                for (const QString& id : remaining) {
                    if (id <= sending)
                        inFlight.append(id);
                }
                const QHash<QString, QList<SupplierMappingEntry>> held = co_await api->getSupplierMappings(inFlight);
                const MappingsByProduct now = co_await source.entriesOf(inFlight);
                for (const auto& [id, entries] : now) {
                    // A product the answer lacks is sent even when it has no entries: absent and
                    // empty are not taken as equal.
                    if (held.contains(id) && held.value(id) == entries) {
                        remaining.removeOne(id);
                        ++written;
                    }
                }
            }
            for (qsizetype from = 0; from < remaining.size(); from += ShopifyCatalogueApi::kMetafieldsPerRequest) {
                const QStringList group = remaining.mid(from, ShopifyCatalogueApi::kMetafieldsPerRequest);
                // Noted before the send and with the old through: should the answer be lost, the
                // ids after through up to sending are the ones in doubt.
                QJsonObject progress;
                progress.insert(kThroughKey, through);
                progress.insert(kSendingKey, group.last());
                progress.insert(kWrittenKey, written);
                co_await record(kBackupStep, OperationStep::Outcome::unknown, std::move(progress));
                MappingsByProduct sent = co_await source.entriesOf(group);
                for (int round = 0;; ++round) {
                    co_await api->saveSupplierMappings(sent);
                    if (source.whole() || round + 1 >= kBackupRounds)
                        break;
                    // Rows mapped elsewhere while this group was read are written too.
                    const MappingsByProduct now = co_await source.entriesOf(group);
                    MappingsByProduct again;
                    for (qsizetype i = 0; i < now.size(); ++i) {
                        if (now.at(i).second != sent.at(i).second)
                            again.append(now.at(i));
                    }
                    if (again.isEmpty())
                        break;
                    sent = std::move(again);
                }
                through = group.last();
                written += int(group.size());
                // Leaves out sending, as no group is on its way: a run resumed from this note goes
                // on after through without asking Shopify what it holds.
                QJsonObject sentSoFar;
                sentSoFar.insert(kThroughKey, through);
                sentSoFar.insert(kWrittenKey, written);
                co_await record(kBackupStep, OperationStep::Outcome::unknown, std::move(sentSoFar));
            }
            QJsonObject finished;
            finished.insert(kWrittenKey, written);
            co_await record(kBackupStep, OperationStep::Outcome::done, std::move(finished));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // After a failure this is the count last noted, so groups finished before it are still
    // reported; a step not begun gives 0.
    outcome.products = entry.step(kBackupStep).produced.value(kWrittenKey).toInt();
    if (failure) {
        // A store write refused before it was ever sent did nothing: when nothing else
        // reached a store, the operation is as if never begun.
        if (!rowsBefore && entry.outcome(kRowsStep) == OperationStep::Outcome::unknown && !outcomeUnknown(failure))
            markBackupStep(entry, kRowsStep, OperationStep::Outcome::notStarted, {}, clock());
        entry.problem = errorMessage(failure);
        // A failing journal must not hide the first failure: its own error is caught and logged,
        // and the first one goes on to the caller.
        std::exception_ptr unwritten;
        try {
            // An entry given up meanwhile stays as it was ended.
            const bool ended = givenUp();
            // An entry that reached outside is kept with its problem, to be resumed; otherwise it
            // is forgotten, as there is nothing to carry on.
            if (!ended && entry.reachedOutside())
                co_await journal->write(entry);
            else if (!ended)
                co_await journal->forget(entry.kind, entry.id);
        } catch (...) {
            unwritten = std::current_exception();
        }
        if (unwritten)
            platform::CrashLog::record(
                QStringLiteral("The mapping backup's journal entry could not be written: ") + errorMessage(unwritten), QString(),
                kRoadLogSource);
        if (rowsDone && mode == kRowsMode) {
            // The rows are stored, so the caller gets an ordinary outcome that carries the
            // failure. In the other modes the backups are the whole work, and the failure is
            // thrown below.
            outcome.backupFailure = failure;
            co_return outcome;
        }
        std::rethrow_exception(failure);
    }
    // Tested once more, as the entry may have been given up during the last write; finishing it
    // would replace that end.
    if (!givenUp())
        co_await journal->finish(entry);
    co_return outcome;
}

} // namespace ravelin
