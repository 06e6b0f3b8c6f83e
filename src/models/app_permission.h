#pragma once

#include <QStringList>

namespace ravelin::AppPermission {

// Every permission key, one per screen or screen group.
const QStringList& allKeys();

inline const QString kDashboard = QStringLiteral("dashboard");

} // namespace ravelin::AppPermission
