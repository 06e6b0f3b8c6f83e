/*
 * Reads the item list and the since-date out of a session map, giving none instead of failing when
 * a field is missing or of the wrong kind.
 */
#include "models/stock/restock_session.h"

namespace ravelin {

QVariantList RestockSession::items(const QVariantMap& session)
{
    const QVariant value = session.value(kItems);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

std::optional<QDateTime> RestockSession::sinceDate(const QVariantMap& session)
{
    // The order decides which wins; a sinceDate that is not a valid date also falls through to
    // dateOverride.
    for (const QString& key : {kSinceDate, kDateOverride}) {
        const QVariant value = session.value(key);
        if (value.typeId() != QMetaType::QString)
            continue;
        const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

} // namespace ravelin
