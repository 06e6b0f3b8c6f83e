/*
 * Holds the menu paper size to two values: menuPaperSizeOf turns anything but A4 into A5, while
 * the load rule reports an unknown stored size as no value.
 */
#include "providers/bar/bar_settings.h"

#include "platform/preferences.h"
#include "providers/area_settings.h"

namespace ravelin {

using namespace bar_settings;
using platform::Preferences;

QString bar_settings::menuPaperSizeOf(QString size) { return size == "A4"_L1 ? size : QStringLiteral("A5"); }

const state::NotifierProvider<TextSetting> barMenuPaperSizeProvider =
    settingProvider<TextSetting>("barMenuPaperSizeProvider", kBarMenuPaperSize, [](SettingRules<QString>& rules) {
        rules.load = [](const Preferences& p, const QString& k) -> std::optional<QString> {
            const auto v = p.getString(k);
            // The match is exact, so a stored "a4" gives nullopt, as an absent key does.
            return v && (*v == "A4"_L1 || *v == "A5"_L1) ? v : std::nullopt;
        };
    });

void addBarSettings(AreaSettings& settings) { settings.add<barMenuPaperSizeProvider>(kBarMenuPaperSize); }

} // namespace ravelin
