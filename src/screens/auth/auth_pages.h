#pragma once

namespace ravelin::app {
class PageBuilders;
}

namespace ravelin::auth {

// Adds the builders of the sign-in, registration, organisation setup, staff
// selection and user management pages.
void registerAuthPages(app::PageBuilders& pages);

} // namespace ravelin::auth
