#pragma once

namespace ravelin::navigation {
class PageBuilders;
}

namespace ravelin::settings {

// Adds the builder of the settings screen.
void registerSettingsPages(navigation::PageBuilders& pages);

} // namespace ravelin::settings
