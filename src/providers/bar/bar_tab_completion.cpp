// The operations that end a tab as a paid online-store order: a bar tab paid here, and
// a bar tab paid on the store's own terminal (closed at no value). The steps are
// SaleCompletion's, which resumes a sale that failed part-way; a tab leaves the list
// only once the store has completed its order. Beside them, the copy of a tab's payment
// the sale road keeps in the bar's box in case its journal entry is lost.
#include "models/bar/sale_completion_progress.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/box_reads.h"
#include "providers/operation_journal.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/bar/sale_completion_provider.h"
#include "services/bar/sale_completion.h"
#include "state/provider_container.h"
#include "utils/turn_queue.h"

#include <QPointer>

namespace ravelin {

namespace {

// Ends a turn however the coroutine that took it leaves.
struct TurnRelease {
    std::shared_ptr<TurnQueue> queue;
    ~TurnRelease() { queue->release(); }
};

} // namespace

QCoro::Task<QString> BarTabsNotifier::completeWithPayment(QString localId, std::optional<ChargedTab> charged)
{
    co_return co_await endTab(std::move(localId), false, std::move(charged));
}

QCoro::Task<QString> BarTabsNotifier::finaliseTab(QString localId)
{
    const QString draftOrderId = findTab(localId).id;
    const QPointer<BarTabsNotifier> self(this);
    const QString name = co_await endTab(std::move(localId), true);
    if (self)
        self->givePaymentUp(draftOrderId, QStringLiteral("The tab was closed as paid on the store's own terminal (") + name
                + QStringLiteral(")."));
    co_return name;
}

void BarTabsNotifier::givePaymentUp(const QString& draftOrderId, const QString& how)
{
    const std::shared_ptr<OperationJournal> journal = container_->read(operationJournalProvider);
    const std::optional<OperationEntry> payment = journal->find(kTabSaleJournalKind, draftOrderId);
    if (!payment || !payment->isOpen() || payment->outcome(kSaleCompletionStep) == OperationStep::Outcome::done)
        return;
    dropPayment(draftOrderId);
    const std::optional<AppUser> staff = container_->read(currentAppUserProvider);
    platform::startDetached(journal->giveUp(kTabSaleJournalKind, draftOrderId, staff ? staff->name : QString(), how),
        QStringLiteral("bar tabs"));
}

void BarTabsNotifier::dropCompletedTab(const QString& localId)
{
    removeTab(localId);
    signalChange();
}

QCoro::Task<> BarTabsNotifier::keepPayment(QString draftOrderId, QByteArray entry)
{
    const std::optional<platform::Box> box = openBox(*container_, kBox);
    if (!box)
        throw Error(QStringLiteral("The bar tabs' box is not open: the tab's payment cannot be kept."));
    platform::BoxBatch keep;
    keep.put(kKeptPaymentPrefix + draftOrderId, QString::fromUtf8(entry));
    co_await writer_.applied(*box, std::move(keep));
}

void BarTabsNotifier::dropPayment(const QString& draftOrderId)
{
    const std::optional<platform::Box> box = openBox(*container_, kBox);
    if (!box || !box->contains(kKeptPaymentPrefix + draftOrderId))
        return;
    platform::BoxBatch drop;
    drop.remove(kKeptPaymentPrefix + draftOrderId);
    writer_.apply(*box, std::move(drop));
}

QHash<QString, QByteArray> BarTabsNotifier::keptPayments(state::ProviderContainer& container)
{
    QHash<QString, QByteArray> kept;
    const std::optional<platform::Box> box = openBox(container, kBox);
    if (!box)
        return kept;
    for (const QString& key : box->keys()) {
        if (key.startsWith(kKeptPaymentPrefix))
            kept.insert(key.mid(kKeptPaymentPrefix.size()), box->get(key).toString().toUtf8());
    }
    return kept;
}

QCoro::Task<QString> BarTabsNotifier::endTab(QString localId, bool closeAtNoValue, std::optional<ChargedTab> charged)
{
    const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = draftOrdersApi();
    tabInStore(localId);
    const std::shared_ptr<SaleCompletion> completion = container_->read(saleCompletionProvider);
    // The tab's line changes still on their way reach the store first.
    std::shared_ptr<TurnQueue>& slot = lineQueues_[localId];
    if (!slot)
        slot = std::make_shared<TurnQueue>();
    const TurnRelease release{slot};
    const QPointer<BarTabsNotifier> self(this);
    auto turn = release.queue->take();
    co_await turn;
    if (!self)
        throw Error(QStringLiteral("The bar tabs were closed before the tab could be completed."));
    const DraftOrder tab = self->tabInStore(localId);
    const std::optional<QString> barLocationId = self->container_->notifier(barLocationIdProvider).ensureLoaded();
    QString name;
    if (closeAtNoValue)
        name = co_await completion->finaliseTab(draftOrders, tab, barLocationId);
    else
        name = co_await completion->completeTab(draftOrders, tab, barLocationId.value_or(QString()), std::move(charged));
    if (self) {
        self->removeTab(localId);
        self->signalChange();
    }
    co_return name;
}

} // namespace ravelin
