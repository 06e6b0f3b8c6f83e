/*
 * Registers the route /settings with a builder that creates a new SettingsScreen on the page
 * context's container.
 */
#include "screens/settings/settings_pages.h"

#include "navigation/page_builders.h"
#include "screens/settings/settings_screen.h"

namespace ravelin::settings {

void registerSettingsPages(navigation::PageBuilders& pages)
{
    pages.add(QStringLiteral("/settings"), [](const navigation::PageContext& c) { return new SettingsScreen(c.container); });
}

} // namespace ravelin::settings
