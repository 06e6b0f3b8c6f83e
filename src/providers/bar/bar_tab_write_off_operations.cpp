// Writing a tab off: its drinks come off the bar's stock, no sale is recorded, and the
// reason is stored as a write-off record.
#include "platform/box.h"
#include "platform/error.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_repositories.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/box_reads.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "services/bar/unfulfilled_order_exception.h"
#include "state/provider_container.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace ravelin {

QCoro::Task<> BarTabsNotifier::writeOffTab(QString localId, BarTabWriteOff writeOff)
{
    // A copy, so the steps below don't depend on the list staying as it is during the waits.
    DraftOrder tab = findTab(localId);
    const bool inStore = !tab.isLocal();
    std::shared_ptr<ShopifyDraftOrdersApi> draftOrders;
    const QPointer<BarTabsNotifier> self(this);
    if (inStore) {
        draftOrders = draftOrdersApi();
        // A tab without lines is deleted rather than closed as an order, so it needs no bar
        // location.
        if (!tab.lineItems.isEmpty()) {
            const std::optional<QString> bar = container_->notifier(barLocationIdProvider).ensureLoaded();
            if (!bar || bar->isEmpty())
                throw Error(kNoBarLocationMessage);
        }
        // The record holds what the store closes, not a line still on its way.
        tab = co_await settleTab(localId);
        // The notifier may be destroyed during a wait; its members must not be touched after one
        // until this has been checked.
        if (!self)
            co_return;
        // For a tab in the store the caller's lines and total are overwritten; for one on this
        // device only they are stored as given.
        writeOff.lineItems = WriteOffLineItem::linesOf(tab);
        writeOff.totalPrice = tab.totalPrice;
    }
    // Fetched while the notifier is known to exist, because create() below also runs when it is
    // gone by then.
    const auto repository = container_->read(barTabWriteOffRepositoryProvider);
    // A write-off with id "a1" is kept under "write_off.a1"; BarTabWriteOffsNotifier::load() finds
    // it by that prefix.
    const QString pendingKey = kPendingWriteOffPrefix + writeOff.id;
    const std::optional<platform::Box> box = openBox(*container_, kBox);
    if (box) {
        platform::BoxBatch keep;
        keep.put(pendingKey,
            QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(writeOff.toMap())).toJson(QJsonDocument::Compact)));
        // Waited for, unlike the removal in dropPending: closing starts after this write, and a
        // throw here ends the call before the tab is touched.
        co_await writer_.applied(*box, std::move(keep));
        if (!self)
            co_return;
    }
    const auto dropPending = [&] {
        if (self && box) {
            platform::BoxBatch drop;
            drop.remove(pendingKey);
            self->writer_.apply(*box, std::move(drop));
        }
    };
    // A close that worked keeps its record whatever the fulfilment did: the order exists
    // at £0.00 and the tab is gone from the store's open tabs.
    std::optional<QString> notFulfilled;
    try {
        if (inStore && !tab.lineItems.isEmpty()) {
            // endTab() takes the tab off the list itself; the deletion below doesn't go through
            // it, so there the list and the change signal are handled by hand.
            co_await endTab(localId, true);
        } else if (inStore) {
            co_await draftOrders->deleteBarTab(tab.id);
            if (self) {
                self->removeTab(localId);
                self->signalChange();
            }
        } else {
            // No signal here: a tab that was never in the store is unknown to the other devices.
            removeTab(localId);
        }
    } catch (const UnfulfilledOrderException& e) {
        // The message is held back instead of thrown, so that the record is still created below.
        notFulfilled = QStringLiteral("The tab is closed at \u00A30.00 as order %1 and the write-off is recorded, but its "
                                      "stock was not taken off the bar: %2 Fulfil the order in the online store's admin.")
                           .arg(e.orderName(), e.reason());
        if (self) {
            self->removeTab(localId);
            self->signalChange();
        }
    } catch (...) {
        // The tab was not closed, so the kept copy has to go: otherwise the next load of the
        // write-off list would store a write-off for it.
        dropPending();
        throw;
    }
    // Payments are kept by draft-order id, which a tab on this device only doesn't have.
    if (self && inStore)
        self->givePaymentUp(tab.id, QStringLiteral("The tab was written off."));
    try {
        co_await repository->create(writeOff);
    } catch (...) {
        // Leaving here skips dropPending, and that is what keeps the record in the box for the
        // next load.
        throw Error(QStringLiteral("The tab is closed and its stock deducted, but the write-off record could not be "
                                   "saved yet (%1). It is kept on this device and saved when the write-off log next loads.")
                .arg(errorMessage(std::current_exception())));
    }
    dropPending();
    // Thrown last, once the record is stored: the caller gets an error although the write-off
    // stands.
    if (notFulfilled)
        throw Error(*notFulfilled);
}

} // namespace ravelin
