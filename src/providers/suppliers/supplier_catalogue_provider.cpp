/*
 * Keeps one store's supplier catalogue in memory and carries edits on to the device cache and the
 * store. A build hands out an empty list, and the rows follow from the cache or, failing that, the
 * store. Edits pass through commit, which changes the list at once and records the change while a
 * whole-list read waits, so that the read cannot undo it. Reads and merges compare generation_
 * with the value they began with when they wake, since a new store or a disposal raises it
 * meanwhile. Parsing templates are kept more simply: a save changes memory first, and a load lays
 * such saves over what it read.
 */
#include "providers/suppliers/supplier_catalogue_provider.h"

#include "platform/background.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/value_releaser.h"
#include "providers/background_failures.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/mapping_backup_road.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "providers/value_releaser_provider.h"
#include "repositories/suppliers/firestore_parsing_template_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "services/suppliers/supplier_catalogue_cache.h"
#include "utils/suppliers/price_list_merge.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace ravelin {

namespace {

const QString kBox = QStringLiteral("supplier_catalogue");

QList<SupplierProduct> rowsWhere(const QList<SupplierProduct>& rows, bool archived)
{
    // Counting first tells whether the list can be handed back whole, and otherwise gives the
    // exact size to reserve: of three rows with one archived, asking for the active ones gives 2
    // and a copy of two rows. An empty list has 0 equal to its size and comes back as it is.
    const qsizetype kept = std::count_if(
        rows.begin(), rows.end(), [archived](const SupplierProduct& row) { return row.archived == archived; });
    // Most often every row is active: the list is shared, not copied row by row.
    if (kept == rows.size())
        return rows;
    QList<SupplierProduct> out;
    out.reserve(kept);
    for (const SupplierProduct& row : rows) {
        if (row.archived == archived)
            out.append(row);
    }
    return out;
}

// A missing text and an empty one count alike, so a row whose product id is an empty string is
// treated as unmapped.
bool nonEmpty(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Logs a failure of a write nobody may wait for, and passes it on to one who does.
QCoro::Task<> logged(QCoro::Task<> write, QString source)
{
    try {
        co_await std::move(write);
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), source);
        throw;
    }
}

// A task that is already finished, for callers that must give back something to await when there
// is nothing to write.
QCoro::Task<> done() { co_return; }

// The backup entry a row gives its product; none when it gives none.
std::optional<QPair<QString, SupplierMappingEntry>> backupOf(const SupplierProduct& row)
{
    // An entry needs both the product id and the variant id, and an archived row gives none, so
    // archiving a mapped row counts as a change of its backup.
    if (row.archived || !nonEmpty(row.shopifyProductId) || !nonEmpty(row.shopifyVariantId))
        return std::nullopt;
    return QPair<QString, SupplierMappingEntry>(*row.shopifyProductId, mappingEntryOf(row));
}

// The products whose backups change when the row before becomes the row after.
QSet<QString> backupsChanged(const SupplierProduct& before, const SupplierProduct& after)
{
    // A row moved from product P1 to P2 gives both products, as one loses the entry and the other
    // gains it. A new variant of P1 gives P1 alone, a row mapped for the first time gives its new
    // product, and two equal entries give the empty set.
    const auto was = backupOf(before);
    const auto is = backupOf(after);
    if (was == is)
        return {};
    QSet<QString> products;
    for (const auto& entry : {was, is}) {
        if (entry)
            products.insert(entry->first);
    }
    return products;
}

// Keeps the repository, which a new store id replaces, until its write is done.
QCoro::Task<> holding(std::shared_ptr<FirestoreSupplierCatalogueRepository>, QCoro::Task<> write)
{
    // The unnamed pointer is taken by value and so lives in the coroutine's frame until this wait
    // ends. Taken by reference, it would not hold the repository once a rebuild replaces the
    // notifier's own pointer.
    co_await std::move(write);
}

} // namespace

const state::Provider<std::shared_ptr<SupplierCatalogueCache>> supplierCatalogueCacheProvider(
    QStringLiteral("supplierCatalogueCacheProvider"), [](state::Ref& ref) -> std::shared_ptr<SupplierCatalogueCache> {
        platform::Box box = ref.watch(boxStoreProvider)->box(kBox);
        // Null is an ordinary answer here: the notifier tests for it before each use of the cache
        // and then works from memory and the store alone.
        if (!box.isOpen())
            return nullptr;
        return std::make_shared<SupplierCatalogueCache>(std::move(box));
    });
const state::NotifierProvider<SupplierCatalogueNotifier> supplierCatalogueProvider(QStringLiteral("supplierCatalogueProvider"),
    [](state::Ref& ref) { return std::make_unique<SupplierCatalogueNotifier>(ref.read(valueReleaserProvider)); });
const state::Provider<QList<SupplierProduct>> activeSupplierCatalogueProvider(
    QStringLiteral("activeSupplierCatalogueProvider"),
    [](state::Ref& ref) { return rowsWhere(ref.watch(supplierCatalogueProvider), false); });
const state::Provider<QList<SupplierProduct>> archivedSupplierCatalogueProvider(
    QStringLiteral("archivedSupplierCatalogueProvider"),
    [](state::Ref& ref) { return rowsWhere(ref.watch(supplierCatalogueProvider), true); });
