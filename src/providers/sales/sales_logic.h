#pragma once

#include <QString>

namespace ravelin {

class AreaRegistry;

// The sales monitor's route.
inline const QString kSalesMonitorPath = QStringLiteral("/sales-monitor");

// What the sales area adds without its screens: its repositories and settings.
void registerSalesLogic(AreaRegistry& registry);

} // namespace ravelin
