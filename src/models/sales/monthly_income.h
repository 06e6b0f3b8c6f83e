#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace ravelin {

// One month's income: where the money was taken, with its cost of goods, card fees and
// Capital repayments. Amounts in whole pence.
struct MonthlyIncome {
    // "yyyy-MM".
    QString monthKey;
    qint64 onlinePence = 0;
    // The online store's own till.
    qint64 shopifyPosPence = 0;
    // Bar tabs and this program's till sales, taken on the shop's own card reader.
    qint64 terminalPence = 0;
    // This program's sales with neither tag, and orders whose channel could not be told.
    qint64 otherPence = 0;
    // Bar tabs and hand-rung custom sales: already inside the channel amounts.
    qint64 barPence = 0;
    // The month's revenue without VAT, which the cost of goods does not hold
    // (DailyChannelSales::totalRevenueExVat).
    qint64 revenueExVatPence = 0;
    qint64 cogsPence = 0;
    qint64 cogsEstimatedPence = 0;
    qint64 costedUnits = 0;
    qint64 uncostedUnits = 0;
    qint64 cardFeesPence = 0;
    qint64 capitalRepaymentsPence = 0;

    bool operator==(const MonthlyIncome&) const = default;

    qint64 totalPence() const { return onlinePence + shopifyPosPence + terminalPence + otherPence; }
    // The first day of the month at local midnight.
    QDateTime month() const;
    // The terminal's share of the total as a percentage; 0 without a total above 0.
    double stripeSharePercent() const;
    // Revenue ex VAT less cost of goods; none without a costed unit.
    std::optional<qint64> grossProfitPence() const;
    // Gross profit over the revenue ex VAT as a percentage; none without a costed unit or
    // that revenue above 0.
    std::optional<double> grossMarginPercent() const;
    // Gross profit less card fees and Capital repayments; none without a gross profit.
    std::optional<qint64> netProfitPence() const;
};

} // namespace ravelin
