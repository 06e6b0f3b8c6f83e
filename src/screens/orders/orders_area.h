#pragma once

#include <QString>

namespace ravelin {

class AreaRegistry;

// The orders screen's route.
inline const QString kOrdersPath = QStringLiteral("/orders");

// The orders area's one entry: its routes and their screens.
void registerOrdersArea(AreaRegistry& registry);

} // namespace ravelin
