/*
 * Feeds the daily settlements of the current store into live providers and writes sales, closes
 * and reconciliations back to the repository. Two stream providers share one listening function
 * and differ only in the first day they ask for; the notifier mirrors the shorter stream, and the
 * pending list filters it. The notifier's writes leave its own state alone, so a change shows up
 * once the stream delivers a new list. Its build must run before the other methods, because it
 * sets the container they read from.
 */
#include "providers/pos/pos_settlement_providers.h"

#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/accounts/staff_providers.h"
#include "providers/pos/pos_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/pos/firestore_pos_settlement_repository.h"
#include "state/provider_container.h"
#include "utils/calendar_days.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

namespace {
// Card payouts reach the bank this many working days after the day is closed.
constexpr int kPayoutWorkingDays = 2;
} // namespace

namespace {

// The settlements from the day `firstDay` gives for the clock's now, live into the
// sink; nothing while the store id is empty.
void followSettlementsFrom(
    state::Ref& ref, const state::Emitter<QList<PosSettlement>>& sink, QDate (*firstDay)(const QDateTime& now))
{
    // Both watches come before the empty check, so the provider depends on the store id even when
    // it returns early and starts listening once an id appears.
    const QString storeId = ref.watch(storeIdProvider);
    const auto repository = ref.watch(posSettlementRepositoryProvider);
    if (storeId.isEmpty())
        return;
    // The clock is read, not watched: the first day is fixed when the listener starts and does not
    // move on at midnight.
    auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchSince(
        firstDay(ref.read(clockProvider)()), [sink](QList<PosSettlement> settlements) { sink.data(std::move(settlements)); },
        [sink](const QString& message) { sink.error(message); }));
    // The callback shares ownership of the registration, which keeps it alive until the provider
    // is disposed and the listener removed.
    ref.onDispose([registration] { registration->remove(); });
}

} // namespace

const state::StreamProvider<QList<PosSettlement>> posSettlementsProvider(
    QStringLiteral("posSettlementsProvider"), [](state::Ref& ref, state::Emitter<QList<PosSettlement>> sink) {
        followSettlementsFrom(ref, sink, &FirestorePosSettlementRepository::recentFirstDay);
    });

// Converted to local time first, so the day is the shop's. From 29 February 2024 QDate gives 28
// February 2023.
QDate takingsYearStart(const QDateTime& now) { return now.toLocalTime().date().addYears(-1); }

const state::StreamProvider<QList<PosSettlement>> yearOfSettlementsProvider(
    QStringLiteral("yearOfSettlementsProvider"),
    [](state::Ref& ref, state::Emitter<QList<PosSettlement>> sink) { followSettlementsFrom(ref, sink, &takingsYearStart); });

const state::NotifierProvider<PosSettlementsNotifier> posSettlementsNotifierProvider(
    QStringLiteral("posSettlementsNotifierProvider"));

const state::Provider<QList<PosSettlement>> pendingStripePayoutsProvider(
    QStringLiteral("pendingStripePayoutsProvider"), [](state::Ref& ref) {
        QList<PosSettlement> pending;
        const state::AsyncValue<QList<PosSettlement>> recent = ref.watch(posSettlementsProvider);
        if (!recent.hasValue())
            return pending;
        for (const PosSettlement& settlement : *recent.value()) {
            // The bank transaction id is tested apart from the status, so a linked settlement is
            // left out even if its status still reads closed.
            if (settlement.status == PosSettlementStatus::closed && !settlement.bankTransactionId)
                pending.append(settlement);
        }
        return pending;
    });

// Listens before it reads, so no list can fall between the two. The container is kept because the
// later calls are given no Ref.
QList<PosSettlement> PosSettlementsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    QPointer<PosSettlementsNotifier> self(this);
    ref.listen(posSettlementsProvider,
        [self](const auto&, const auto& next) {
            // The callback may outlive the notifier, hence the QPointer. Loading and error states
            // are dropped here, which leaves the last good list in place.
            if (self && next.isData())
                self->setState(*next.value());
        });
    return ref.read(posSettlementsProvider).valueOr({});
}

