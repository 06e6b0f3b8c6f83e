#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace ravelin {

// One day of the shop's cash flow, its amounts in whole pence: what came in (sales and
// card-terminal payouts) and what went out.
struct CashFlowDay {
    // The local midnight of the day.
    QDateTime date;
    qint64 salesPence = 0;
    qint64 terminalPayoutsPence = 0;
    qint64 refundsPence = 0;
    qint64 feesPence = 0;
    qint64 invoicePaymentsPence = 0;
    qint64 recurringCostsPence = 0;
    qint64 loanPaymentsPence = 0;
    qint64 capitalRepaymentsPence = 0;

    bool operator==(const CashFlowDay&) const = default;

    // Sales and terminal payouts less everything paid out.
    qint64 netPence() const
    {
        return salesPence + terminalPayoutsPence - refundsPence - feesPence - invoicePaymentsPence
            - recurringCostsPence - loanPaymentsPence - capitalRepaymentsPence;
    }
};

} // namespace ravelin
