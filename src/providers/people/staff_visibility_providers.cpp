/*
 * Decides which employees the selected staff user is shown. The permission is asked first: with it
 * the active employees are filtered and sorted, without it the list falls back to the one employee
 * linked to the user. The providers watch one another, so a change of user, permissions or
 * employees works its way through to the list.
 */
#include "providers/people/staff_visibility_providers.h"

#include "providers/accounts/staff_providers.h"
#include "providers/people/employees_provider.h"
#include "state/provider_container.h"

#include <algorithm>

namespace ravelin {

const state::Provider<bool> canSeeAllStaffHoursProvider(QStringLiteral("canSeeAllStaffHoursProvider"), [](state::Ref& ref) {
    if (!ref.watch(currentAppUserProvider))
        return false;
    return ref.watch(currentPermissionsProvider).contains(kStaffHoursAllPermission);
});

const state::Provider<std::optional<Employee>> currentEmployeeProvider(
    QStringLiteral("currentEmployeeProvider"), [](state::Ref& ref) -> std::optional<Employee> {
        const std::optional<AppUser> user = ref.watch(currentAppUserProvider);
        if (!user)
            return std::nullopt;
        // When several employees carry the same user id, the first in the list is taken.
        for (const Employee& employee : ref.watch(employeesProvider)) {
            if (employee.appUserId == user->id)
                return employee;
        }
        return std::nullopt;
    });

const state::Provider<QList<Employee>> visibleEmployeesProvider(QStringLiteral("visibleEmployeesProvider"), [](state::Ref& ref) {
    if (!ref.watch(canSeeAllStaffHoursProvider)) {
        const std::optional<Employee> own = ref.watch(currentEmployeeProvider);
        return own ? QList<Employee>{*own} : QList<Employee>{};
    }
    QList<Employee> active;
    for (const Employee& employee : ref.watch(employeesProvider)) {
        if (employee.isActive)
            active.append(employee);
    }
    // Stable, so names equal in lower case, such as Anna and anna, keep their order from the
    // employee list.
    std::stable_sort(active.begin(), active.end(),
        [](const Employee& a, const Employee& b) { return a.name.toLower() < b.name.toLower(); });
    return active;
});

} // namespace ravelin
