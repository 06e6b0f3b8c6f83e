#include "models/payables/bank_category_rule.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap BankCategoryRule::toMap() const
{
    QVariantMap map{{kId, id}, {kPattern, pattern},
        {kMatchType, stored::enumName(matchType, kRuleMatchTypeNames)},
        {kCategoryId, bankCategoryName(categoryId)}, {kCreatedAt, stored::isoText(createdAt)},
        {kActive, active}};
    stored::putText(map, kCustomCategoryId, customCategoryId);
    stored::putText(map, kSupplierId, supplierId);
    stored::putText(map, kPayeeId, payeeId);
    return map;
}

BankCategoryRule BankCategoryRule::fromMap(const QVariantMap& map)
{
    BankCategoryRule rule;
    rule.id = stored::text(map, kId);
    rule.pattern = stored::text(map, kPattern);
    rule.matchType = stored::enumValue(map, kMatchType, kRuleMatchTypeNames, RuleMatchType::contains);
    rule.categoryId = stored::enumValue(map, kCategoryId, kBankCategoryNames, BankCategory::uncategorised);
    rule.customCategoryId = stored::optionalText(map, kCustomCategoryId);
    rule.supplierId = stored::optionalText(map, kSupplierId);
    rule.payeeId = stored::optionalText(map, kPayeeId);
    rule.createdAt = stored::dateTime(map, kCreatedAt);
    rule.active = stored::flag(map, kActive, true);
    return rule;
}

} // namespace ravelin
