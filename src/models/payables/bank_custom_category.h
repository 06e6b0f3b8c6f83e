#pragma once

#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

namespace ravelin {

enum class CustomCategoryGroup { income, expense, both };
inline constexpr std::array<const char*, 3> kCustomCategoryGroupNames = {"income", "expense", "both"};

// A bank category defined by the user, in "bank_custom_categories". Without a group it
// is an expense category. Reading fails (ravelin::Error) without its id or name, or on a
// value of the wrong kind.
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

    // A new category: a fresh id, the name trimmed, no account code.
    static BankCustomCategory create(CustomCategoryGroup group, const QString& name);
    // The same category and account code with the group and name given (not trimmed).
    BankCustomCategory copyWith(CustomCategoryGroup group, QString name) const;

    QVariantMap toMap() const;
    static BankCustomCategory fromMap(const QVariantMap& map);
};

} // namespace ravelin