const state::NotifierProvider<ParsingTemplatesNotifier> parsingTemplatesProvider(
    QStringLiteral("parsingTemplatesProvider"));

NoSuchCatalogueRow::NoSuchCatalogueRow(const QString& id)
    : Error(QStringLiteral("No catalogue row has the id %1.").arg(id))
{
}

SupplierCatalogueNotifier::SupplierCatalogueNotifier(std::shared_ptr<platform::ValueReleaser> releaser)
    : releaser_(std::move(releaser))
{
}

// Begins each build with an empty list, the rows being loaded after didBuild. The store id, the
// repository and the cache are watched, so a change of store leads to a new build on the new ones.
SupplierCatalogueNotifier::Rows SupplierCatalogueNotifier::build(state::Ref& ref)
{
    ++generation_;
    // Raised on disposal as well as on build, so that work still waiting finds another number when
    // it wakes and drops its result, even if no new build follows.
    ref.onDispose([this] { ++generation_; });
    container_ = &ref.container();
    storeId_ = ref.watch(storeIdProvider);
    repository_ = ref.watch(supplierCatalogueRepositoryProvider);
    cache_ = ref.watch(supplierCatalogueCacheProvider);
    // Reads begun in the build before return early without settling these fields, so they are
    // reset here. A count left at 1 would make commit record changes for a read that no longer
    // matters, and refreshing_ left true would turn each later refresh away.
    refreshing_ = false;
    readFromStore_ = false;
    readsUnderWay_ = 0;
    pendingChanges_.clear();
    return {};
}

void SupplierCatalogueNotifier::didBuild(state::Ref&)
{
    // Without a store id there is nothing to load: the list stays empty until the watched id
    // changes and a new build runs.
    if (storeId_.isEmpty())
        return;
    // After the work the UI thread is doing now, as the list's first reader expects
    // the empty list first.
    QTimer::singleShot(0, this, [this, generation = generation_] {
        // A rebuild between setting the timer and its firing schedules a load of its own, so this
        // one gives way. The notifier is the timer's context object, so the timer does not fire
        // after the notifier is destroyed.
        if (generation != generation_)
            return;
        platform::startDetached(initFromCache(generation), QStringLiteral("supplier-catalogue-load"));
        platform::startDetached(resumeMirrors(), QStringLiteral("supplier-mappings-mirror"));
    });
}

// Shows the cached rows when there are some to read, and goes on to refresh when there is no
// cache, no entry for the store or an entry that fails to read.
QCoro::Task<> SupplierCatalogueNotifier::initFromCache(int generation)
{
    QPointer<SupplierCatalogueNotifier> self(this);
    std::optional<Rows> cached;
    // The local pointer keeps the cache alive over the wait, during which a rebuild may replace
    // cache_.
    if (const std::shared_ptr<SupplierCatalogueCache> cache = cache_) {
        // Counted before the wait begins, so that commit records the changes made while the cache
        // is being read.
        ++readsUnderWay_;
        try {
            QCoro::Task<std::optional<Rows>> reading = cache->read(storeId_);
            cached = co_await std::move(reading);
        } catch (...) {
            platform::CrashLog::record(errorMessage(std::current_exception()) + QStringLiteral(" The catalogue is read from the store."),
                QString(), QStringLiteral("supplier-catalogue-cache"));
        }
        // Tested before a member is touched, as the notifier may be gone. In a newer build the
        // count has been reset, so lowering it here would take away from a read of that build or
        // bring it below zero.
        if (!self || self->generation_ != generation)
            co_return;
        --readsUnderWay_;
    }
    // A refresh asked for meanwhile brings the newer list.
    if (readFromStore_)
        co_return;
    // The test is for an entry, not for rows: a cached list that is empty is shown as it is, and
    // the store is not read.
    if (cached) {
        Rows rows = withPendingChanges(std::move(*cached));
        if (readsUnderWay_ == 0)
            pendingChanges_.clear();
        setState(std::move(rows));
        co_return;
    }
    co_await refresh();
}

