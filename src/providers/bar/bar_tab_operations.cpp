// The operations that open a bar tab, change its lines, rename it and delete it.
//
// A tab is shared by every device of the shop, so a change of its lines is not sent as
// the list this device holds, which may be stale: it is applied again to the lines the
// store holds when it is sent, and every change writes the change signal so that the
// other devices show it. One device's changes of one tab reach the store one at a time.
#include "models/accounts/app_user.h"
#include "platform/ids.h"
#include "providers/accounts/staff_providers.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/device_providers.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "state/provider_container.h"
#include "utils/pence.h"
#include "utils/turn_queue.h"

#include <QPointer>

namespace ravelin {

namespace {

using Lines = BarTabsNotifier::Lines;

// Where a custom line is among lines the store may have given new ids since it was
// read: by its id, else the first custom line like it (same title, price and
// quantity, then same title and price); -1 when none is.
qsizetype indexOfCustom(const Lines& lines, const QString& lineId, const std::optional<DraftOrderLineItem>& reference)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].id == lineId)
            return i;
    }
    if (!reference)
        return -1;
    // A line with a variant is never alike, whatever its title, and prices are compared in pence,
    // not as doubles.
    const auto alike = [&](const DraftOrderLineItem& line) {
        return !line.variantId && line.title == reference->title && pence::fromPounds(line.price) == pence::fromPounds(reference->price);
    };
    // The exact quantity is tried over all lines first: with 5.00 "Corkage" lines of 2 and 1 and a
    // reference of 1, this finds the second, where title and price alone would give the first.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (alike(lines[i]) && lines[i].quantity == reference->quantity)
            return i;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (alike(lines[i]))
            return i;
    }
    return -1;
}

std::optional<DraftOrderLineItem> lineWithId(const Lines& lines, const QString& lineId)
{
    for (const DraftOrderLineItem& line : lines) {
        if (line.id == lineId)
            return line;
    }
    return std::nullopt;
}

// Ends a turn however the coroutine that took it leaves.
struct TurnEnd {
    // Shares ownership, so release() has a queue to act on even when the notifier and its
    // lineQueues_ are gone.
    std::shared_ptr<TurnQueue> queue;
    ~TurnEnd() { queue->release(); }
};

} // namespace

// Opens the tab on this device alone, with one new id as both id and localId. The store gets an
// order only when the first line is added, through createInStore, so there is no change to signal
// yet.
QCoro::Task<DraftOrder> BarTabsNotifier::openTab(std::optional<QString> tabName)
{
    const QString id = platform::uuidV4();
    DraftOrder tab;
    tab.id = id;
    tab.localId = id;
    tab.tabName = std::move(tabName);
    QList<DraftOrder> tabs = currentTabs();
    tabs.append(tab);
    setTabs(std::move(tabs));
    co_return tab;
}

QCoro::Task<DraftOrder> BarTabsNotifier::openTabWithLines(std::optional<QString> tabName, Lines lines)
{
    if (lines.isEmpty())
        co_return co_await openTab(std::move(tabName));
    const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = draftOrdersApi();
    const std::optional<AppUser> user = container_->read(currentAppUserProvider);
    NewBarTabOptions options;
    if (user) {
        options.staffName = user->name;
        options.staffId = user->id;
    }
    const QPointer<BarTabsNotifier> self(this);
    const DraftOrder created =
        co_await draftOrders->createBarTab(tabName.value_or(QStringLiteral("Tab")), std::move(lines), std::move(options));
    const DraftOrder tab = created.withLocalId(platform::uuidV4());
    // The order exists in the store by now, so the caller gets the tab even with no list left to
    // add it to.
    if (!self)
        co_return tab;
    self->recentlyCreated_.insert(created.id, self->container_->read(clockProvider)());
    QList<DraftOrder> tabs = self->currentTabs();
    tabs.append(tab);
    self->setTabs(std::move(tabs));
    self->signalChange();
    co_return tab;
}

// Marks the tab as being ended for as long as this object lives. It shares ownership of the set,
// so the destructor can take the mark off even after the notifier is gone.
TabEndingClaim::TabEndingClaim(std::shared_ptr<QSet<QString>> held, QString localId)
    : held_(std::move(held)), localId_(std::move(localId))
{
    held_->insert(localId_);
}

TabEndingClaim::~TabEndingClaim() { held_->remove(localId_); }

