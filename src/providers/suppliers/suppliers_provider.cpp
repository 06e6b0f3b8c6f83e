/*
 * Keeps the live list of the store's suppliers and the list of its reorder thresholds. Each build
 * of the supplier list starts a query with a Listing of its own, which records what that query
 * delivered or how it failed. Edits are shown first and written afterwards, while the merging of
 * duplicates deletes first and then changes the list. Adding the suppliers named on products waits
 * in listed(), as the state is empty before the first delivery too. Removing a supplier spans both
 * notifiers: its rules leave with it, and both are put back when the write fails.
 */
#include "providers/suppliers/suppliers_provider.h"

#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/background_failures.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "repositories/record_references.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/suppliers/firestore_supplier_references_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"

#include <QHash>
#include <QSet>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>

namespace ravelin {

const state::NotifierProvider<SuppliersNotifier> suppliersProvider(QStringLiteral("suppliersProvider"));
const state::NotifierProvider<ReorderThresholdsNotifier> reorderThresholdsProvider(
    QStringLiteral("reorderThresholdsProvider"));
const state::NotifierProvider<SupplierDetailDirtyNotifier> supplierDetailDirtyProvider(
    QStringLiteral("supplierDetailDirtyProvider"));

namespace {

// The longest single wait for a signal. Running out ends listed() with an error, but only makes
// syncFromProducts look at its flag again.
constexpr std::chrono::seconds kListWait(60);

// The form in which names are compared: " Acme " and "ACME" both give "acme" and count as one
// supplier.
QString nameKey(const QString& name)
{
    return name.trimmed().toLower();
}

void reportUnreadable(const QList<repository::UnreadableDocument>& unreadable)
{
    for (const auto& document : unreadable) {
        if (document.changed)
            platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE suppliers: the supplier %1 is left out: %2")
                                               .arg(document.id, document.message));
    }
}

// The supplier names the products carry, each once (compared trimmed and without case,
// in the spelling and order of its first appearance).
QStringList supplierNamesOf(const Catalogue& products)
{
    QSet<QString> seen;
    QStringList names;
    for (const ProductRecord& product : products) {
        if (!product->suppliers)
            continue;
        // "Acme, Bolt" on one product and "acme,,Cole" on the next give Acme, Bolt, Cole: the
        // repeat is found by its lower-case form and the empty part is skipped.
        for (const QString& part : product->suppliers->split(u',')) {
            const QString name = part.trimmed();
            if (!name.isEmpty() && !seen.contains(name.toLower())) {
                seen.insert(name.toLower());
                names.append(name);
            }
        }
    }
    return names;
}

bool hasText(const std::optional<QString>& text)
{
    // An empty string counts as missing, like no value at all; white space alone still counts as
    // text.
    return text && !text->isEmpty();
}

// How much of the record is filled in: the duplicate that scores higher survives.
int richness(const Supplier& s)
{
    // The points add up to 16 at most. A record with only an awrsUrn scores 3 and so beats one
    // with brands and a moq, at 2. Presence is what counts: a moq of 0 earns its point too.
    const std::pair<bool, int> points[] = {
        {!s.brands.isEmpty(), 1},
        {s.moq.has_value(), 1},
        {s.moqValue.has_value(), 1},
        {s.leadTimeDays.has_value(), 1},
        {s.casePolicy.has_value(), 1},
        {!s.priceLists.isEmpty(), 1},
        {hasText(s.orderProcessNotes), 1},
        {hasText(s.awrsUrn), 3},
        {hasText(s.vatNumber), 2},
        {hasText(s.companyRegNumber), 1},
        {hasText(s.legalName), 1},
        {hasText(s.tradingName), 1},
        {hasText(s.registeredAddress), 1},
    };
    int score = 0;
    for (const auto& [met, worth] : points)
        score += met ? worth : 0;
    return score;
}

// The ids of the duplicates to merge away, in the order met: of suppliers sharing a
// name key the richer survives, the first met on a tie.
QStringList duplicatesToMerge(const QList<Supplier>& stored)
{
    // The pointers lead into stored, which must not change while this runs.
    QHash<QString, const Supplier*> kept;
    QStringList losers;
    for (const Supplier& supplier : stored) {
        const QString key = nameKey(supplier.name);
        const auto held = kept.find(key);
        // With scores 2, 5 and 5 under one key, the second replaces the first and the third then
        // loses the tie, so the first and third ids are returned.
        if (held == kept.end()) {
            kept.insert(key, &supplier);
        } else if (richness(**held) >= richness(supplier)) {
            losers.append(supplier.id);
        } else {
            losers.append((*held)->id);
            *held = &supplier;
        }
    }
    return losers;
}

// Puts the supplier in place of the one of its id; false when there is none.
bool replaceInPlace(QList<Supplier>& items, const Supplier& supplier)
{
    const auto held = std::find_if(items.begin(), items.end(), [&](const Supplier& s) { return s.id == supplier.id; });
    if (held == items.end())
        return false;
    *held = supplier;
    return true;
}

} // namespace