SupplierCatalogueNotifier::Rows SupplierCatalogueNotifier::withPendingChanges(Rows read) const
{
    if (pendingChanges_.isEmpty())
        return read;
    // Each change in turn replaces or removes every row of its id, or appends its row
    // when none is left; positions are found through one index and removed rows
    // dropped at the end.
    QHash<QString, QList<qsizetype>> positions;
    positions.reserve(read.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        positions[read[i].id].append(i);
    // Removed rows are marked and not erased at once, as erasing row 0 would shift the rows behind
    // it and make the positions in the index wrong.
    std::vector<bool> removed(std::size_t(read.size()), false);
    // Example: the read brings a, b, and the changes are a removed, c put, a put. Position 0 is
    // marked removed and a's positions are cleared, c is appended at 2, and a, now without a
    // position, is appended at 3. The result is b, c, a, the order the live list would have.
    for (const auto& [id, row] : pendingChanges_) {
        // The subscript makes an empty entry for an id the read did not bring, so a new row and an
        // unknown one take the same branch; removing an id that is not there then does nothing.
        QList<qsizetype>& at = positions[id];
        if (at.isEmpty()) {
            if (row) {
                at.append(read.size());
                read.append(*row);
                // Grows along with the list, so that there is one mark for each position when the
                // kept rows are gathered.
                removed.push_back(false);
            }
            continue;
        }
        for (const qsizetype i : at) {
            if (row)
                read[i] = *row;
            else
                removed[std::size_t(i)] = true;
        }
        if (!row)
            at.clear();
    }
    Rows kept;
    kept.reserve(read.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (!removed[std::size_t(i)])
            kept.append(std::move(read[i]));
    }
    return kept;
}

QCoro::Task<> SupplierCatalogueNotifier::refresh()
{
    if (refreshing_)
        co_return;
    QPointer<SupplierCatalogueNotifier> self(this);
    const int generation = generation_;
    // Held locally because a rebuild may replace repository_ while getAll is still running on it.
    const std::shared_ptr<FirestoreSupplierCatalogueRepository> repository = repository_;
    refreshing_ = true;
    // Set before the wait, so that a cache read that ends first sees it and does not show its
    // older rows.
    readFromStore_ = true;
    ++readsUnderWay_;
    // Runs after success and after failure alike. Were it left out on failure, refreshing_ would
    // stay true and later calls in this build would return at once without reading.
    const auto settle = [&] {
        refreshing_ = false;
        if (--readsUnderWay_ == 0)
            pendingChanges_.clear();
    };
    Rows read;
    try {
        read = co_await repository->getAll();
    } catch (...) {
        // The bookkeeping is touched only if it still belongs to this build; the failure goes on
        // to the caller either way, and the list stays as it was.
        if (self && self->generation_ == generation)
            settle();
        throw;
    }
    if (!self || self->generation_ != generation)
        co_return;
    // The recorded changes are laid on before settle, which may clear them. In the other order,
    // edits made during the read would vanish from the list.
    Rows rows = withPendingChanges(std::move(read));
    settle();
    setState(rows);
    if (cache_) {
        // The lambda captures nothing and gets all it needs as parameters by value: those are
        // copied into the coroutine's frame, while captures would die with the temporary lambda at
        // the end of this statement. The cache is given the rows with the recorded changes laid
        // on, so it agrees with the list.
        platform::startDetached(
            [](std::shared_ptr<SupplierCatalogueCache> cache, QString storeId, Rows rows) -> QCoro::Task<> {
                QCoro::Task<QDateTime> writing = cache->write(std::move(storeId), std::move(rows));
                co_await std::move(writing);
            }(cache_, storeId_, std::move(rows)),
            QStringLiteral("supplier-catalogue-cache"));
    }
}

QCoro::Task<> SupplierCatalogueNotifier::warmUpForSupplier(QString supplierId)
{
    // One row of the supplier in memory is taken as a sign that its rows are loaded, and neither
    // the cache nor the store is asked.
    for (const SupplierProduct& row : state()) {
        if (row.supplierId == supplierId)
            co_return;
    }
    QPointer<SupplierCatalogueNotifier> self(this);
    const int generation = generation_;
    // The store id, cache and repository are copied before the first wait, so the steps after it
    // work on the store the call began with and need no member of a notifier that may be gone.
    const QString storeId = storeId_;
    const std::shared_ptr<SupplierCatalogueCache> cache = cache_;
    const std::shared_ptr<FirestoreSupplierCatalogueRepository> repository = repository_;
    std::optional<Rows> rows;
    if (cache) {
        try {
            QCoro::Task<std::optional<Rows>> reading = cache->readSupplier(storeId, supplierId);
            rows = co_await std::move(reading);
        } catch (...) {
            // A cache entry that fails to read counts like a missing one, and the query below
            // takes over.
            rows.reset();
        }
    }
    // An empty entry counts as none, so the store is asked before the supplier is taken to have no
    // rows.
    const bool fromCache = rows && !rows->isEmpty();
    if (!fromCache) {
        try {
            QCoro::Task<Rows> reading = repository->getForSupplier(supplierId);
            rows = co_await std::move(reading);
        } catch (...) {
            if (self && self->container_)
                reportCurrentFailure(*self->container_, QStringLiteral("The supplier's price list could not be read"),
                    QStringLiteral("supplier-catalogue"));
            co_return;
        }
    }
    // The optional has a value by now, from the cache or from the query, since a failed query
    // returned above. An empty answer is neither shown nor cached.
    if (!self || self->generation_ != generation || rows->isEmpty())
        co_return;
    adoptSupplierRows(supplierId, *rows);
    // Rows that came from the cache entry are not written back to it; only a query's answer is.
    if (!fromCache && cache) {
        platform::startDetached(
            [](std::shared_ptr<SupplierCatalogueCache> cache, QString storeId, QString supplierId, Rows rows) -> QCoro::Task<> {
                QCoro::Task<> writing = cache->writeSupplier(std::move(storeId), std::move(supplierId), std::move(rows));
                co_await std::move(writing);
            }(cache, storeId, supplierId, *rows),
            QStringLiteral("supplier-catalogue-cache"));
    }
}

void SupplierCatalogueNotifier::adoptSupplierRows(const QString& supplierId, const Rows& rows)
{
    // Rows of the supplier that came into the list while it was read stay as they are.
    QSet<QString> held;
    for (const SupplierProduct& row : state()) {
        if (row.supplierId == supplierId)
            held.insert(row.id);
    }
    // Going through commit saves the added rows to the cache and, while a whole-list read waits,
    // records them for it. With nothing to add, the method returns before commit and no watcher is
    // told of a change.
    CatalogueCacheChange change;
    for (const SupplierProduct& row : rows) {
        if (!held.contains(row.id))
            change.put.append(row);
    }
    if (change.put.isEmpty())
        return;
    commit(change, [&](Rows& list) { list.append(change.put); });
}

std::optional<QDateTime> SupplierCatalogueNotifier::cachedAt() const
{
    return cache_ ? cache_->cachedAt(storeId_) : std::nullopt;
}

qsizetype SupplierCatalogueNotifier::indexOf(const QString& id) const
{
    // The list is searched from the front, so of several rows with one id the first is found.
    // Callers turn -1 into NoSuchCatalogueRow.
    const Rows& rows = state();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id)
            return i;
    }
    return -1;
}