// Null means that another claim on the tab is still held. The claim ends when the last copy of the
// returned pointer goes, so the caller keeps it for the whole ending.
std::shared_ptr<const TabEndingClaim> BarTabsNotifier::claimEnding(const QString& localId)
{
    if (ending_->contains(localId))
        return nullptr;
    return std::make_shared<const TabEndingClaim>(ending_, localId);
}

// Waits for the line changes queued before it, then reads the tab from the store. A local tab has
// no order there and is returned as held.
QCoro::Task<DraftOrder> BarTabsNotifier::settleTab(QString localId)
{
    const DraftOrder held = findTab(localId);
    if (held.isLocal())
        co_return held;
    const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = draftOrdersApi();
    std::shared_ptr<TurnQueue>& slot = lineQueues_[localId];
    if (!slot)
        slot = std::make_shared<TurnQueue>();
    // Copies the pointer before the wait: slot refers into lineQueues_, which may change
    // meanwhile, so the code below uses end.queue.
    const TurnEnd end{slot};
    const QPointer<BarTabsNotifier> self(this);
    auto turn = end.queue->take();
    co_await turn;
    if (!self)
        throw Error(QStringLiteral("The bar tabs were closed before the tab could be read."));
    const DraftOrder tab = self->findTab(localId);
    const std::optional<DraftOrder> current = co_await draftOrders->getBarTab(tab.id);
    if (!current || current->status != DraftOrder::kOpen)
        throw Error(QStringLiteral("This tab has already been closed on another device."));
    if (!self)
        throw Error(QStringLiteral("The bar tabs were closed before the tab could be read."));
    const DraftOrder settled = current->withLocalId(localId);
    // The list shows the store's lines with the changes still waiting on top, while the caller
    // gets the store's lines alone.
    self->replaceTab(localId, self->withShownChanges(settled));
    self->saveToCache(self->currentTabs());
    co_return settled;
}

QCoro::Task<> BarTabsNotifier::addItem(QString localId, QString variantId, qint64 quantity)
{
    draftOrdersApi();
    const QString currency = findTab(localId).currencyCode;
    // Adds to whatever the lines hold when it runs, not to the quantity shown: if this device
    // shows 2 and the store holds 3, adding 1 sends 4.
    LineChange change = [variantId, quantity, currency](const Lines& lines) {
        Lines next = lines;
        for (DraftOrderLineItem& line : next) {
            if (line.variantId == variantId) {
                line.quantity = pence::add(line.quantity, quantity);
                return next;
            }
        }
        next.append(DraftOrderLineItem{DraftOrderLineItem::kPendingId, QString(), quantity, variantId, 0, currency, std::nullopt});
        return next;
    };
    // Needed only if the tab is still local at its turn, when there are no store lines to apply
    // the change to.
    const DraftOrderLineItem first{DraftOrderLineItem::kPendingId, QString(), quantity, variantId, 0,
        DraftOrderLineItem::kDefaultCurrency, std::nullopt};
    co_await changeLines(std::move(localId), std::move(change), first);
}

QCoro::Task<> BarTabsNotifier::addCustomItem(QString localId, QString title, double unitPrice)
{
    draftOrdersApi();
    // The id is this device's own and the store may give another, which is why later edits pass a
    // reference line to indexOfCustom.
    const DraftOrderLineItem line{
        platform::uuidV4(), std::move(title), 1, std::nullopt, unitPrice, findTab(localId).currencyCode, std::nullopt};
    LineChange change = [line](const Lines& lines) {
        Lines next = lines;
        next.append(line);
        return next;
    };
    co_await changeLines(std::move(localId), std::move(change), line);
}

QCoro::Task<> BarTabsNotifier::updateItemQty(QString localId, QString variantId, qint64 quantity)
{
    if (quantity <= 0) {
        co_await removeItem(std::move(localId), std::move(variantId));
        co_return;
    }
    draftOrdersApi();
    findTab(localId);
    LineChange change = [variantId, quantity](const Lines& lines) {
        Lines next = lines;
        // Sets the quantity outright on each line of the variant: asking for 3 gives 3 even if the
        // store has moved from 2 to 5. With no such line left, nothing changes and sendLines
        // writes nothing.
        for (DraftOrderLineItem& line : next) {
            if (line.variantId == variantId)
                line.quantity = quantity;
        }
        return next;
    };
    co_await changeLines(std::move(localId), std::move(change), std::nullopt);
}

