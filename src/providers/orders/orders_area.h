#pragma once

#include <QString>

namespace ravelin {

class AreaRegistry;

// The orders screen's route.
inline const QString kOrdersPath = QStringLiteral("/orders");

// The orders area's one entry.
void registerOrdersArea(AreaRegistry& registry);

} // namespace ravelin
