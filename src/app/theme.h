#pragma once

#include "models/app_theme_mode.h"
#include "models/branding_config.h"

#include <QPalette>

namespace ravelin::app {

// The application's palette from the shop's colours and the theme setting. Qt 6.4
// cannot ask the system for its colour scheme, so "system" (and high contrast)
// follow the lightness of the platform's own palette.
QPalette themePalette(const BrandingConfig& branding, AppThemeMode mode, const QPalette& platformPalette);

bool isDarkPalette(const QPalette& palette);

} // namespace ravelin::app
