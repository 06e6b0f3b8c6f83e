#pragma once

#include "models/bank_category.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ravelin {

// One credit-card transaction of the card ledger: a charge positive, a refund or a
// payment zero or below, in pounds. The running balance is worked out for a card's
// lines when its balances are known; never stored.
struct CreditCardLedgerEntry {
    QDateTime date;
    QString description;
    std::optional<QString> merchantName;
    BankCategory categoryId = BankCategory::uncategorised;
    double amount = 0;
    std::optional<double> runningBalance;

    bool operator==(const CreditCardLedgerEntry&) const = default;
};

} // namespace ravelin