QList<qsizetype> SupplierCatalogueNotifier::positionsOf(const QSet<QString>& ids) const
{
    // One pass over the list, however many ids there are. Ids without a row are passed over, and
    // an id held twice gives two positions, so the result may be shorter or longer than the set.
    // The positions hold only until the list next changes.
    QList<qsizetype> positions;
    const Rows& rows = state();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (ids.contains(rows[i].id))
            positions.append(i);
    }
    return positions;
}

void SupplierCatalogueNotifier::replaceAt(const QList<qsizetype>& at, const Rows& rows)
{
    // The remainder serves both uses. With positions 2, 5, 9 and one row, k % 1 is 0 each time and
    // the row goes to all three; with positions 2, 5 and two rows, k % 2 gives 0 and 1 and they
    // pair off. Otherwise the counts must match, and rows may be empty only when there are no
    // positions.
    bool differs = false;
    for (qsizetype k = 0; k < at.size() && !differs; ++k)
        differs = state()[at[k]] != rows[k % rows.size()];
    const auto edit = [&](Rows& list) {
        for (qsizetype k = 0; k < at.size(); ++k)
            list[at[k]] = rows[k % rows.size()];
    };
    // When nothing differs, no edit is passed, so watchers are not woken, but the rows still go to
    // the cache and to the changes recorded for a waiting read.
    commit({{}, rows}, differs ? std::function<void(Rows&)>(edit) : nullptr);
}

void SupplierCatalogueNotifier::commit(const CatalogueCacheChange& change, const std::function<void(Rows&)>& edit)
{
    if (readsUnderWay_ > 0) {
        // An id that is both removed and put is a replacement, of which only the new value is
        // recorded. The waiting read then replaces the row where it lies; a recorded removal would
        // drop it and append the new row at the end.
        QSet<QString> put;
        for (const SupplierProduct& row : change.put)
            put.insert(row.id);
        for (const QString& id : change.removed) {
            if (!put.contains(id))
                pendingChanges_.append({id, std::nullopt});
        }
        for (const SupplierProduct& row : change.put)
            pendingChanges_.append({row.id, row});
    }
    if (edit) {
        // The edit runs once the container has let its copy go, so a list nothing else
        // holds is edited where it lies. One still held elsewhere is copied by the edit;
        // the rows before it are then let go off the window once every watcher holds
        // the new ones, as freeing tens of thousands of rows would hold the window.
        Rows before;
        editState([&](Rows& list) {
            // A list that is not detached shares its rows with another holder. Taking it here
            // costs one more reference, not a copy of the rows, and keeps the old rows from being
            // freed inside the edit.
            if (!list.isDetached())
                before = list;
            edit(list);
        });
        if (!before.isEmpty())
            releaser_->release(std::move(before));
    }
    if (!cache_ || storeId_.isEmpty())
        return;
    // state() is passed after the edit, so the cache gets the change together with the whole list
    // it led to. The list is shared, not copied; an edit made while the write still holds it
    // copies the rows first.
    platform::startDetached(
        [](std::shared_ptr<SupplierCatalogueCache> cache, QString storeId, CatalogueCacheChange change,
            Rows whole) -> QCoro::Task<> {
            QCoro::Task<QDateTime> writing = cache->patch(std::move(storeId), std::move(change), std::move(whole));
            co_await std::move(writing);
        }(cache_, storeId_, change, state()),
        QStringLiteral("supplier-catalogue-cache"));
}

void SupplierCatalogueNotifier::startUpsert(const SupplierProduct& row)
{
    platform::startDetached(holding(repository_, repository_->upsert(row)), QStringLiteral("supplier_catalogue upsert"));
}

void SupplierCatalogueNotifier::startBatchUpsert(const Rows& rows)
{
    platform::startDetached(
        holding(repository_, repository_->batchUpsert(rows)), QStringLiteral("supplier_catalogue batchUpsert"));
}

QCoro::Task<> SupplierCatalogueNotifier::batchUpsert(Rows rows)
{
    return logged(holding(repository_, repository_->batchUpsert(std::move(rows))),
        QStringLiteral("supplier_catalogue batchUpsert"));
}

