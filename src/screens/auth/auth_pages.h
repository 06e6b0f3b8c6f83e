#pragma once

namespace ravelin::navigation {
class PageBuilders;
}

namespace ravelin::auth {

// Adds the builders of the sign-in, registration, organisation setup, staff
// selection and user management pages.
void registerAuthPages(navigation::PageBuilders& pages);

} // namespace ravelin::auth
