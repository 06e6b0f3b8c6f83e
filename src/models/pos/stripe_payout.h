#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QtGlobal>

namespace ravelin {

enum class StripePayoutStatus { pending, inTransit, paid, failed, canceled, unknown };

// "paid", "pending", "in_transit", "canceled" and "failed" as named; any other text or
// none is `unknown`.
StripePayoutStatus stripePayoutStatusFromWire(const QString& wire);

// One payout of the card terminal's takings to the bank, as the payments backend lists
// it. The amount is the payout's net, rounded to whole pence when read.
struct StripePayout {
    QDateTime created;
    QDateTime arrival;
    qint64 amountPence = 0;
    // False while the fee and refund breakdown is not final; the net is final already.
    bool breakdownComplete = true;
    StripePayoutStatus status = StripePayoutStatus::unknown;

    double amount() const { return double(amountPence) / 100; }
    bool isForthcoming() const
    {
        return status == StripePayoutStatus::pending || status == StripePayoutStatus::inTransit;
    }
    bool operator==(const StripePayout&) const = default;
};

// The card takings of each local calendar day, in pounds rounded to whole pence.
using StripeDailyTakings = QMap<QDate, double>;

} // namespace ravelin
