#pragma once

#include "models/people/employee.h"
#include "state/provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// The permission that shows and lets edit everyone's hours, rota and holidays ("See
// everyone's hours") rather than only one's own.
inline const QString kStaffHoursAllPermission = QStringLiteral("staffHoursAll");

// False with no staff user selected; else whether the user's role holds the permission.
extern const state::Provider<bool> canSeeAllStaffHoursProvider;
// The employee, active or not, whose till login is the selected staff user; none when
// nobody is selected or no employee is linked to the user.
extern const state::Provider<std::optional<Employee>> currentEmployeeProvider;
// Whom the hours, rota and holiday screens show: with the permission every active
// employee by name (compared in lower case); without it only the current employee,
// even one who has left; nobody when there is none.
extern const state::Provider<QList<Employee>> visibleEmployeesProvider;

} // namespace ravelin
