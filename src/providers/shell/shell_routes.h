#pragma once

#include <QString>

namespace ravelin {

// The settings screen's route, which the shell area declares; bar-tab mode and the
// side navigation's footer treat it apart.
inline const QString kSettingsPath = QStringLiteral("/settings");
// The list of this device's unfinished operations, which the shell area declares.
inline const QString kOpenWorkPath = QStringLiteral("/open-work");

} // namespace ravelin
