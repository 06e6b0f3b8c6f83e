/*
 * Classifies an order by a chain of tests in which the first match wins: exact handle, app title,
 * tags, then markers. Case is ignored, and an absent handle or title becomes empty text, which
 * matches none of them.
 */
#include "models/sales/sales_channel.h"

namespace ravelin {

SalesChannel classifySalesChannel(
    const std::optional<QString>& appTitle, const std::optional<QString>& channelHandle, const QStringList& tags)
{
    const QString handle = channelHandle.value_or(QString()).toLower();
    const QString app = appTitle.value_or(QString()).toLower();
    if (handle == QLatin1String("online_store"))
        return SalesChannel::online;
    if (handle == QLatin1String("point_of_sale"))
        return SalesChannel::shopifyPos;
    if (app.contains(QLatin1String("online store")))
        return SalesChannel::online;
    if (app.contains(QLatin1String("point of sale")))
        return SalesChannel::shopifyPos;
    // Tags must match whole, unlike app titles: "bar-tab-2" is not a bar tab.
    const auto tagged = [&](QLatin1String wanted) {
        return std::any_of(tags.begin(), tags.end(), [&](const QString& t) { return t.toLower() == wanted; });
    };
    // An order with both tags counts as a bar tab.
    if (tagged(QLatin1String("bar-tab")))
        return SalesChannel::barTab;
    if (tagged(QLatin1String("pos-sale")))
        return SalesChannel::posSale;
    for (const QLatin1String marker : {QLatin1String("kst"), QLatin1String("ravelin")}) {
        if (handle.contains(marker) || app.contains(marker))
            return SalesChannel::appOther;
    }
    return SalesChannel::unknown;
}

} // namespace ravelin