SuppliersNotifier::Items SuppliersNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    // Callbacks and failed deletes hold the Listing they began under and compare it with listing_.
    // A fresh one for each build keeps late results of an earlier query out of this list.
    auto listing = std::make_shared<Listing>();
    listing_ = listing;
    // The sign-in state is watched directly too: its change marks this list at once,
    // which ends the query even when nothing reads the store id in between.
    ref.watch(authNotifierProvider);
    // Without a store id the new Listing keeps listening false, which listed() turns into an error
    // at once instead of a wait.
    if (ref.watch(listenerStoreIdProvider).isEmpty())
        return {};
    const auto repository = ref.watch(supplierRepositoryProvider);
    listing->listening = true;
    QPointer self(this);
    auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchReadable(
        [self, listing](repository::ReadableList<Supplier> list) {
            // The callback may run after the notifier has gone or been built again; the delivery
            // is then dropped.
            if (!self || self->listing_ != listing)
                return;
            reportUnreadable(list.unreadable);
            // Gathered afresh with each delivery. syncOnce counts these names as known, so that a
            // supplier whose document cannot be read is not created a second time.
            listing->unreadableNames.clear();
            for (const auto& document : list.unreadable) {
                const QVariant name = document.data.value(Supplier::kName);
                if (name.typeId() == QMetaType::QString)
                    listing->unreadableNames.append(name.toString());
            }
            // Set before the signal goes out, as listed() checks this flag when it wakes.
            listing->delivered = true;
            self->setState(sorted(std::move(list.records)));
            emit self->delivered();
        },
        [self, listing](const QString& message) {
            platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE suppliers stream error: ") + message);
            if (!self || self->listing_ != listing)
                return;
            // A failure emits the same signal as a delivery, so that listed() wakes and throws
            // this message instead of waiting out its time.
            listing->error = message;
            emit self->delivered();
        }));
    ref.onDispose([registration] { registration->remove(); });
    // The list stays empty until the first delivery; the delivered flag tells an unread list from
    // one that has no suppliers.
    return {};
}

SuppliersNotifier::Items SuppliersNotifier::sorted(Items items)
{
    // Equal names keep the order they came in. The comparison minds case, so "Zed" comes before
    // "acme".
    std::stable_sort(items.begin(), items.end(), [](const Supplier& a, const Supplier& b) { return a.name < b.name; });
    return items;
}

// Puts the supplier at the end, in place of any held one of its id, so that the id is never shown
// twice. A failed write is thrown to the caller.
QCoro::Task<> SuppliersNotifier::add(Supplier supplier)
{
    Items items = state();
    items.removeIf([&](const Supplier& held) { return held.id == supplier.id; });
    items.append(supplier);
    setState(std::move(items));
    const auto repository = container_->read(supplierRepositoryProvider);
    co_await repository->upsert(supplier);
}