// One clock reading gives the day, the id and the timestamp, so they agree even for a sale at
// midnight.
QCoro::Task<> PosSettlementsNotifier::recordTransaction(SettlementLine line)
{
    const auto repository = container_->read(posSettlementRepositoryProvider);
    const QDateTime now = container_->read(clockProvider)();
    const std::optional<AppUser> staff = container_->read(currentAppUserProvider);
    const QString day = CalendarDays::dayText(now);
    PosTransaction transaction;
    // The day followed by the milliseconds since 1970, as in 2024-05-03_1714730400000 for 10:00
    // UTC.
    transaction.id = day + u'_' + QString::number(now.toMSecsSinceEpoch());
    transaction.shopifyOrderName = line.orderName;
    transaction.method = line.method;
    transaction.salePence = line.salePence;
    transaction.tipPence = line.tipPence;
    transaction.timestamp = now;
    if (staff) {
        transaction.staffName = staff->name;
        transaction.staffId = staff->id;
    }
    co_await repository->addTransaction(day, transaction, line.giftCardPence);
}

// Reads one settlement per day, oldest first, and stops at the first match. An exception from a
// read reaches the caller instead of counting as "not found".
QCoro::Task<bool> PosSettlementsNotifier::hasTransactionFor(QString shopifyOrderName, QDateTime since)
{
    const auto repository = container_->read(posSettlementRepositoryProvider);
    // The start is clamped to the last 31 days: on 31 May a `since` of 1 March becomes 30 April,
    // and one after today becomes today, so at least one day is looked at.
    const QDate today = container_->read(clockProvider)().date();
    // A month back at most: a sale is resumed at the next start, not weeks later.
    for (QDate date = std::clamp(since.date(), today.addDays(-31), today); date <= today; date = date.addDays(1)) {
        const std::optional<PosSettlement> settlement = co_await repository->get(CalendarDays::dayText(date.startOfDay()));
        if (!settlement)
            continue;
        for (const PosTransaction& transaction : settlement->transactions) {
            if (transaction.shopifyOrderName == shopifyOrderName)
                co_return true;
        }
    }
    co_return false;
}

// Reads the day, works out the fees, writes the close, then reads again so that the caller gets
// the stored record and not one put together here.
QCoro::Task<PosSettlement> PosSettlementsNotifier::closeDay(QString day)
{
    const auto repository = container_->read(posSettlementRepositoryProvider);
    const QDateTime now = container_->read(clockProvider)();
    // The fees as stored: a close just after start must not take the defaults.
    const double feePercent = container_->notifier(stripeFeePercentProvider).ensureLoaded();
    const qint64 perTransaction = container_->notifier(stripePerTransactionPenceFeeProvider).ensureLoaded();
    const std::optional<PosSettlement> settlement = co_await repository->get(day);
    if (!settlement)
        throw Error(QStringLiteral("No transactions recorded for ") + day);
    const qint64 fees = settlement->estimatedCardFeesPence(feePercent, perTransaction);
    // Only card sales count towards the payout: 10000 pence of sales with 170 of fees leaves 9830.
    const qint64 net = settlement->cardSalesPence - fees;
    // Counted from the moment of closing and not from `day`, so an older day closed late gets a
    // later payout date.
    const QDateTime expected = CalendarDays::addBusinessDays(now, kPayoutWorkingDays);
    co_await repository->closeDay(day, expected, net, fees);
    const std::optional<PosSettlement> closed = co_await repository->get(day);
    if (!closed)
        throw Error(QStringLiteral("The settlement of %1 was gone after it was closed.").arg(day));
    co_return *closed;
}

QCoro::Task<> PosSettlementsNotifier::reconcile(QString day, QString bankTransactionId)
{
    const auto repository = container_->read(posSettlementRepositoryProvider);
    co_await repository->linkBankTransaction(day, bankTransactionId);
}

} // namespace ravelin
