#include "models/payables/bank_category_rule.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString pattern = QStringLiteral("pattern");
const QString matchType = QStringLiteral("matchType");
const QString categoryId = QStringLiteral("categoryId");
const QString customCategoryId = QStringLiteral("customCategoryId");
const QString supplierId = QStringLiteral("supplierId");
const QString payeeId = QStringLiteral("payeeId");
const QString createdAt = QStringLiteral("createdAt");
const QString active = QStringLiteral("active");
} // namespace key
} // namespace

QVariantMap BankCategoryRule::toMap() const
{
    QVariantMap map{{key::id, id}, {key::pattern, pattern},
        {key::matchType, stored::enumName(matchType, kRuleMatchTypeNames)},
        {key::categoryId, bankCategoryName(categoryId)}, {key::createdAt, stored::isoText(createdAt)},
        {key::active, active}};
    stored::putText(map, key::customCategoryId, customCategoryId);
    stored::putText(map, key::supplierId, supplierId);
    stored::putText(map, key::payeeId, payeeId);
    return map;
}

BankCategoryRule BankCategoryRule::fromMap(const QVariantMap& map)
{
    BankCategoryRule rule;
    rule.id = stored::text(map, key::id);
    rule.pattern = stored::text(map, key::pattern);
    rule.matchType = stored::enumValue(map, key::matchType, kRuleMatchTypeNames, RuleMatchType::contains);
    rule.categoryId = stored::enumValue(map, key::categoryId, kBankCategoryNames, BankCategory::uncategorised);
    rule.customCategoryId = stored::optionalText(map, key::customCategoryId);
    rule.supplierId = stored::optionalText(map, key::supplierId);
    rule.payeeId = stored::optionalText(map, key::payeeId);
    rule.createdAt = stored::dateTime(map, key::createdAt);
    rule.active = stored::flag(map, key::active, true);
    return rule;
}

} // namespace ravelin
