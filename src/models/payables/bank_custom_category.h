#pragma once

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class CustomCategoryGroup { income, expense, both };
inline constexpr std::array<const char*, 3> kCustomCategoryGroupNames = {"income", "expense", "both"};

// A bank category defined by the user.
struct BankCustomCategory {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kGroup = QStringLiteral("group");
    static inline const QString kAccountCode = QStringLiteral("accountCode");

    QString id;
    QString name;
    CustomCategoryGroup group = CustomCategoryGroup::expense;
    std::optional<QString> accountCode;

    bool operator==(const BankCustomCategory&) const = default;

    QVariantMap toMap() const;
    static BankCustomCategory fromMap(const QVariantMap& map);
};

} // namespace ravelin
