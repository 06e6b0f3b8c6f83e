/*
 * Holds the store's restock list and changes it ahead of the server. build() starts a watch whose
 * snapshots replace the whole state, and the first one marks the list as delivered. Most edits
 * wait for that delivery, alter the local lines and then write through the repository, so the list
 * shows a change before it is stored. Lines are matched by id, and a move to another supplier can
 * change that id. Coroutines hold a guarded pointer to the notifier and their own share of the
 * repository, since the notifier may be gone after a wait.
 */
#include "providers/stock/restock_list_provider.h"

#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/auth_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/stock_repositories.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/restock_offers_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/firestore_repository.h"
#include "repositories/stock/firestore_restock_list_repository.h"
#include "state/provider_container.h"
#include "utils/stock/reorder_qty.h"
#include "utils/stock/restock_lines.h"
#include "utils/stock/restock_merge.h"

#include <QDebug>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>

namespace ravelin {

const state::NotifierProvider<RestockListNotifier> restockListProvider(QStringLiteral("restockListProvider"));

// Watches the catalogue, so the answer is worked out again when that changes. It is false until
// the catalogue has loaded.
const state::Family<state::Provider<bool>, QString> isRestockableVariantProvider(
    QStringLiteral("isRestockableVariantProvider"),
    [](state::Ref& ref, const QString& variantId) {
        for (const ProductRecord& product : ref.watch(allProductsCachedProvider).valueOr({})) {
            for (const ProductVariant& variant : product->variants) {
                if (variant.id == variantId)
                    return true;
            }
        }
        return false;
    },
    state::Lifetime::Disposable);

// Compares variants, not line ids, so a line with whichever supplier counts.
const state::Family<state::Provider<bool>, QString> isOnRestockListProvider(
    QStringLiteral("isOnRestockListProvider"),
    [](state::Ref& ref, const QString& variantId) {
        const QList<RestockItem> lines = ref.watch(restockListProvider);
        return std::any_of(
            lines.cbegin(), lines.cend(), [&](const RestockItem& line) { return line.variantId == variantId; });
    },
    state::Lifetime::Disposable);

// One snapshot of what planning needs, held by value so that an edit works with the same figures
// across its waits.
struct RestockListNotifier::Context {
    Catalogue products;
    RestockOffers offers;
    QList<Supplier> suppliers;
    QList<ReorderThreshold> thresholds;
    RestockAuthor author;
};

namespace {

// How long one wait for another move to settle lasts before the notifier is looked at
// again, so a notifier closed meanwhile ends the wait.
constexpr std::chrono::seconds kMoveWait(1);

// The pointer leads into the product's own variant list, so it is only good while that product
// exists.
struct VariantAt {
    ProductRecord product;
    const ProductVariant* variant = nullptr;
};

// The first product of the catalogue holding the variant, with the variant.
std::optional<VariantAt> lookUp(const Catalogue& products, const QString& variantId)
{
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            if (variant.id == variantId)
                return VariantAt{product, &variant};
        }
    }
    return std::nullopt;
}

// Null when the variant has no threshold of its own. The pointer leads into the list passed in,
// which must outlive it.
const ReorderThreshold* thresholdOf(const QList<ReorderThreshold>& thresholds, const QString& variantId)
{
    const auto found = std::find_if(thresholds.cbegin(), thresholds.cend(),
        [&](const ReorderThreshold& threshold) { return threshold.variantId == variantId; });
    return found == thresholds.cend() ? nullptr : &*found;
}

void logDebug(const QString& text) { qDebug().noquote() << text; }

} // namespace

QList<RestockItem> RestockListNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    // The value is not used; watching it makes a change of sign-in build the list again.
    ref.watch(authNotifierProvider);
    storeId_ = ref.watch(listenerStoreIdProvider);
    // Cleared on each build, so neither a delivery nor an error of the former store counts for the
    // new one.
    delivered_ = false;
    listError_.clear();
    repository_.reset();
    // Leaves the repository null. delivered() then throws, and so does removeAll() when it is
    // given ids.
    if (storeId_.isEmpty())
        return {};
    repository_ = ref.watch(restockListRepositoryProvider);
    QPointer<RestockListNotifier> self(this);
    auto registration = std::make_shared<platform::ListenerRegistration>(repository_->watch(
        [self](QList<RestockItem> lines) {
            if (!self)
                return;
            // The state is set before the signal, so whoever wakes on it finds the lines. Later
            // snapshots only replace the state.
            self->setState(sortedRestockList(std::move(lines)));
            if (!self->delivered_) {
                self->delivered_ = true;
                emit self->deliveryChanged();
            }
        },
        [](const QString& id, const QString& message) {
            platform::CrashLog::breadcrumb(
                QStringLiteral("restock_list document ") + id + QStringLiteral(" left out: ") + message);
        },
        [self](const QString& message) {
            logDebug(QStringLiteral("restock_list stream error: ") + message);
            if (!self)
                return;
            // The same signal wakes delivered(), which finds this text and throws it to the
            // waiting edit.
            self->listError_ = message;
            emit self->deliveryChanged();
        }));
    // The dispose callback owns the registration, so the watch ends with this build, before
    // another store's begins.
    ref.onDispose([registration] { registration->remove(); });
    // Only a placeholder until the first snapshot; the delivered flag tells it from a list that
    // really is empty.
    return {};
}