// Both records are taken by value, so that the coroutine has its own copies across the wait. A
// supplier that is not in the list leaves the state alone, but the change is still written.
QCoro::Task<> SuppliersNotifier::update(Supplier before, Supplier after)
{
    Items items = state();
    if (replaceInPlace(items, after))
        setState(std::move(items));
    const auto repository = container_->read(supplierRepositoryProvider);
    co_await repository->updateChanged(before, after);
}

void SuppliersNotifier::remove(QString id)
{
    Items items = state();
    // The copy from which a failed delete is undone. It stays empty when the id is not held, and
    // then only the rules can be put back.
    std::optional<Supplier> removed;
    for (const Supplier& held : items) {
        if (held.id == id)
            removed = held;
    }
    items.removeIf([&](const Supplier& held) { return held.id == id; });
    setState(std::move(items));
    ReorderThresholdsNotifier& thresholds = container_->notifier(reorderThresholdsProvider);
    // Noted before the drop and handed to restore, which compares it with the store in use by
    // then, so that rules of one store are not put into the list of another.
    const QString thresholdsStore = thresholds.storeIdInUse();
    const QList<ReorderThreshold> rules = thresholds.dropSupplier(id);
    QStringList ruleVariantIds;
    for (const ReorderThreshold& rule : rules)
        ruleVariantIds.append(rule.variantId);
    const auto repository = container_->read(supplierRepositoryProvider);
    // Has no captures on purpose: the lambda object goes when remove returns, while parameters
    // live in the coroutine's frame until the write ends.
    auto deleting = [](QPointer<SuppliersNotifier> self, std::shared_ptr<Listing> listing,
                        QPointer<ReorderThresholdsNotifier> thresholds, QString thresholdsStore,
                        std::optional<Supplier> removed, QList<ReorderThreshold> rules,
                        QCoro::Task<> write) -> QCoro::Task<> {
        try {
            co_await std::move(write);
        } catch (...) {
            // Either notifier may have gone during the write, so each is checked and restored on
            // its own.
            if (self && removed)
                self->restore(listing, *removed);
            if (thresholds)
                thresholds->restore(thresholdsStore, rules);
            // Thrown on, so that the task given to startReportedWrite still ends in failure after
            // the lists are put back.
            throw;
        }
    };
    startReportedWrite(*container_,
        deleting(this, listing_, &thresholds, thresholdsStore, std::move(removed), rules,
            repository->removeWithRules(std::move(id), std::move(ruleVariantIds))),
        QStringLiteral("Delete failed"), QStringLiteral("suppliers-delete"));
}

// Does nothing when the list was built anew since the delete began, as the new query brings its
// own records, or when the id is already back in the list.
void SuppliersNotifier::restore(const std::shared_ptr<Listing>& listing, const Supplier& supplier)
{
    if (listing != listing_)
        return;
    const Items items = state();
    if (std::any_of(items.begin(), items.end(), [&](const Supplier& held) { return held.id == supplier.id; }))
        return;
    setState(sorted(items + Items{supplier}));
}

QCoro::Task<> SuppliersNotifier::importAll(QList<Supplier> created, QList<SupplierEdit> changed)
{
    if (created.isEmpty() && changed.isEmpty())
        co_return;
    QList<FirestoreSupplierRepository::Change> writes;
    // The created suppliers join the list before the edits are applied, so an edit of one of them
    // finds its row. An edit of a supplier that is not held is written but not shown.
    Items items = state() + created;
    // No earlier record marks a new supplier; an edit carries both its states.
    for (const Supplier& supplier : created)
        writes.append({std::nullopt, supplier});
    for (const SupplierEdit& edit : changed) {
        writes.append({edit.before, edit.after});
        replaceInPlace(items, edit.after);
    }
    setState(std::move(items));
    const auto repository = container_->read(supplierRepositoryProvider);
    co_await repository->batchChanged(writes);
}

