#pragma once

#include "models/pos/stripe_payout.h"
#include "models/sales/daily_channel_sales.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ravelin {

// One finding about a day's card takings: what was found and the figures it names, its
// words made only when read (a year of days is reconciled to show a few).
struct ReconcileFlag {
    enum class Kind { unpaidZeroedUnits, chargedMore, recordedMore };
    Kind kind = Kind::chargedMore;
    // The units on £0.00 orders, for unpaidZeroedUnits.
    qint64 units = 0;
    qint64 chargedPence = 0;
    qint64 recordedPence = 0;

    QString message() const;
    bool operator==(const ReconcileFlag&) const = default;
};

// How a day's card takings compare with the card sales recorded on this program's own
// channels. Amounts in whole pence.
struct ReconcileDay {
    // Local midnight.
    QDateTime date;
    // Bar tabs and till sales recorded that day, the till's cash taken off when the day
    // has a settlement.
    qint64 appCardSalesPence = 0;
    qint64 stripeChargedPence = 0;
    // The cash of the day's till settlement, taken off the recorded sales; none without a
    // settlement.
    std::optional<qint64> tillCashPence;
    // The settlements are not to hand (still loading, or not readable), so the till's
    // cash is not known: no shortfall is flagged, as the cash taken may account for it.
    bool tillCashUnknown = false;
    qint64 zeroedUnits = 0;
    qint64 customSaleRevenuePence = 0;
    QList<ReconcileFlag> flags;

    bool operator==(const ReconcileDay&) const = default;
};

// The gap, in pence, a difference must pass before it is flagged.
inline constexpr qint64 kReconcileTolerancePence = 200;

// The checks of one day, compared in whole pence: units that left on £0.00 orders with
// no money taken, the reader charging more than was recorded, and recorded card sales
// the reader did not charge (not checked while the till's cash is unknown). The
// recorded sales are bar tabs and till sales less the till's cash of the day (when it
// has a settlement), never below 0.
ReconcileDay reconcileDay(const QDateTime& date, const DailyChannelSales& sales, double stripeCharged,
    std::optional<qint64> tillCashPence = std::nullopt, bool tillCashUnknown = false);

// Every day from `since` with a channel record or card takings, newest first, each
// reconciled (all zeros when it has no record, 0 charged when it has no takings), with
// the till cash of the settlement of its day ("yyyy-MM-dd") when there is one; none
// given: the settlements are not to hand and every day's cash is unknown. The card
// takings cover a year, the channel history longer: a day before they begin has no
// takings to compare, so `since` is where they begin.
QList<ReconcileDay> reconcileDays(const QMap<QDateTime, DailyChannelSales>& channels,
    const StripeDailyTakings& takings, const std::optional<QMap<QString, qint64>>& tillCashByDay, const QDate& since);

// One month of card takings.
struct TakingsMonth {
    QString key;
    qint64 totalPence = 0;
    // Its days, newest first.
    QList<QPair<QDate, qint64>> days;
};
// The takings under their months, newest month first.
QList<TakingsMonth> takingsByMonth(const StripeDailyTakings& takings);

// The payouts on their way to the bank (pending or in transit), soonest arrival first,
// and the paid ones, latest arrival first; any other status is in neither.
struct PayoutLists {
    QList<StripePayout> onTheWay;
    QList<StripePayout> paid;
};
PayoutLists payoutLists(const QList<StripePayout>& payouts);

} // namespace ravelin
