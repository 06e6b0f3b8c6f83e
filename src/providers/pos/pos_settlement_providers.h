#pragma once

#include "models/pos/pos_payment.h"
#include "models/pos/pos_settlement.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The settlements of the last 90 days, newest first, live; nothing while the store id
// is empty. A settlement that cannot be read makes the list fail with its message.
extern const state::StreamProvider<QList<PosSettlement>> posSettlementsProvider;

// The first day of the card reader's takings, which reach the same date one year back:
// the day reconciliation compares from there.
QDate takingsYearStart(const QDateTime& now);

// The settlements of the takings' year (from takingsYearStart of the clock when first
// read), newest first, live; nothing while the store id is empty. A settlement that
// cannot be read makes the list fail with its message.
extern const state::StreamProvider<QList<PosSettlement>> yearOfSettlementsProvider;

// The recent settlements as the last list the live query gave (empty before the
// first); its loading and failures are not passed on. It records sales and closes and
// reconciles days; the live query brings each change back.
class PosSettlementsNotifier : public state::Notifier<QList<PosSettlement>> {
    Q_OBJECT
public:
    QList<PosSettlement> build(state::Ref& ref) override;

    // Records one sale in today's settlement with the selected staff user (none when
    // nobody is selected). A failed write reaches the caller; nothing is retried.
    QCoro::Task<> recordTransaction(SettlementLine line);
    // Whether a settlement of a day from `since` to today holds a transaction of the
    // order: how a sale whose recording's outcome is unknown learns whether it was kept.
    QCoro::Task<bool> hasTransactionFor(QString shopifyOrderName, QDateTime since);
    // Closes the day's settlement ("yyyy-MM-dd", the day the caller shows) with the card
    // fees estimated at the fee settings, the net card payout and the payout expected two
    // working days from now; gives the day as stored after the close. Fails with "No
    // transactions recorded for <day>" when the day has no settlement.
    QCoro::Task<PosSettlement> closeDay(QString day);
    // Marks the day reconciled with the bank ledger line, in whatever status it is.
    QCoro::Task<> reconcile(QString day, QString bankTransactionId);

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<PosSettlementsNotifier> posSettlementsNotifierProvider;

// The closed settlements whose payout has no bank transaction yet, in the live list's
// order; while the list loads or has failed the last such list stays.
extern const state::Provider<QList<PosSettlement>> pendingStripePayoutsProvider;

} // namespace ravelin