void SupplierCatalogueNotifier::addProduct(SupplierProduct row)
{
    commit({{row.id}, {row}}, [&](Rows& rows) { rows.append(row); });
    startUpsert(row);
}

QCoro::Task<> SupplierCatalogueNotifier::addProducts(Rows rows)
{
    if (rows.isEmpty())
        return done();
    QStringList ids;
    for (const SupplierProduct& row : rows)
        ids.append(row.id);
    const QSet<QString> given(ids.begin(), ids.end());
    // Replaced rows move to the end: a list of a, b given a new a and c becomes b, a, c. The ids
    // are passed as removed too, so the change describes a replacement and not just an addition.
    commit({ids, rows}, [&](Rows& list) {
        list.removeIf([&](const SupplierProduct& row) { return given.contains(row.id); });
        list.append(rows);
    });
    // The rows are moved away only here, since the edit above reads them by reference.
    return batchUpsert(std::move(rows));
}

QCoro::Task<> SupplierCatalogueNotifier::updateProduct(SupplierProduct row)
{
    const QList<qsizetype> at = positionsOf({row.id});
    QSet<QString> mirrored;
    // The comparison comes before replaceAt, as afterwards the list holds the new row and the
    // product it left could no longer be told.
    for (const qsizetype i : at)
        mirrored.unite(backupsChanged(state()[i], row));
    if (!at.isEmpty())
        replaceAt(at, {row});
    return writeThenMirror(
        logged(holding(repository_, repository_->upsert(row)), QStringLiteral("supplier_catalogue upsert")), mirrored);
}

SupplierProduct SupplierCatalogueNotifier::changeRow(const QString& id, const SupplierProduct::Changes& changes)
{
    const qsizetype at = indexOf(id);
    if (at < 0)
        throw NoSuchCatalogueRow(id);
    const SupplierProduct row = state()[at].copyWith(changes);
    replaceAt({at}, {row});
    return row;
}

void SupplierCatalogueNotifier::replaceRow(
    const QString& id, const SupplierProduct::Changes& changes, const QSet<QString>& mirrored)
{
    const SupplierProduct row = changeRow(id, changes);
    if (mirrored.isEmpty()) {
        startUpsert(row);
        return;
    }
    platform::startDetached(writeThenMirror(holding(repository_, repository_->upsert(row)), mirrored),
        QStringLiteral("supplier_catalogue upsert"));
}

QCoro::Task<> SupplierCatalogueNotifier::writeThenMirror(QCoro::Task<> write, QSet<QString> mirrored)
{
    // The write may outlast the notifier, hence the guarded pointer. A failed write throws out of
    // the wait below, so no backup is rewritten for a row that was not stored.
    QPointer self(this);
    co_await std::move(write);
    // The backups copy what the store holds: written only once the row is there.
    if (self)
        self->mirrorMappings(mirrored);
}

QCoro::Task<> SupplierCatalogueNotifier::changeRows(QList<QPair<QString, SupplierProduct::Changes>> changes)
{
    QSet<QString> ids;
    for (const auto& [id, change] : changes)
        ids.insert(id);
    // Each id's first row, as indexOf finds it.
    QHash<QString, qsizetype> rowOf;
    // Positions come in ascending order, so the first one met for an id is its first row and later
    // ones are ignored.
    for (const qsizetype i : positionsOf(ids)) {
        if (!rowOf.contains(state()[i].id))
            rowOf.insert(state()[i].id, i);
    }
    // All ids are checked before anything is edited, so a throw leaves the list, the cache and the
    // store untouched. This is a plain function and not a coroutine: the exception leaves the call
    // itself, not the task it returns.
    for (const auto& [id, change] : changes) {
        if (!rowOf.contains(id))
            throw NoSuchCatalogueRow(id);
    }
    // The rows in the order their ids are first named, each with all its changes, laid
    // on in one edit of the list however many there are.
    QList<qsizetype> at;
    Rows rows;
    QHash<QString, qsizetype> changedAt;
    // Example: changes a1, b1, a2 with a at position 4 and b at 1. The first two give positions 4,
    // 1 and two rows; a2 finds a in changedAt at index 0 and is laid over the row that already has
    // a1. Positions need not ascend, as replaceAt pairs them with the rows by index.
    for (const auto& [id, change] : changes) {
        const auto held = changedAt.constFind(id);
        if (held != changedAt.cend()) {
            rows[*held] = rows[*held].copyWith(change);
            continue;
        }
        const qsizetype row = rowOf.value(id);
        changedAt.insert(id, rows.size());
        at.append(row);
        rows.append(state()[row].copyWith(change));
    }
    if (rows.isEmpty())
        return done();
    // The list is edited before the rows are moved into the write, which would leave nothing to
    // lay on.
    replaceAt(at, rows);
    return batchUpsert(std::move(rows));
}

