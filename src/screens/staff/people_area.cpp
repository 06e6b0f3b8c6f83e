/*
 * Registers the people area: its logic, the till's clock button, and the routes for payroll,
 * hours, roster and holiday. Each route carries its own permission name and sidebar entry.
 */
#include "screens/staff/people_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/people/people_logic.h"
#include "screens/staff/clock_in_button.h"
#include "screens/staff/staff_holiday_screen.h"
#include "screens/staff/staff_hours_screen.h"
#include "screens/staff/staff_roster_screen.h"

namespace ravelin {

using namespace navigation;

void registerPeopleArea(AreaRegistry& registry)
{
    registerPeopleLogic(registry);
    // The service is stored under TillClockButton, so whoever asks the registry for that type gets
    // the staff version without including this area's headers.
    registry.services().provide<TillClockButton>(std::make_shared<const staff::StaffTillClockButton>());
    RouteTable& routes = registry.routes();
    routes.add({.pattern = "/finance/payroll",
        .title = "Payroll",
        .icon = "people_outline",
        .sidebar = SidebarEntry{"Finance", "Payroll", "people_outline", "people", 16},
        .permission = "financePayroll"});
    // The builder captures nothing: the container comes from the page context when a page is
    // built, so the route keeps no reference to anything in this function after it returns. The
    // roster and holiday routes work the same way.
    routes.add({.pattern = "/staff/hours",
        .title = "Hours",
        .icon = "schedule_outlined",
        .sidebar = SidebarEntry{"Staff", "Hours", "schedule_outlined", "schedule", 1},
        .permission = "staffHours",
        .builder = [](const PageContext& c) { return new staff::StaffHoursScreen(c.container); }});
    routes.add({.pattern = "/staff/roster",
        .title = "Roster",
        .icon = "calendar_month_outlined",
        .sidebar = SidebarEntry{"Staff", "Roster", "calendar_month_outlined", "calendar_month", 2},
        .permission = "staffRoster",
        .builder = [](const PageContext& c) { return new staff::StaffRosterScreen(c.container); }});
    routes.add({.pattern = "/staff/holiday",
        .title = "Holiday",
        .icon = "beach_access_outlined",
        .sidebar = SidebarEntry{"Staff", "Holiday", "beach_access_outlined", "beach_access", 3},
        .permission = "staffHoliday",
        .builder = [](const PageContext& c) { return new staff::StaffHolidayScreen(c.container); }});
}

} // namespace ravelin
