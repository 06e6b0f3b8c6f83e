#include "models/payables/bank_custom_category.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString name = QStringLiteral("name");
const QString group = QStringLiteral("group");
const QString accountCode = QStringLiteral("accountCode");
} // namespace key
} // namespace

QVariantMap BankCustomCategory::toMap() const
{
    QVariantMap map{{key::id, id}, {key::name, name}, {key::group, stored::enumName(group, kCustomCategoryGroupNames)}};
    stored::putText(map, key::accountCode, accountCode);
    return map;
}

BankCustomCategory BankCustomCategory::fromMap(const QVariantMap& map)
{
    BankCustomCategory category;
    category.id = stored::text(map, key::id);
    category.name = stored::text(map, key::name);
    category.group = stored::enumValue(map, key::group, kCustomCategoryGroupNames, CustomCategoryGroup::expense);
    category.accountCode = stored::optionalText(map, key::accountCode);
    return category;
}

} // namespace ravelin
