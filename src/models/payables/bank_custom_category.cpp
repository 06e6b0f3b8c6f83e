#include "models/payables/bank_custom_category.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap BankCustomCategory::toMap() const
{
    QVariantMap map{{kId, id}, {kName, name}, {kGroup, stored::enumName(group, kCustomCategoryGroupNames)}};
    stored::putText(map, kAccountCode, accountCode);
    return map;
}

BankCustomCategory BankCustomCategory::fromMap(const QVariantMap& map)
{
    BankCustomCategory category;
    category.id = stored::text(map, kId);
    category.name = stored::text(map, kName);
    category.group = stored::enumValue(map, kGroup, kCustomCategoryGroupNames, CustomCategoryGroup::expense);
    category.accountCode = stored::optionalText(map, kAccountCode);
    return category;
}

} // namespace ravelin