QCoro::Task<> SupplierCatalogueNotifier::saveMapping(const QString& id, const QString& productId, const QString& variantId)
{
    const qsizetype at = indexOf(id);
    if (at < 0)
        throw NoSuchCatalogueRow(id);
    // The product the row leaves gets its backup rewritten too, or a restore would map
    // the row back to it.
    QSet<QString> mirrored{productId};
    if (nonEmpty(state()[at].shopifyProductId))
        mirrored.insert(*state()[at].shopifyProductId);
    // The former product was read above because this call overwrites it. A row going from P1 to P2
    // has both rewritten, P1 to lose the entry and P2 to gain it.
    const SupplierProduct row
        = changeRow(id, {.shopifyProductId = productId, .shopifyVariantId = variantId, .notStocked = false});
    return writeThenMirror(
        logged(holding(repository_, repository_->upsert(row)), QStringLiteral("supplier_catalogue upsert")), mirrored);
}

void SupplierCatalogueNotifier::clearMapping(const QString& id)
{
    const qsizetype at = indexOf(id);
    if (at < 0)
        throw NoSuchCatalogueRow(id);
    // Taken before the mapping is cleared, while the row still names its product. For an unmapped
    // row the set stays empty and replaceRow only writes the row.
    QSet<QString> mirrored;
    if (nonEmpty(state()[at].shopifyProductId))
        mirrored.insert(*state()[at].shopifyProductId);
    replaceRow(id, {.clearMapping = true}, mirrored);
}

void SupplierCatalogueNotifier::markNotStocked(const QString& id) { replaceRow(id, {.notStocked = true}); }

void SupplierCatalogueNotifier::clearNotStocked(const QString& id) { replaceRow(id, {.notStocked = false}); }

QCoro::Task<> SupplierCatalogueNotifier::saveMappingBulk(QList<MappingUpdate> updates, MappingRowsToChange which)
{
    if (updates.isEmpty())
        co_return;
    // Of two updates for one id the later one replaces the earlier in this table and is the one
    // shown, while the products of both join the set to be backed up.
    QHash<QString, MappingUpdate> byId;
    QSet<QString> mirrored;
    for (const MappingUpdate& update : updates) {
        byId.insert(update.id, update);
        mirrored.insert(update.shopifyProductId);
    }
    QList<qsizetype> at;
    Rows changed;
    QHash<QString, QString> supplierOf;
    const Rows& rows = state();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto update = byId.constFind(rows[i].id);
        if (update == byId.constEnd())
            continue;
        // The product a row leaves is included as well as the one it gets, so that its backup
        // stops naming the row.
        if (nonEmpty(rows[i].shopifyProductId))
            mirrored.insert(*rows[i].shopifyProductId);
        at.append(i);
        supplierOf.insert(rows[i].id, rows[i].supplierId);
        changed.append(rows[i].copyWith(
            {.shopifyProductId = update->shopifyProductId, .shopifyVariantId = update->shopifyVariantId, .notStocked = false}));
    }
    // Reached when no row has any of the ids; the store and the backups are then left alone.
    if (changed.isEmpty())
        co_return;
    QPointer self(this);
    replaceAt(at, changed);
    // The store's rows get only the mapping's fields, then the backups of the products
    // concerned are written from what the store holds (MappingBackupRoad). A row the
    // store holds otherwise than asked (a restore of a row mapped meanwhile elsewhere)
    // is shown as the store holds it.
    MappingBackupRoad::Outcome outcome;
    try {
        QCoro::Task<MappingBackupRoad::Outcome> mapping
            = MappingBackupRoad(*container_).mapRows(
                std::move(updates), std::move(supplierOf), QStringList(mirrored.begin(), mirrored.end()), which);
        outcome = co_await std::move(mapping);
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("supplier_catalogue batchUpsert"));
        throw;
    }
    if (!self)
        co_return;
    if (!outcome.passedOver.isEmpty()) {
        QHash<QString, SupplierProduct> stored;
        for (const SupplierProduct& row : outcome.passedOver)
            stored.insert(row.id, row);
        QList<qsizetype> back;
        Rows held;
        // Positions are looked up afresh, because the list may have gained, lost or moved rows
        // during the wait and those gathered before it may point elsewhere. A row removed
        // meanwhile is not brought back.
        for (const qsizetype i : self->positionsOf(QSet<QString>(stored.keyBegin(), stored.keyEnd()))) {
            back.append(i);
            held.append(stored.value(self->state()[i].id));
        }
        self->replaceAt(back, held);
    }
    if (outcome.backupFailure && self->container_) {
        // Thrown and caught on the spot so that it is the current exception while it is reported.
        // It does not leave this block, so the task still succeeds once the mappings are stored.
        try {
            std::rethrow_exception(outcome.backupFailure);
        } catch (...) {
            reportCurrentFailure(*self->container_, QStringLiteral("The supplier mappings could not be backed up to the online store"),
                QStringLiteral("supplier-mappings-mirror"));
        }
    }
}

QCoro::Task<> SupplierCatalogueNotifier::markNotStockedBulk(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    const QList<qsizetype> at = positionsOf(QSet<QString>(ids.begin(), ids.end()));
    if (at.isEmpty())
        co_return;
    Rows changed;
    for (const qsizetype i : at) {
        changed.append(state()[i]);
        changed.last().notStocked = true;
    }
    replaceAt(at, changed);
    QCoro::Task<> writing = batchUpsert(changed);
    co_await std::move(writing);
}

