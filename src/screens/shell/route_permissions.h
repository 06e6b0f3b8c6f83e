#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace ravelin::shell {

// The permission key a route needs: the key of the navigation route equal to it, or
// else of the longest navigation route that is a plain text prefix of it ("/" counts
// only when equal; "/finance/settings" needs "financeSettings" without a link of its
// own); none when no navigation route prefixes it.
std::optional<QString> permissionForPath(const QString& route);

// Whether a tab of the route may show its screen to a holder of the keys.
bool canSeeTab(const QString& route, const QSet<QString>& keys);

} // namespace ravelin::shell
