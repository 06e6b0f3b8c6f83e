#pragma once

#include <QString>

namespace ravelin {

// The orders screen's route.
inline const QString kOrdersPath = QStringLiteral("/orders");

} // namespace ravelin