QCoro::Task<> SupplierCatalogueNotifier::removeProducts(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    const QSet<QString> given(ids.begin(), ids.end());
    const auto remove = [&](Rows& rows) { rows.removeIf([&](const SupplierProduct& row) { return given.contains(row.id); }); };
    // With none of the ids in memory the list is not edited and watchers are not woken, but the
    // ids still go to the cache and to the store's delete, either of which may hold rows this list
    // lacks.
    commit({ids, {}}, positionsOf(given).isEmpty() ? nullptr : std::function<void(Rows&)>(remove));
    QCoro::Task<> deleting
        = logged(holding(repository_, repository_->batchDelete(ids)), QStringLiteral("supplier_catalogue delete"));
    co_await std::move(deleting);
}

QCoro::Task<> SupplierCatalogueNotifier::archiveProducts(QStringList ids) { return setArchived(std::move(ids), true); }

QCoro::Task<> SupplierCatalogueNotifier::restoreProducts(QStringList ids) { return setArchived(std::move(ids), false); }

QCoro::Task<> SupplierCatalogueNotifier::setArchived(QStringList ids, bool archived)
{
    QList<qsizetype> at;
    Rows changed;
    for (const qsizetype i : positionsOf(QSet<QString>(ids.begin(), ids.end()))) {
        // Rows already in the wanted state are neither edited nor written: archiving a, which is
        // archived, and b, which is active, writes b alone.
        if (state()[i].archived == archived)
            continue;
        at.append(i);
        changed.append(state()[i]);
        changed.last().archived = archived;
    }
    if (changed.isEmpty())
        co_return;
    replaceAt(at, changed);
    QCoro::Task<> writing = batchUpsert(changed);
    co_await std::move(writing);
}

QCoro::Task<SupplierCatalogueNotifier::PriceListImport> SupplierCatalogueNotifier::importForPriceList(
    QString priceListId, Rows rows)
{
    if (rows.isEmpty())
        co_return PriceListImport{{}, done()};
    QPointer<SupplierCatalogueNotifier> self(this);
    const int generation = generation_;
    // The first row speaks for all of them: the rows must belong to one supplier, under whose id
    // the cache entry is rewritten at the end.
    const QString supplierId = rows.first().supplierId;
    for (;;) {
        // Worked out on the thread pool against the list as it is now; laid on only when
        // the list is still that one, else worked out again against the list it became.
        Rows from = state();
        // The list and the rows are captured by value, as the worker runs beside the UI thread and
        // the rows are needed again if the loop goes round. The lambda is mutable so that it can
        // empty its own copy of the list.
        auto work = [catalogue = from, priceListId, rows]() mutable {
            // The worker lets its copy go before it answers, so the list is edited in place.
            const Rows held = std::exchange(catalogue, {});
            return mergePriceList(held, priceListId, rows);
        };
        PriceListMerge merge = co_await platform::runInBackground(std::move(work));
        // Tested before state() is read, as the notifier may be gone. It throws where other
        // methods return quietly, because the caller waits for a result and nothing has been
        // merged.
        if (!self || self->generation_ != generation)
            throw Error(QStringLiteral("The price list was not merged: the catalogue was closed or changed stores meanwhile."));
        // The same address and size mean the same list. This holds because from still shares the
        // rows: an edit made meanwhile had to copy them to a new address, and the old one cannot
        // be reused while from keeps it.
        const bool unchanged = state().constData() == from.constData() && state().size() == from.size();
        // Let go before commit, or the list would count as shared and the edit would copy all its
        // rows.
        from = {};
        if (!unchanged)
            continue;
        // The merge is laid on while its rows are still whole; the loop below moves them out.
        // Nothing is named as removed, so rows the new price list lacks stay in the catalogue and
        // are only handed back as gone.
        commit({{}, merge.merged}, [&](Rows& list) { applyPriceListMerge(list, merge); });
        // Each row is written only in what the import changes of it as this device held
        // it, so what another device set meanwhile, which this list may not show yet, stays.
        QList<FirestoreSupplierCatalogueRepository::Change> changes;
        changes.reserve(merge.merged.size());
        // Entry i of before belongs to entry i of merged, and the pair tells batchImport which
        // fields the import changed.
        for (qsizetype i = 0; i < merge.merged.size(); ++i)
            changes.append({std::move(merge.before[i]), std::move(merge.merged[i])});
        QCoro::Task<> written = logged(holding(repository_, repository_->batchImport(std::move(changes))),
            QStringLiteral("supplier_catalogue batchImport"));
        if (!cache_)
            co_return PriceListImport{std::move(merge.gone), std::move(written)};
        // The supplier's own cache entry, all its rows in one text, is rewritten once the
        // store write has ended, whatever its outcome: encoding it beside that write would
        // slow the write that the import waits for.
        QCoro::Task<> thenCached = [](QCoro::Task<> write, std::shared_ptr<SupplierCatalogueCache> cache, QString storeId,
                                       QString supplierId, Rows rows) -> QCoro::Task<> {
            // The failure is kept and not thrown at once, so that the cache entry is rewritten
            // first; it is thrown on at the end for whoever awaits the write.
            std::exception_ptr failure;
            try {
                co_await std::move(write);
            } catch (...) {
                failure = std::current_exception();
            }
            // Detached, so that a caller awaiting the store write does not also wait for the
            // cache.
            platform::startDetached(
                [](std::shared_ptr<SupplierCatalogueCache> cache, QString storeId, QString supplierId, Rows rows) -> QCoro::Task<> {
                    QCoro::Task<> writing = cache->writeSupplier(std::move(storeId), std::move(supplierId), std::move(rows));
                    co_await std::move(writing);
                }(std::move(cache), std::move(storeId), std::move(supplierId), std::move(rows)),
                QStringLiteral("supplier-catalogue-cache"));
            if (failure)
                std::rethrow_exception(failure);
        }(std::move(written), cache_, storeId_, supplierId, std::move(merge.supplierRows));
        // The import itself ends here, with the list already changed, while the store write may
        // still be running inside the result; a caller that needs it stored awaits written as
        // well.
        co_return PriceListImport{std::move(merge.gone), std::move(thenCached)};
    }
}

