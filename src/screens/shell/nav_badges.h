#pragma once

#include "navigation/route_declaration.h"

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

// Shows the live count of the route declared with the path on the badge, when that
// route has a badge for the place (nothing otherwise).
void followCount(ui::IconBadge* badge, const QString& path, navigation::BadgePlace place,
    state::ProviderContainer& container);

} // namespace ravelin::shell
