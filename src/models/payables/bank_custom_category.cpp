/*
 * Makes bank categories and converts them to and from their stored map. The id is drawn once, in
 * create; copyWith and the map conversions carry it along, so an edited category keeps its
 * identity.
 */
#include "models/payables/bank_custom_category.h"

#include "models/stored_fields.h"

#include <QUuid>

namespace ravelin {

BankCustomCategory BankCustomCategory::create(CustomCategoryGroup group, const QString& name)
{
    // The braces fill the members in declaration order. Id and name are both QString, so swapping
    // them would still compile.
    return {QUuid::createUuid().toString(QUuid::WithoutBraces), name.trimmed(), group, std::nullopt};
}

BankCustomCategory BankCustomCategory::copyWith(CustomCategoryGroup group, QString name) const
{
    return {id, std::move(name), group, accountCode};
}

QVariantMap BankCustomCategory::toMap() const
{
    QVariantMap map{{kId, id}, {kName, name}, {kGroup, stored::enumName(group, kCustomCategoryGroupNames)}};
    stored::putText(map, kAccountCode, accountCode);
    return map;
}

BankCustomCategory BankCustomCategory::fromMap(const QVariantMap& map)
{
    BankCustomCategory category;
    category.id = stored::requiredText(map, kId);
    category.name = stored::requiredText(map, kName);
    category.group = stored::checkedEnum(map, kGroup, kCustomCategoryGroupNames, CustomCategoryGroup::expense);
    category.accountCode = stored::checkedText(map, kAccountCode);
    return category;
}

} // namespace ravelin