bool RestockListNotifier::current()
{
    // The value is dropped: the read is there so that a rebuild still due runs first and resets
    // the flag before it is returned.
    container_->read(restockListProvider);
    return delivered_;
}

// Returns normally only while the notifier exists and the list has arrived, which is why several
// callers go on to use their pointer without testing it again.
QCoro::Task<> RestockListNotifier::delivered()
{
    QPointer<RestockListNotifier> self(this);
    // The signal stands for a delivery or for an error, so each wake-up checks everything again.
    while (self && !self->current()) {
        if (self->storeId_.isEmpty())
            throw Error(FirestoreRepository::kNoStoreError);
        if (!self->listError_.isEmpty())
            throw Error(QStringLiteral("The restock list cannot be read: ") + self->listError_);
        // An empty result means the wait ran out. The limit applies to each wait, not to the whole
        // loop.
        if (!co_await qCoro(self.data(), &RestockListNotifier::deliveryChanged, std::chrono::milliseconds(kDeliveryWaitMs)))
            throw Error(QStringLiteral("The restock list did not come from the store in time."));
    }
    if (!self)
        throw Error(QStringLiteral("The restock list closed before it came from the store."));
}

RestockListNotifier::Context RestockListNotifier::context() const
{
    Context context;
    context.products = container_->read(allProductsCachedProvider).valueOr({});
    context.offers = container_->read(restockOffersProvider);
    context.suppliers = container_->read(suppliersProvider);
    context.thresholds = container_->read(reorderThresholdsProvider);
    // Without a signed-in user the author's name keeps its default.
    if (const std::optional<AppUser> user = container_->read(currentAppUserProvider))
        context.author.userName = user->name;
    context.author.deviceId = container_->read(deviceIdProvider);
    context.author.now = container_->read(clockProvider)();
    return context;
}

// The pointer leads into the current state and dangles once apply(), dropLines() or a snapshot
// replaces it, so callers copy what they need first.
const RestockItem* RestockListNotifier::find(const QString& id) const
{
    const auto found = std::find_if(
        state().cbegin(), state().cend(), [&](const RestockItem& line) { return line.id == id; });
    return found == state().cend() ? nullptr : &*found;
}

// Replaces the line with the same id or adds it if there is none, then sorts, as a changed line
// may belong elsewhere.
void RestockListNotifier::apply(const RestockItem& line)
{
    QList<RestockItem> lines = state();
    lines.removeIf([&](const RestockItem& held) { return held.id == line.id; });
    lines.append(line);
    setState(sortedRestockList(std::move(lines)));
}

// Needs no sorting, because removing lines leaves the order of the others as it was.
void RestockListNotifier::dropLines(const QStringList& ids)
{
    QList<RestockItem> lines = state();
    lines.removeIf([&](const RestockItem& line) { return ids.contains(line.id); });
    setState(std::move(lines));
}

