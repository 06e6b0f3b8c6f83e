/*
 * Renders the bar menus from the watched inputs without waiting for stock: while the products
 * provider has no value, an empty list is passed and the menus render anyway.
 */
#include "providers/bar/bar_menu_render_provider.h"

#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_menu_config_provider.h"
#include "providers/online_store/products_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<BarMenusRender> barMenuRenderProvider(QStringLiteral("barMenuRenderProvider"), [](state::Ref& ref) {
    return renderBarMenus(ref.watch(barMenuConfigProvider).config, ref.watch(barProductsProvider).valueOr({}),
        ref.watch(barLocationIdProvider));
});

} // namespace ravelin
