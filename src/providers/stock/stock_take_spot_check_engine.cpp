// The engine's spot checks: a day's spot check of a location, and the items of one
// that was made without any.
#include "providers/stock/stock_take_active_provider.h"

#include "platform/background.h"
#include "platform/ids.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "services/stock/stock_take_errors.h"
#include "services/stock/stock_take_expected.h"
#include "services/stock/stock_take_item_rules.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

namespace {

// A spot check whose session had no items gets this many.
constexpr qint64 kRegeneratedItemCount = 10;

} // namespace

// The id is derived from its text alone, so each device gets the same one for a location and day:
// location "L1" on 5 March 2024 hashes "stock-take/spot-check/L1/2024-03-05". Changing the prefix
// or the date format would give a day's existing spot check a different id, and a second one could
// then be made.
QString StockTakeActiveNotifier::spotCheckSessionId(const QString& locationId, const QDate& day)
{
    return platform::uuidV5(QStringLiteral("stock-take/spot-check/") + locationId + u'/' + day.toString(Qt::ISODate));
}

// Draws items from the cached catalogue, passes them through withExpectedFromStore, writes session
// and items together, then opens the session. The returned id is the same whether this device or
// another made it.
QCoro::Task<QString> StockTakeActiveNotifier::createSpotCheckSession(
    qint64 itemCount, QString locationId, QString locationName)
{
    // The notifier may be destroyed while the coroutine is suspended, so the repository, the time
    // and the providers' values are taken before the first co_await.
    QPointer<StockTakeActiveNotifier> self(this);
    const Repository stock = repository();
    // One time serves the items, the session and the day in its id, so a draw begun at 23:59 and
    // written after midnight still belongs to the day it began.
    const QDateTime madeAt = now();
    const std::shared_ptr<ShopifyInventoryApi> inventory = container_->read(shopifyInventoryApiProvider);
    const std::shared_ptr<CatalogueCache> cache = container_->read(catalogueCacheProvider);
    const CachedCatalogue cached = co_await cache->read();
    // The lambda holds its own copies, so the pool thread reads nothing of the notifier.
    auto draw = [catalogue = cached.all, locationId, itemCount, madeAt] {
        return spotCheckItems(catalogue, locationId, itemCount, madeAt);
    };
    QList<StockTakeItem> drawn = co_await platform::runInBackground(std::move(draw));
    const QList<StockTakeItem> items = co_await withExpectedFromStore(inventory, std::move(drawn), locationId);
    // The total is the number of items drawn, not the number asked for: if 10 are asked for and 6
    // come back, it is 6.
    const StockTakeSession session = StockTakeSession::create(StockTakeFilter(), locationId, std::move(locationName),
        items.size(), StockTakeType::spotCheck, madeAt, StockTakeSession::kDefaultWarnThresholdPct, false,
        spotCheckSessionId(locationId, madeAt.date()));
    // The day's id is the location's and the date's, written create-only with its items
    // in one batch: of two devices making it at once, one makes it and the other opens
    // theirs.
    bool madeElsewhere = false;
    try {
        co_await stock->createSession(session, items);
    } catch (const platform::WritePreconditionError& e) {
        // Only an existing document means that the day's check is already there; other failed
        // preconditions go on to the caller.
        if (e.reason() != platform::WritePreconditionError::Reason::AlreadyExists)
            throw;
        madeElsewhere = true;
    }
    // The session is in the store by now, so its id is returned even though nothing is left to
    // open it here.
    if (!self)
        co_return QString(session.id);
    const int request = ++self->request_;
    if (madeElsewhere) {
        // The items drawn here were not written, so they are dropped and the existing session is
        // opened by its id.
        co_await self->openStored(session.id, request);
    } else {
        self->saveDraft(session);
        self->open(stock, session, StockTakeItems(items));
    }
    co_return QString(session.id);
}

// Gives the held spot check a fresh draw in place of its items. The new items are written first
// and published only after that, if the same session is still held.
QCoro::Task<> StockTakeActiveNotifier::regenerateSpotCheckItems()
{
    const StockTakeActiveState* current = held();
    if (!current || current->session.type != StockTakeType::spotCheck)
        co_return;
    QPointer<StockTakeActiveNotifier> self(this);
    // A copy, because the held state that current points to may be replaced during the awaits
    // below.
    const StockTakeSession session = current->session;
    const std::shared_ptr<ShopifyInventoryApi> inventory = container_->read(shopifyInventoryApiProvider);
    const std::shared_ptr<CatalogueCache> cache = container_->read(catalogueCacheProvider);
    const CachedCatalogue cached = co_await cache->read();
    // Stops before anything is noted or written.
    if (cached.all.isEmpty())
        throw StockTakeError(StockTakeError::kProductsNotCached);
    // A total of 25 draws 25 again, while 0 or a negative total falls back to 10.
    const qint64 count = session.totalItemCount < 1 ? kRegeneratedItemCount : session.totalItemCount;
    auto draw = [catalogue = cached.all, locationId = session.locationId, count, madeAt = now()] {
        return spotCheckItems(catalogue, locationId, count, madeAt);
    };
    QList<StockTakeItem> fresh = co_await platform::runInBackground(std::move(draw));
    const QList<StockTakeItem> items = co_await withExpectedFromStore(inventory, std::move(fresh), session.locationId);
    if (!self)
        co_return;
    QStringList drawn;
    for (const StockTakeItem& item : items) {
        // Noted ahead of the write, and the same variant ids are handed to inTurn with it, as
        // applyCorrections does for the items it marks.
        self->noteUnconfirmed(item);
        drawn.append(item.variantId);
    }
    StoreWrite write = [items](Repository stock, QString sessionId) -> QCoro::Task<> {
        // Items go first: if writing them throws, the session's total is not changed to count
        // items that were never stored.
        co_await stock->createItems(sessionId, items);
        co_await stock->setTotalItemCount(sessionId, items.size());
    };
    co_await self->inTurn(std::move(write), std::move(drawn));
    if (!self)
        co_return;
    const StockTakeActiveState* after = self->held();
    // Another session may have been opened while the write waited its turn; it must not receive
    // these items.
    if (!after || after->session.id != session.id)
        co_return;
    // Built on the state held now, so that changes made to other fields during the write are kept;
    // the items are replaced as a whole.
    StockTakeActiveState next = *after;
    next.session.totalItemCount = items.size();
    next.items = StockTakeItems(items);
    next.session.countedItemCount = next.items.countedCount();
    self->aligned_ = false; // the drawn items, until the live list has them in their places
    self->publish(std::move(next));
}

} // namespace ravelin