// Adds the variant or refreshes the line it already has. An unknown variant, a failed wait and a
// failed write all give nullopt; errors are logged and do not reach the caller.
QCoro::Task<std::optional<RestockItem>> RestockListNotifier::addFromVariant(
    QString variantId, RestockReason reason, RestockSource source, std::optional<qint64> soldQty)
{
    QPointer<RestockListNotifier> self(this);
    std::optional<RestockItem> before;
    QString lineId;
    try {
        if (!current())
            co_await delivered();
        const Context ctx = self->context();
        const std::optional<VariantAt> at = lookUp(ctx.products, variantId);
        if (!at)
            co_return std::nullopt;
        // Offers, present lines and suppliers together settle the line's id, which decides between
        // a refresh and a new line below.
        const RestockPlacement placement = placementFor(
            variantId, ctx.offers.value(variantId), RestockLineLookup(self->state()), ctx.suppliers);
        const bool christmas = isChristmasSeason(ctx.author.now.date());
        const RestockFigures figures{totalStockOf(*at->variant),
            reorderThresholdFor(*at->product, *at->variant, thresholdOf(ctx.thresholds, variantId), christmas), reason,
            source, soldQty.value_or(0)};
        lineId = placement.lineId;
        RestockItem line;
        if (const RestockItem* held = self->find(lineId)) {
            // Kept for the undo, and copied because apply() replaces the list this pointer leads
            // into. It stays empty for a new line.
            before = *held;
            const qint64 suggestion = placement.suggestedQty(figures.stock, figures.level);
            // A quantity set by hand survives: with 12 edited and a new suggestion of 8, the line
            // keeps 12 and records 8 as suggested. Unedited, both become 8. A missing sold figure
            // leaves the held one.
            line = held->copyWith({.qty = held->qtyEdited ? held->qty : suggestion,
                .suggestedQty = suggestion,
                .soldQty = soldQty.value_or(held->soldQty),
                .stockAtAdd = figures.stock,
                .thresholdAtAdd = figures.level});
        } else {
            line = newRestockLine(*at->product, *at->variant, placement, figures, ctx.author);
        }
        // Names the figures this call has worked out anew. The sold quantity is named only when
        // the caller gave one, since the line otherwise carries an old figure or 0.
        QStringList refreshed{RestockItem::kSuggestedQty, RestockItem::kStockAtAdd, RestockItem::kThresholdAtAdd};
        if (soldQty)
            refreshed.append(RestockItem::kSoldQty);
        // Shown before the write is confirmed; the catch below takes it back.
        self->apply(line);
        const std::shared_ptr<FirestoreRestockListRepository> repository = self->repository_;
        try {
            co_await repository->upsert(line, std::move(refreshed));
        } catch (...) {
            logDebug(QStringLiteral("restock_list upsert failed for ") + lineId + QStringLiteral(": ")
                + errorMessage(std::current_exception()));
            // Undoes the early change: a refreshed line gets its former figures back, a new one
            // disappears.
            if (self) {
                if (before)
                    self->apply(*before);
                else
                    self->dropLines({lineId});
            }
            co_return std::nullopt;
        }
        co_return line;
    } catch (...) {
        logDebug(QStringLiteral("addFromVariant(") + variantId + QStringLiteral(") failed: ")
            + errorMessage(std::current_exception()));
        co_return std::nullopt;
    }
}

// Runs detached after the caller has dropped the lines from view, so nobody receives its
// exceptions and it logs them under the given text. It does not put lines back.
QCoro::Task<> RestockListNotifier::deleteLogged(QStringList ids, QString failure)
{
    QPointer<RestockListNotifier> self(this);
    try {
        if (!current())
            co_await delivered();
        if (!self)
            co_return;
        const std::shared_ptr<FirestoreRestockListRepository> repository = self->repository_;
        if (ids.size() == 1)
            co_await repository->remove(ids.front());
        else
            co_await repository->bulkDelete(ids);
    } catch (...) {
        logDebug(failure + errorMessage(std::current_exception()));
    }
}

void RestockListNotifier::removeVariant(const QString& variantId)
{
    // The ids are gathered first because dropLines() replaces the list being looped over. A
    // variant can have several lines.
    QStringList ids;
    for (const RestockItem& line : state()) {
        if (line.variantId == variantId)
            ids.append(line.id);
    }
    if (ids.isEmpty())
        return;
    dropLines(ids);
    platform::startDetached(deleteLogged(ids, QStringLiteral("restock_list bulkDelete failed: ")),
        QStringLiteral("restock-list-remove-variant"));
}

void RestockListNotifier::remove(const QString& id)
{
    dropLines({id});
    platform::startDetached(
        deleteLogged({id}, QStringLiteral("restock_list delete failed: ")), QStringLiteral("restock-list-remove"));
}

// Unlike remove(), this lets the caller wait for the deletion and receive its errors.
QCoro::Task<> RestockListNotifier::removeAll(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    dropLines(ids);
    // Null when no store is chosen. The shared copy keeps the repository alive through the
    // deletion.
    const std::shared_ptr<FirestoreRestockListRepository> repository = repository_;
    if (!repository)
        throw Error(FirestoreRepository::kNoStoreError);
    co_await repository->bulkDelete(std::move(ids));
}

QCoro::Task<> RestockListNotifier::setQty(QString id, qint64 qty)
{
    // A quantity of 0 or less is a removal, which runs detached, so its failure is only logged.
    if (qty < 1) {
        remove(id);
        co_return;
    }
    QPointer<RestockListNotifier> self(this);
    if (!current())
        co_await delivered();
    const RestockItem* held = self->find(id);
    if (!held)
        co_return;
    // Copied now, because the apply() on the next step leaves the held pointer dangling.
    const QString variantId = held->variantId;
    // Entering the suggested number clears the edited mark: with 6 suggested, 6 lets
    // addFromVariant() adjust the line later, while 8 is kept.
    self->apply(held->copyWith({.qty = qty, .qtyEdited = qty != held->suggestedQty}));
    const std::shared_ptr<FirestoreRestockListRepository> repository = self->repository_;
    const RestockItem written = co_await repository->setQty(id, variantId, qty);
    if (!self)
        co_return;
    // The repository may answer with a line under another id. The old one is dropped first, or
    // both would be shown.
    if (written.id != id)
        self->dropLines({id});
    self->apply(written);
}