QCoro::Task<> SuppliersNotifier::listed()
{
    QPointer self(this);
    // Listening keeps the list current while this waits: a change of sign-in or store
    // rebuilds it at once, starting the query that delivers.
    const state::Subscription following
        = container_->listen(suppliersProvider, [](const auto&, const auto&) {});
    for (;;) {
        // Everything is looked up again on each turn, because during the wait the notifier may
        // have gone or been built again with another Listing.
        if (!self)
            throw Error(QStringLiteral("The suppliers could not be listed: the program is closing."));
        // Read before listing_ is taken, as a build is what replaces it.
        self->container_->read(suppliersProvider);
        const std::shared_ptr<Listing> listing = self->listing_;
        if (!listing->listening)
            throw Error(FirestoreRepository::kNoStoreError);
        if (!listing->error.isEmpty())
            throw Error(QStringLiteral("The suppliers could not be listed: ") + listing->error);
        if (listing->delivered)
            co_return;
        // The limit holds for one wait, not for the whole: if the list was replaced by the time
        // this resumes, the next turn waits up to 60 seconds again.
        if (!co_await qCoro(self.data(), &SuppliersNotifier::delivered, kListWait))
            throw Error(QStringLiteral("The suppliers could not be listed: the store did not answer in time."));
    }
}

