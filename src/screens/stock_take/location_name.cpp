/*
 * Picks the location name to show, replacing a stored id by a lookup.
 */
#include "screens/stock_take/location_name.h"

namespace ravelin::stock_take {

QString shownLocationName(const QString& storedName, const QString& locationId, const QList<ShopifyLocation>& locations)
{
    if (!storedName.startsWith(QLatin1String("gid://")))
        return storedName;
    for (const ShopifyLocation& location : locations) {
        if (location.id == locationId)
            return location.name;
    }
    // With no match, or an empty list, the raw id is shown.
    return storedName;
}

} // namespace ravelin::stock_take
