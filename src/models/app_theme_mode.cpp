/*
 * Turns each colour scheme into its stored name; the switch has no default, and a value outside
 * the enum gives an empty string.
 */
#include "models/app_theme_mode.h"

namespace ravelin {

QString appThemeModeName(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::system:
        return QStringLiteral("system");
    case AppThemeMode::light:
        return QStringLiteral("light");
    case AppThemeMode::dark:
        return QStringLiteral("dark");
    case AppThemeMode::highContrast:
        return QStringLiteral("highContrast");
    }
    return {};
}

} // namespace ravelin
