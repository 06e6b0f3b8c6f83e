#pragma once

#include "design/status_tone.h"
#include "models/app_theme_mode.h"
#include "models/branding_config.h"

#include <QPalette>

namespace ravelin::design {

// The application's palette from the shop's colours and the theme setting. Qt 6.4
// cannot ask the system for its colour scheme, so "system" (and high contrast)
// follow the lightness of the platform's own palette. Disabled controls take muted
// tones of their own, in every theme.
QPalette themePalette(const BrandingConfig& branding, AppThemeMode mode, const QPalette& platformPalette);

bool isDarkPalette(const QPalette& palette);

// The colours the status tones are drawn against in this palette.
StatusTheme statusThemeOf(const QPalette& palette);

// The error tone in the palette's light or dark variant: the colour of an error's
// text, and the fill of an error message or a destructive button.
QColor errorColour(const QPalette& palette);
// The text drawn on that fill.
QColor onErrorColour(const QPalette& palette);
// A style sheet giving a label or button the error colour as its text colour.
QString errorTextStyle(const QPalette& palette);

} // namespace ravelin::design
