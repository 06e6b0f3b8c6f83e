#pragma once

#include <QString>

namespace ravelin {

class AreaRegistry;

// The sales monitor's route.
inline const QString kSalesMonitorPath = QStringLiteral("/sales-monitor");

// The sales area's one entry.
void registerSalesArea(AreaRegistry& registry);

} // namespace ravelin
