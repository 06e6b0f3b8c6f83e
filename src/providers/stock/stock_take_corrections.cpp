// Applying a session's corrections to the online store, and closing the session.
#include "providers/stock/stock_take_active_provider.h"

#include "models/online_store/inventory_change.h"
#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/value_releaser.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/online_store/store_outcome_unknown.h"
#include "services/stock/stock_take_errors.h"
#include "services/stock/stock_take_summary_rules.h"
#include "state/provider_container.h"

#include <QPointer>
#include <QSet>

#include <tuple>

namespace ravelin {

namespace {

// One correction per variant, the last given winning, in the order first given.
QList<StockCorrection> onePerVariant(const QList<StockCorrection>& corrections)
{
    QList<StockCorrection> out;
    QHash<QString, qsizetype> at;
    for (const StockCorrection& correction : corrections) {
        if (const auto seen = at.constFind(correction.variantId); seen != at.constEnd()) {
            out[*seen] = correction;
        } else {
            at.insert(correction.variantId, out.size());
            out.append(correction);
        }
    }
    return out;
}

// The online store answered and refused the corrections (a stale expected quantity
// among them), as against a failure to reach it or an answer that never came.
bool correctionsRefused(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ShopifyException&) {
        return !outcomeUnknown(failure);
    } catch (...) {
        return false;
    }
}

StockTakeStatus statusAfterApplying(const StockTakeItems& items)
{
    const bool open = std::any_of(
        items.records().begin(), items.records().end(), [](const StockTakeItemRecord& item) { return item->isOpen(); });
    return open ? StockTakeStatus::partiallyApplied : StockTakeStatus::completed;
}

// The session as applying leaves it over these items.
StockTakeSession outcomeOf(StockTakeSession session, const StockTakeItems& items)
{
    session.appliedItemCount = items.appliedCount();
    session.countedItemCount = items.countedCount();
    session.status = statusAfterApplying(items);
    session.summary = computeStockTakeSummary(items);
    return session;
}

} // namespace

