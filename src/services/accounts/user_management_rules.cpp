#include "services/accounts/user_management_rules.h"

#include <algorithm>

namespace ravelin {

namespace {
const AppRole* adminRole(const QList<AppRole>& roles)
{
    const auto it = std::find_if(roles.begin(), roles.end(), [](const AppRole& r) { return r.name == AppRole::kAdminName; });
    return it == roles.end() ? nullptr : &*it;
}
} // namespace

bool isLastAdminUser(const std::optional<AppUser>& user, const QList<AppRole>& roles, const QList<AppUser>& users)
{
    if (!user)
        return false;
    const AppRole* admin = adminRole(roles);
    if (!admin || user->roleId != admin->id)
        return false;
    const auto activeAdmins =
        std::count_if(users.begin(), users.end(), [&](const AppUser& u) { return u.roleId == admin->id && u.isActive; });
    return activeAdmins < 2;
}

bool canDeleteRole(const std::optional<AppRole>& role, const QList<AppUser>& users)
{
    if (!role || role->isSystem)
        return false;
    return std::none_of(users.begin(), users.end(), [&](const AppUser& u) { return u.roleId == role->id; });
}

std::optional<AppUser> overrideUser(const QList<AppRole>& roles, const QList<AppUser>& users)
{
    if (const AppRole* admin = adminRole(roles)) {
        const auto it =
            std::find_if(users.begin(), users.end(), [&](const AppUser& u) { return u.roleId == admin->id; });
        if (it != users.end())
            return *it;
    }
    if (users.isEmpty())
        return std::nullopt;
    return users.first();
}

} // namespace ravelin
