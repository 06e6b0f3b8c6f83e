#pragma once

#include "models/bank_category.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class RuleMatchType { contains, startsWith, regex };
inline constexpr std::array<const char*, 3> kRuleMatchTypeNames = {"contains", "startsWith", "regex"};

// An auto-categorisation rule shared by the bank and card ledgers.
struct BankCategoryRule {
    QString id;
    QString pattern;
    RuleMatchType matchType = RuleMatchType::contains;
    BankCategory categoryId = BankCategory::uncategorised;
    std::optional<QString> customCategoryId;
    std::optional<QString> supplierId;
    std::optional<QString> payeeId;
    QDateTime createdAt;
    bool active = true;

    bool operator==(const BankCategoryRule&) const = default;

    QVariantMap toMap() const;
    static BankCategoryRule fromMap(const QVariantMap& map);
};

} // namespace ravelin
