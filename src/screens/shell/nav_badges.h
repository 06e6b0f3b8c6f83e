#pragma once

#include <QColor>
#include <QString>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class IconBadge;
}

namespace ravelin::shell {

// Material orange 700: the badge colour of counts that ask for action.
inline const QColor kOrangeBadge(0xF5, 0x7C, 0x00);

// Where a count badge appears: the side navigation counts six paths, the tab strip
// four of them.
enum class BadgePlace { Navigation, TabStrip };

// Shows the live count of the path on the badge (nothing for a path without one).
void followCount(ui::IconBadge* badge, const QString& path, BadgePlace place, state::ProviderContainer& container);

} // namespace ravelin::shell
