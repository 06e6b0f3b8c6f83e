#pragma once

#include "providers/setting_notifier.h"

#include <QString>

// The bar area's settings.
namespace ravelin {

class AreaSettings;

namespace bar_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

// "A4", or "A5" for anything else.
QString menuPaperSizeOf(QString size);
inline constexpr SettingRowOf<QString> kBarMenuPaperSize{
    SettingRow::text("bar_menu_paper_size"_L1, "A5", Pushed, "barMenuPaperSize").leftOutWhenAbsent().labelled(
        "Menu paper size"),
    menuPaperSizeOf};
} // namespace bar_settings

// The paper size the bar's menus print at: only "A4" and "A5" are kept; anything else
// stored loads as the default.
extern const state::NotifierProvider<TextSetting> barMenuPaperSizeProvider;

// Adds the bar area's rows with their holders.
void addBarSettings(AreaSettings& settings);

} // namespace ravelin
