/*
 * Turns a card into its stored map and back. The column mapping nests as a map under its own key,
 * which is left out when there is none, so fromMap leaves it unset again.
 */
#include "models/payables/credit_card.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap CreditCard::toMap() const
{
    QVariantMap map{{kId, id}, {kName, name}, {kIsActive, isActive}};
    if (savedMapping)
        map.insert(kSavedMapping, savedMapping->toMap());
    return map;
}

CreditCard CreditCard::fromMap(const QVariantMap& map)
{
    CreditCard card;
    card.id = stored::text(map, kId);
    card.name = stored::text(map, kName);
    card.isActive = stored::flag(map, kIsActive, true);
    if (const std::optional<QVariantMap> mapping = stored::optionalMap(map, kSavedMapping))
        card.savedMapping = CsvColumnMapping::fromMap(*mapping);
    return card;
}

} // namespace ravelin
