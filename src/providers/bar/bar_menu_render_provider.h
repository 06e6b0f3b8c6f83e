#pragma once

#include "services/bar/bar_menu_render.h"
#include "state/provider.h"

namespace ravelin {

// The printed bar menus as bar stock makes them now, worked out again whenever the
// menu structure, the cached bar products or the bar location changes. The preview
// and the menu PDF both read it.
extern const state::Provider<BarMenusRender> barMenuRenderProvider;

} // namespace ravelin
