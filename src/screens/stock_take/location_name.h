#pragma once

#include "models/online_store/shopify_location.h"

#include <QList>
#include <QString>

namespace ravelin::stock_take {

// The name a session's location is shown by: a stored name that is a location id
// ("gid://…") shows as the name of the online store's location with the session's
// location id when the list has it; any other name, as stored.
QString shownLocationName(const QString& storedName, const QString& locationId, const QList<ShopifyLocation>& locations);

} // namespace ravelin::stock_take