// Moves a line to another supplier, joining it with a line already there, and stores the move once
// earlier moves have settled.
QCoro::Task<> RestockListNotifier::changeSupplier(QString id, QString supplierId)
{
    QPointer<RestockListNotifier> self(this);
    if (!current())
        co_await delivered();
    const RestockItem* held = self->find(id);
    if (!held)
        co_return;
    const Context ctx = self->context();
    const QList<SupplierOffer> offers = ctx.offers.value(held->variantId);
    const std::optional<SupplierOffer> own = offerFrom(offers, supplierId);
    const std::optional<SupplierOffer> cheapest = cheapestOffer(offers);
    const auto supplier = std::find_if(
        ctx.suppliers.cbegin(), ctx.suppliers.cend(), [&](const Supplier& s) { return s.id == supplierId; });
    // A supplier missing from the list is passed on as null.
    const bool byBottle = ordersByBottle(supplier == ctx.suppliers.cend() ? nullptr : &*supplier);
    // The last argument is true only when this supplier has an offer and it is the cheapest;
    // testing both offers first keeps an empty one from being read.
    RestockItem moved = held->movedToSupplier(
        pricedFrom(own, supplierId, byBottle, own && cheapest && own->supplierId == cheapest->supplierId));
    // With an unchanged id the search would find the line itself and mark it as edited for no
    // reason.
    if (moved.id != id) {
        if (const RestockItem* there = self->find(moved.id)) {
            // The larger quantity wins, not the sum: 4 moved onto 10 gives 10. The edited mark
            // then keeps a refresh from replacing it.
            moved.qty = std::max(moved.qty, there->qty);
            moved.qtyEdited = true;
        }
    }
    QList<RestockItem> lines = self->state();
    // Both old lines go and the joined one comes in a single state change, so no half-moved list
    // is shown. The held pointer must not be used after this.
    lines.removeIf([&](const RestockItem& line) { return line.id == id || line.id == moved.id; });
    lines.append(moved);
    self->setState(sortedRestockList(std::move(lines)));
    const std::shared_ptr<FirestoreRestockListRepository> repository = self->repository_;
    // Moves are written one at a time. One signal can wake several waiters, so each looks at the
    // flag again, and only one that finds it clear goes on.
    while (self && self->moving_)
        co_await qCoro(self.data(), &RestockListNotifier::moveSettled, kMoveWait);
    if (!self)
        co_return;
    self->moving_ = true;
    std::optional<RestockItem> written;
    // The error is kept until the flag is cleared and the signal sent; thrown at once, it would
    // leave later moves waiting.
    std::exception_ptr failure;
    try {
        written = co_await repository->move(moved, id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the signal, because the waiters test the flag when they wake.
    self->moving_ = false;
    emit self->moveSettled();
    if (failure)
        std::rethrow_exception(failure);
    // Filled whenever no failure was rethrown. The stored line replaces the one shown early.
    self->apply(*written);
}

// Merges generated suggestions into the list, stores the result and returns the lines the merge
// found stale, which are not removed here.
QCoro::Task<QList<RestockItem>> RestockListNotifier::mergeGenerated(QList<RestockSuggestion> suggestions)
{
    QPointer<RestockListNotifier> self(this);
    if (!current())
        co_await delivered();
    const Context ctx = self->context();
    // Held here so that the write still takes place if the notifier closes during the planning.
    const std::shared_ptr<FirestoreRestockListRepository> repository = self->repository_;
    // Made on the thread pool: thousands of lines would hold the window.
    auto work = [suggestions = std::move(suggestions), held = self->state(), offers = ctx.offers,
                    suppliers = ctx.suppliers, author = ctx.author] {
        // Works on captured copies only, so the pool thread never touches the notifier's state.
        return mergeRestockItems(held, generatedRestockLines(suggestions, offers, held, suppliers, author));
    };
    QCoro::Task<RestockMergeResult> planning = platform::runInBackground(std::move(work));
    RestockMergeResult merge = co_await std::move(planning);
    if (!merge.upserts.isEmpty()) {
        // Merged into the state as it is now, not the copy planned from, so changes that came in
        // during the planning are not thrown away.
        if (self)
            self->setState(withMergedLines(self->state(), merge.upserts));
        // A refresh of a line this device holds is not written back whole when another
        // device moved or removed the line a moment ago.
        QList<RestockItem> upserts = std::move(merge.upserts);
        co_await repository->bulkUpsert(std::move(upserts), mergeRefreshedFields(), std::move(merge.refreshed));
    }
    co_return merge.stale;
}

} // namespace ravelin