QCoro::Task<> BarTabsNotifier::updateCustomItemQty(QString localId, QString lineId, qint64 quantity)
{
    if (quantity < 1) {
        co_await removeCustomItem(std::move(localId), std::move(lineId));
        co_return;
    }
    draftOrdersApi();
    // Taken from the lines as shown now, before the wait, because the store's answer to an earlier
    // change may replace the id.
    const std::optional<DraftOrderLineItem> reference = lineWithId(findTab(localId).lineItems, lineId);
    LineChange change = [lineId, reference, quantity](const Lines& lines) {
        Lines next = lines;
        if (const qsizetype at = indexOfCustom(next, lineId, reference); at >= 0)
            next[at].quantity = quantity;
        return next;
    };
    co_await changeLines(std::move(localId), std::move(change), std::nullopt);
}

QCoro::Task<> BarTabsNotifier::removeItem(QString localId, QString variantId)
{
    draftOrdersApi();
    if (findTab(localId).isLocal()) {
        // It has no lines, so none remains.
        co_await deleteTab(std::move(localId));
        co_return;
    }
    // Takes off every line of the variant; when that leaves the tab with no lines, sendLines
    // deletes the order.
    LineChange change = [variantId](const Lines& lines) {
        Lines next = lines;
        next.removeIf([&](const DraftOrderLineItem& line) { return line.variantId == variantId; });
        return next;
    };
    co_await changeLines(std::move(localId), std::move(change), std::nullopt);
}

QCoro::Task<> BarTabsNotifier::removeCustomItem(QString localId, QString lineId)
{
    draftOrdersApi();
    const DraftOrder tab = findTab(localId);
    if (tab.isLocal()) {
        co_await deleteTab(std::move(localId));
        co_return;
    }
    const std::optional<DraftOrderLineItem> reference = lineWithId(tab.lineItems, lineId);
    LineChange change = [lineId, reference](const Lines& lines) {
        Lines next = lines;
        if (const qsizetype at = indexOfCustom(next, lineId, reference); at >= 0)
            next.removeAt(at);
        return next;
    };
    co_await changeLines(std::move(localId), std::move(change), std::nullopt);
}

QCoro::Task<> BarTabsNotifier::renameTab(QString localId, QString tabName)
{
    const DraftOrder before = findTab(localId);
    DraftOrder renamed = before;
    renamed.tabName = tabName;
    // Shown and cached before the store is asked. A local tab needs no more: createInStore sends
    // the name held then.
    replaceTab(localId, renamed);
    saveToCache(currentTabs());
    if (before.isLocal())
        co_return;
    const QPointer<BarTabsNotifier> self(this);
    try {
        // Inside the try, so that a failure to get the API also puts the old name back.
        const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = draftOrdersApi();
        co_await draftOrders->renameBarTab(before.id, tabName);
    } catch (...) {
        if (self) {
            self->replaceTab(localId, before);
            self->saveToCache(self->currentTabs());
        }
        throw;
    }
    if (self)
        self->signalChange();
}

QCoro::Task<> BarTabsNotifier::deleteTab(QString localId)
{
    const DraftOrder tab = findTab(localId);
    const QPointer<BarTabsNotifier> self(this);
    if (!tab.isLocal()) {
        const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = draftOrdersApi();
        // The store goes first: if this throws, the tab stays in the list.
        co_await draftOrders->deleteBarTab(tab.id);
        if (!self)
            co_return;
    }
    self->removeTab(localId);
    if (!tab.isLocal()) {
        self->signalChange();
        // Has an effect only on a payment the journal still holds open for this order and whose
        // sale is not yet completed.
        self->givePaymentUp(tab.id, QStringLiteral("The tab was deleted (or moved to the till cart) on this till."));
    }
}