QCoro::Task<> SuppliersNotifier::syncFromProducts(Catalogue products)
{
    QPointer self(this);
    // Lets one sync run at a time. This is a loop because several callers may wake on one signal,
    // and the first to go on sets the flag again; a wait that runs out also just checks once more.
    while (self && self->syncing_)
        (void)co_await qCoro(self.data(), &SuppliersNotifier::syncEnded, kListWait);
    if (!self)
        co_return;
    syncing_ = true;
    // Held back until the flag is cleared and the waiting calls are woken; thrown straight away,
    // it would leave syncing_ set and later syncs waiting.
    std::exception_ptr failure;
    try {
        co_await syncOnce(std::move(products));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->syncing_ = false;
        emit self->syncEnded();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SuppliersNotifier::syncOnce(Catalogue products)
{
    QPointer self(this);
    // A whole catalogue is walked on a worker; the UI thread compares only the names.
    auto gather = [products] { return supplierNamesOf(products); };
    const QStringList carried = co_await platform::runInBackground(std::move(gather));
    try {
        co_await listed();
    } catch (...) {
        // Without the list every supplier would be made again: none is added.
        throw Error(QStringLiteral("The suppliers named on the products were not added, as the suppliers could not be read: ")
            + errorMessage(std::current_exception()));
    }
    if (!self)
        co_return;
    // Nothing is awaited from here to setState, so the names are compared with the very list that
    // is added to.
    QSet<QString> known;
    for (const Supplier& supplier : self->state())
        known.insert(nameKey(supplier.name));
    for (const QString& name : self->listing_->unreadableNames)
        known.insert(nameKey(name));
    QList<Supplier> added;
    // With "acme" known, "Acme" and "Bolt" add only Bolt. The names carried are already distinct
    // in trimmed lower case, so known need not grow in this loop.
    for (const QString& name : carried) {
        if (!known.contains(nameKey(name)))
            added.append(Supplier::create(name));
    }
    if (added.isEmpty())
        co_return;
    self->setState(self->state() + added);
    const auto repository = self->container_->read(supplierRepositoryProvider);
    co_await repository->batchUpsert(added);
}

// Judges duplicates by a list read anew from the repository, not by the state, and deletes only
// those that no registered reference field names.
QCoro::Task<SupplierDedupe> SuppliersNotifier::deduplicateByName()
{
    QPointer self(this);
    const auto repository = container_->read(supplierRepositoryProvider);
    const auto references = container_->read(supplierReferencesRepositoryProvider);
    // The fields come from the area registry (see registerSuppliersLogic); a collection not
    // entered there does not hold a duplicate back.
    const QList<RecordReferences::Field> naming =
        container_->read(areaRegistryProvider)->references().naming(FirestoreSupplierRepository::kCollection);
    const repository::ReadableList<Supplier> stored = co_await repository->getReadable();
    reportUnreadable(stored.unreadable);
    const QStringList losers = duplicatesToMerge(stored.records);
    SupplierDedupe result;
    QStringList deletable;
    // Of three duplicates with one still named by a record, two are deleted and keptInUse is 1.
    for (const QString& id : losers) {
        const bool named = co_await references->isNamed(id, naming);
        if (named)
            ++result.keptInUse;
        else
            deletable.append(id);
    }
    if (deletable.isEmpty())
        co_return result;
    // Deleted before the shown list changes, so a failure here leaves the list as it was.
    co_await repository->batchDelete(deletable);
    result.deleted = int(deletable.size());
    // The notifier may have gone during the waits; the counts are returned all the same.
    if (self) {
        const QSet<QString> gone(deletable.cbegin(), deletable.cend());
        Items kept = stored.records;
        kept.removeIf([&](const Supplier& s) { return gone.contains(s.id); });
        self->setState(sorted(std::move(kept)));
    }
    co_return result;
}

ReorderThresholdsNotifier::ReorderThresholdsNotifier()
    : StoreLoadedNotifier(
          listenerStoreIdProvider, reorderThresholdRepositoryProvider, QStringLiteral("reorder-thresholds-load"))
{
}

QCoro::Task<QList<ReorderThreshold>> ReorderThresholdsNotifier::load(
    const FirestoreReorderThresholdRepository& repository) const
{
    return repository.getAll();
}

// Takes the rules off the list only and hands them to the caller, which has them deleted from the
// store and needs them for restore. With no rule of this supplier the state is not set at all.
QList<ReorderThreshold> ReorderThresholdsNotifier::dropSupplier(const QString& supplierId)
{
    QList<ReorderThreshold> kept;
    QList<ReorderThreshold> dropped;
    for (const ReorderThreshold& rule : state())
        (rule.supplierId == supplierId ? dropped : kept).append(rule);
    if (!dropped.isEmpty())
        setState(std::move(kept));
    return dropped;
}

void ReorderThresholdsNotifier::restore(const QString& storeId, const QList<ReorderThreshold>& rules)
{
    // The rules belong to the store they were dropped from, so they are let go when another one is
    // in use by now.
    if (rules.isEmpty() || storeId != storeIdInUse())
        return;
    QList<ReorderThreshold> items = state();
    QSet<QString> held;
    for (const ReorderThreshold& rule : items)
        held.insert(rule.variantId);
    // A variant that was given a rule meanwhile keeps it: with variant A held again, restoring the
    // rules of A and B adds only B.
    for (const ReorderThreshold& rule : rules) {
        if (!held.contains(rule.variantId))
            items.append(rule);
    }
    setState(std::move(items));
}

// Drafts go straight to the repository and leave the list of rules in the state alone.
QCoro::Task<> ReorderThresholdsNotifier::saveDraft(QString supplierId, QHash<QString, qint64> quantities)
{
    // The local pointer shares ownership of the repository, which keeps it alive across the wait
    // even if this notifier goes.
    const std::shared_ptr<FirestoreReorderThresholdRepository> drafts = repository();
    co_await drafts->saveDraft(std::move(supplierId), std::move(quantities));
}

QCoro::Task<QHash<QString, qint64>> ReorderThresholdsNotifier::loadDraft(QString supplierId)
{
    const std::shared_ptr<FirestoreReorderThresholdRepository> drafts = repository();
    co_return co_await drafts->loadDraft(std::move(supplierId));
}

QCoro::Task<> ReorderThresholdsNotifier::deleteDraft(QString supplierId)
{
    const std::shared_ptr<FirestoreReorderThresholdRepository> drafts = repository();
    co_await drafts->deleteDraft(std::move(supplierId));
}

} // namespace ravelin