ParsingTemplatesNotifier::ParsingTemplatesNotifier()
    : StoreLoadedNotifier(storeIdProvider, parsingTemplateRepositoryProvider, QStringLiteral("parsing-templates-load"))
{
}

namespace {

// The list with the template in place of the one at its document id, at the end.
void placeTemplate(QList<SupplierParsingTemplate>& list, const SupplierParsingTemplate& saved)
{
    const QString id = saved.firestoreDocId();
    SupplierParsingTemplate placed = saved;
    // Runs before the removal below, since the template held at the id supplies the fields to
    // keep. Each match starts again from saved, so with several held at one id the last counts,
    // and with none saved goes in unchanged.
    for (const SupplierParsingTemplate& held : std::as_const(list)) {
        if (held.firestoreDocId() == id)
            placed = saved.keepingOtherLayoutOf(held);
    }
    list.removeIf([&](const SupplierParsingTemplate& held) { return held.firestoreDocId() == id; });
    list.append(std::move(placed));
}

std::optional<SupplierParsingTemplate> firstOfType(
    const QList<SupplierParsingTemplate>& list, const QString& supplierId, const QString& type)
{
    // The first match in list order is taken. As a save moves its template to the end, of two with
    // the same type the one not just saved is found.
    for (const SupplierParsingTemplate& t : list) {
        if (t.supplierId == supplierId && t.templateType == type)
            return t;
    }
    return std::nullopt;
}

} // namespace

void ParsingTemplatesNotifier::save(const SupplierParsingTemplate& parsingTemplate)
{
    QList<SupplierParsingTemplate> list = state();
    placeTemplate(list, parsingTemplate);
    // Read back from the end, where placeTemplate put it, so that the store gets the template with
    // its kept fields and not the bare argument. It is copied before the list is moved into the
    // state.
    const SupplierParsingTemplate written = list.constLast();
    setState(std::move(list));
    platform::startDetached(repository()->save(written), QStringLiteral("parsing-template-save"));
}

std::optional<SupplierParsingTemplate> ParsingTemplatesNotifier::forSupplier(const QString& supplierId) const
{
    std::optional<SupplierParsingTemplate> first;
    for (const SupplierParsingTemplate& t : state()) {
        if (t.supplierId != supplierId || !t.isColumnLayout())
            continue;
        // A template without a price list wins wherever it stands: with one for list L1 first and
        // a general one second, the second is returned. With only L1 and L2 the loop runs out and
        // L1 is given.
        if (!t.priceListId)
            return t;
        if (!first)
            first = t;
    }
    return first;
}

std::optional<SupplierParsingTemplate> ParsingTemplatesNotifier::forSupplierInvoice(const QString& supplierId) const
{
    return firstOfType(state(), supplierId, SupplierParsingTemplate::kFinancialInvoice);
}

std::optional<SupplierParsingTemplate> ParsingTemplatesNotifier::forSupplierPurchaseOrder(const QString& supplierId) const
{
    return firstOfType(state(), supplierId, SupplierParsingTemplate::kPurchaseOrder);
}

QCoro::Task<QList<SupplierParsingTemplate>> ParsingTemplatesNotifier::load(
    const FirestoreParsingTemplateRepository& repository) const
{
    // A failure of the read as a whole is thrown on to the caller, whereas a single unreadable
    // document only leaves a trace and the rest are returned. The repository comes by reference
    // and must outlive this wait.
    repository::ReadableList<SupplierParsingTemplate> read = co_await repository.getReadable();
    for (const repository::UnreadableDocument& document : read.unreadable) {
        platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE parsing_templates: the template %1 is left out: %2")
                                           .arg(document.id, document.message));
    }
    co_return std::move(read.records);
}

// Saves are laid on in the order they stand in the state, so they end up behind the templates that
// were only read: a, b read and a saved meanwhile gives b, a. Without saves the list read is
// returned unchanged.
QList<SupplierParsingTemplate> ParsingTemplatesNotifier::loaded(QList<SupplierParsingTemplate> read) const
{
    // The state holds only the templates saved since this build began.
    for (const SupplierParsingTemplate& saved : state())
        placeTemplate(read, saved);
    return read;
}

} // namespace ravelin