// Shows a change of a store tab at once, then waits for its turn to send it. A local tab shows
// nothing new until createInStore answers.
QCoro::Task<> BarTabsNotifier::changeLines(QString localId, LineChange change, std::optional<DraftOrderLineItem> firstLine)
{
    const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = draftOrdersApi();
    const DraftOrder before = findTab(localId);
    const quint64 changeId = ++lastChangeId_;
    if (!before.isLocal()) {
        shownChanges_[localId].append({changeId, change});
        replaceTab(localId, withItems(before, localId, change(before.lineItems)));
    }
    std::shared_ptr<TurnQueue>& slot = lineQueues_[localId];
    if (!slot)
        slot = std::make_shared<TurnQueue>();
    const TurnEnd end{slot};
    const QPointer<BarTabsNotifier> self(this);
    auto turn = end.queue->take();
    co_await turn;
    if (!self)
        co_return;
    try {
        // Found again after the wait, as an earlier turn may have changed it. With two items added
        // quickly to a local tab, the first turn creates the order with its line, and the second
        // finds a store tab and goes through sendLines.
        const DraftOrder tab = self->findTab(localId);
        if (!tab.isLocal())
            co_await self->sendLines(draftOrders, localId, tab, change, changeId);
        else if (firstLine)
            co_await self->createInStore(draftOrders, localId, tab, *firstLine);
    } catch (...) {
        if (self) {
            // Only this change is taken back. With 3 held and +1 and +2 waiting, failure of the +1
            // leaves the 3 from before with the +2 applied, so 5 is shown.
            self->forgetShownChange(localId, changeId);
            self->replaceTab(localId, self->withShownChanges(before));
        }
        throw;
    }
}

// Finds the changes by tab.localId, so a tab from the store needs withLocalId first. They run in
// the order made, each on the outcome of the one before.
DraftOrder BarTabsNotifier::withShownChanges(const DraftOrder& tab) const
{
    Lines lines = tab.lineItems;
    for (const ShownChange& shown : shownChanges_.value(tab.localId))
        lines = shown.change(lines);
    return withItems(tab, tab.localId, std::move(lines));
}

// Finding nothing is normal, as a change made to a local tab was never recorded. A tab's entry
// goes with its last change.
void BarTabsNotifier::forgetShownChange(const QString& localId, quint64 changeId)
{
    const auto at = shownChanges_.find(localId);
    if (at == shownChanges_.end())
        return;
    at->removeIf([changeId](const ShownChange& shown) { return shown.id == changeId; });
    if (at->isEmpty())
        shownChanges_.erase(at);
}

QCoro::Task<> BarTabsNotifier::sendLines(std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString localId,
    DraftOrder tab, LineChange change, quint64 changeId)
{
    const QPointer<BarTabsNotifier> self(this);
    const std::optional<DraftOrder> current = co_await draftOrders->getBarTab(tab.id);
    if (!current || current->status != DraftOrder::kOpen)
        throw Error(QStringLiteral("This tab has already been closed on another device."));
    const DraftOrder& held = *current;
    const Lines next = change(held.lineItems);
    // The last line is gone, so the order is deleted instead of being updated to an empty list.
    if (next.isEmpty()) {
        co_await draftOrders->deleteBarTab(tab.id);
        if (self) {
            self->forgetShownChange(localId, changeId);
            self->removeTab(localId);
            self->signalChange();
        }
        co_return;
    }
    // An edit that alters nothing is neither sent nor signalled, but the list and cache still take
    // the lines just read.
    const bool unchanged = next == held.lineItems;
    DraftOrder answer = held;
    if (!unchanged)
        answer = co_await draftOrders->updateBarTabItems(tab.id, next);
    if (!self)
        co_return;
    // Must come before withShownChanges: with 2 in the store and 1 added, the answer already holds
    // 3, and a change still listed would make it show 4.
    self->forgetShownChange(localId, changeId);
    self->replaceTab(localId, self->withShownChanges(answer.withLocalId(localId)));
    self->saveToCache(self->currentTabs());
    if (!unchanged)
        self->signalChange();
}

QCoro::Task<> BarTabsNotifier::createInStore(
    std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString localId, DraftOrder tab, DraftOrderLineItem firstLine)
{
    const QPointer<BarTabsNotifier> self(this);
    const std::optional<AppUser> user = container_->read(currentAppUserProvider);
    NewBarTabOptions options;
    if (user) {
        options.staffName = user->name;
        options.staffId = user->id;
    }
    const QList<DraftOrderLineItem> lines{firstLine};
    const DraftOrder created =
        co_await draftOrders->createBarTab(tab.tabName.value_or(QStringLiteral("Tab")), lines, std::move(options));
    if (!self)
        co_return;
    self->recentlyCreated_.insert(created.id, self->container_->read(clockProvider)());
    // The id becomes the store's while localId stays, so changes waiting in this tab's queue still
    // find it.
    self->replaceTab(localId, created.withLocalId(localId));
    self->saveToCache(self->currentTabs());
    self->signalChange();
}

} // namespace ravelin
