#pragma once

#include <QString>

namespace ravelin {

// The colour scheme, stored by value name.
enum class AppThemeMode { system, light, dark, highContrast };

QString appThemeModeName(AppThemeMode mode);

} // namespace ravelin
