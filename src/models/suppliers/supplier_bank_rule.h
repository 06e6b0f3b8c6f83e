#pragma once

#include "models/bank_category.h"

#include <QDateTime>
#include <QString>

namespace ravelin {

// A bank rule that books payments matching a supplier's invoice reference pattern (a
// regular expression) to its expense category.
struct SupplierBankRule {
    QString id;
    QString pattern;
    BankCategory category = BankCategory::other;
    QString supplierId;
    QDateTime createdAt;

    bool operator==(const SupplierBankRule&) const = default;
};

} // namespace ravelin