QCoro::Task<> StockTakeActiveNotifier::applyCorrections(QList<StockCorrection> corrections)
{
    const StockTakeActiveState* start = held();
    if (!start)
        co_return;
    StockTakeActiveState before = *start;
    StockTakeActiveState applying = before;
    applying.isApplying = true;
    applying.applyError.reset();
    applying.applyRefused = false;
    publish(std::move(applying));

    QPointer<StockTakeActiveNotifier> self(this);
    const Repository sessionRecords = sessionRepository_;
    try {
        const std::shared_ptr<ShopifyInventoryApi> inventory = container_->read(shopifyInventoryApiProvider);
        if (!inventory)
            throw StockTakeError(StockTakeError::kNoOnlineStore);
        const QString sessionId = before.session.id;
        const QString locationId = before.session.locationId;
        const QDateTime appliedAt = now();

        // Every level the corrections set; those this device has already set in the
        // store at the same quantity (an apply whose item writes failed) are not sent
        // again. A level without an expected quantity is compared with the store's
        // quantity read just before sending.
        // Worked out on the thread pool: a long session's corrections take a noticeable
        // while to go through.
        struct Planned {
            QList<StockCorrection> unique;
            QList<StockLevelToSet> levels;
            QList<qsizetype> toSend;
            QStringList unread;
        };
        auto plan = [corrections = std::move(corrections), items = before.items, setInStore = setInStore_, locationId] {
            Planned planned;
            planned.unique = onePerVariant(corrections);
            for (const StockCorrection& correction : std::as_const(planned.unique)) {
                const StockTakeItem* item = items.find(correction.variantId);
                if (!item)
                    throw StockTakeError(StockTakeError::itemNotFound(correction.variantId));
                planned.levels.append({item->inventoryItemId, locationId, correction.quantity, correction.expectedAvailable});
                const auto set = setInStore.constFind(correction.variantId);
                if (set != setInStore.constEnd() && *set == correction.quantity)
                    continue;
                planned.toSend.append(planned.levels.size() - 1);
                if (!correction.expectedAvailable)
                    planned.unread.append(correction.variantId);
            }
            return planned;
        };
        Planned planned = co_await platform::runInBackground(std::move(plan));
        const QList<StockCorrection>& unique = planned.unique;
        QList<StockLevelToSet>& levels = planned.levels;
        const QList<qsizetype>& toSend = planned.toSend;
        const QStringList& unread = planned.unread;
        if (!unread.isEmpty()) {
            const QMap<QString, qint64> available = co_await inventory->getVariantStockAtLocation(unread, locationId);
            for (const qsizetype at : toSend) {
                if (!levels[at].expectedQuantity) {
                    const auto found = available.constFind(unique[at].variantId);
                    if (found != available.constEnd())
                        levels[at].expectedQuantity = *found;
                }
            }
        }
        QList<StockLevelToSet> sending;
        for (const qsizetype at : toSend)
            sending.append(levels[at]);
        if (const StockTakeActiveState* current = self ? self->held() : nullptr; current && current->session.id == sessionId) {
            StockTakeActiveState counting = *current;
            counting.applyingCount = sending.size();
            self->publish(std::move(counting));
        }
        // A long apply goes in several requests: those that succeed are remembered at
        // once, so that when a later one fails, applying again sends only the rest.
        qsizetype remembered = 0;
        const auto onSet = [self, sessionId, &toSend, &unique, &remembered](qsizetype setSoFar) {
            const StockTakeActiveState* current = self ? self->held() : nullptr;
            if (!current || current->session.id != sessionId)
                return;
            for (; remembered < setSoFar; ++remembered) {
                const StockCorrection& correction = unique[toSend[remembered]];
                self->setInStore_.insert(correction.variantId, correction.quantity);
            }
            StockTakeActiveState progressed = *current;
            progressed.appliedSoFar = setSoFar;
            self->publish(std::move(progressed));
        };
        // The held catalogue takes the levels set once the whole set is done.
        co_await inventory->setInventoryLevels(sending, onSet);
        if (!self)
            co_return;

        // The held items, each corrected one marked applied: worked out on the thread
        // pool, since a long session's items take a noticeable while to go through.
        const StockTakeActiveState* latest = self->held();
        StockTakeItems base = latest && latest->session.id == sessionId ? latest->items : before.items;
        const auto markOf = [appliedAt](const StockTakeItem& held) {
            StockTakeItem item = held;
            item.correctionApplied = true;
            item.correctionAppliedAt = appliedAt;
            item.updatedAt = appliedAt;
            return item;
        };
        // The marked items are noted unconfirmed there too, as a table of their own.
        struct Marked {
            QList<std::pair<qsizetype, StockTakeItemRecord>> records;
            QList<StockTakeItem> written;
            QStringList marking;
            QHash<QString, Unconfirmed> noted;
        };
        auto mark = [base, unique, markOf] {
            QSet<QString> corrected;
            corrected.reserve(unique.size());
            for (const StockCorrection& correction : unique)
                corrected.insert(correction.variantId);
            Marked marked;
            qsizetype at = 0;
            for (const StockTakeItemRecord& held : base.records()) {
                if (corrected.contains(held->variantId)) {
                    marked.written.append(markOf(*held));
                    marked.records.append({at, std::make_shared<const StockTakeItem>(marked.written.last())});
                }
                ++at;
            }
            marked.marking.reserve(marked.records.size());
            marked.noted.reserve(marked.records.size());
            for (const auto& [at, record] : std::as_const(marked.records)) {
                marked.marking.append(record->variantId);
                Unconfirmed& noted = marked.noted[record->variantId];
                noted.item = record;
                ++noted.writing;
            }
            return marked;
        };
        Marked marked = co_await platform::runInBackground(std::move(mark));
        if (!self)
            co_return;
        // Onto the items held now: one another device changed meanwhile is marked as it
        // now stands.
        const StockTakeActiveState* now = self->held();
        if (!now || now->session.id != sessionId) {
            // Closed, or another session opened meanwhile: its items are marked in the
            // store all the same, and nothing here is shown.
            const StockTakeSession session = outcomeOf(before.session, base.replaced(marked.records));
            co_await sessionRecords->markApplied(sessionId, marked.written);
            co_await sessionRecords->recordOutcome(session);
            co_return;
        }
        const StockTakeItems& shown = now->items;
        const bool inPlace = shown.size() == base.size();
        for (auto& [at, record] : marked.records) {
            if (inPlace && shown.records()[at] != base.records()[at] && shown.records()[at]->variantId == record->variantId) {
                StockTakeItemRecord remarked = std::make_shared<const StockTakeItem>(markOf(*shown.records()[at]));
                // The table notes the last record of each variant.
                if (Unconfirmed& noted = marked.noted[record->variantId]; noted.item == record)
                    noted.item = remarked;
                record = std::move(remarked);
            }
        }
        StockTakeActiveState next = *now;
        next.items = inPlace ? shown.replaced(marked.records) : base.replaced(marked.records);
        self->noteUnconfirmed(std::move(marked.noted));
        if (!inPlace)
            self->aligned_ = false;
        const StockTakeSession session = outcomeOf(next.session, next.items);
        next.session.appliedItemCount = session.appliedItemCount;
        next.session.countedItemCount = session.countedItemCount;
        self->publish(std::move(next));

        StoreWrite write = [written = marked.written, session](Repository stock, QString id) -> QCoro::Task<> {
            co_await stock->markApplied(id, written);
            co_await stock->recordOutcome(session);
        };
        co_await self->inTurn(std::move(write), marked.marking);
        if (!self)
            co_return;
        const StockTakeActiveState* after = self->held();
        if (!after || after->session.id != sessionId)
            co_return;
        StockTakeActiveState done = *after;
        done.session.status = session.status;
        done.session.summary = session.summary;
        done.session.appliedItemCount = done.items.appliedCount();
        done.session.countedItemCount = done.items.countedCount();
        done.isApplying = false;
        done.applyError.reset();
        done.applyRefused = false;
        done.appliedSoFar = done.applyingCount = 0;
        self->publish(std::move(done));
        // The items as they stood before applying, and those written, are let go off the
        // window: nothing else holds most of them by now.
        self->releaser_->release(std::tuple{
            std::move(before), std::move(base), std::move(marked), std::move(planned), std::move(sending)});
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const QString text = StockTakeError::textOf(failure);
        const bool refused = correctionsRefused(failure);
        const StockTakeActiveState* latest = self ? self->held() : nullptr;
        if (latest && latest->session.id != before.session.id) {
            // Another session is held now: the failure is not its own.
            platform::CrashLog::breadcrumb(QStringLiteral("Applying the corrections of stock take %1 failed: %2")
                                               .arg(before.session.id, text));
        } else if (self) {
            StockTakeActiveState failed = latest ? *latest : before;
            failed.isApplying = false;
            failed.applyError = text;
            failed.applyRefused = refused;
            failed.appliedSoFar = failed.applyingCount = 0;
            self->publish(std::move(failed));
        }
    }
}

QCoro::Task<> StockTakeActiveNotifier::closeSession()
{
    const StockTakeActiveState* current = held();
    if (!current)
        co_return;
    QPointer<StockTakeActiveNotifier> self(this);
    StockTakeSession session = current->session;
    if (const std::optional<StockTakeSummary> summary = computeStockTakeSummary(current->items))
        session.summary = summary;
    session.status = StockTakeStatus::completed;
    session.completedAt = now();
    session.countedItemCount = current->items.countedCount();
    StoreWrite write = [session](Repository stock, QString) { return stock->recordOutcome(session); };
    co_await inTurn(std::move(write));
    if (!self)
        co_return;
    const StockTakeActiveState* after = self->held();
    if (!after || after->session.id != session.id)
        co_return;
    self->clearDraft();
    self->subscription_.remove();
    ++self->generation_;
    self->setState(state::AsyncValue<Data>::data(std::nullopt));
}

} // namespace ravelin
