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
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kPattern = QStringLiteral("pattern");
    static inline const QString kMatchType = QStringLiteral("matchType");
    static inline const QString kCategoryId = QStringLiteral("categoryId");
    static inline const QString kCustomCategoryId = QStringLiteral("customCategoryId");
    static inline const QString kSupplierId = QStringLiteral("supplierId");
    static inline const QString kPayeeId = QStringLiteral("payeeId");
    static inline const QString kCreatedAt = QStringLiteral("createdAt");
    static inline const QString kActive = QStringLiteral("active");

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
