/*
 * Answers questions about staff users and roles purely from the lists it is handed, keeping no
 * state and leaving the caller's lists as they were. Each Admin question first finds the role by
 * its name, then matches users to it by role id. To judge a change before it is saved, withUser or
 * withoutUser builds the list as it would become, and losesLastActiveAdmin compares it with the
 * present one.
 */
#include "services/accounts/user_management_rules.h"

#include <algorithm>

namespace ravelin {

namespace {
const AppRole* adminRole(const QList<AppRole>& roles)
{
    // The result points into the caller's list, so it holds only while that list lives unchanged.
    // The name is compared with case, and the first match wins.
    const auto it = std::find_if(roles.begin(), roles.end(), [](const AppRole& r) { return r.name == AppRole::kAdminName; });
    return it == roles.end() ? nullptr : &*it;
}

qsizetype activeAdmins(const AppRole& admin, const QList<AppUser>& users)
{
    return std::count_if(users.begin(), users.end(), [&](const AppUser& u) { return u.roleId == admin.id && u.isActive; });
}
} // namespace

bool isLastAdminUser(const std::optional<AppUser>& user, const QList<AppRole>& roles, const QList<AppUser>& users)
{
    if (!user)
        return false;
    const AppRole* admin = adminRole(roles);
    if (!admin || user->roleId != admin->id)
        return false;
    return activeAdmins(*admin, users) < 2;
}

bool losesLastActiveAdmin(const QList<AppRole>& roles, const QList<AppUser>& before, const QList<AppUser>& after)
{
    const AppRole* admin = adminRole(roles);
    // Counts of 1 before and 0 after give true; 2 then 1, or 0 then 0, give false.
    return admin && activeAdmins(*admin, before) > 0 && activeAdmins(*admin, after) == 0;
}

QList<AppUser> withUser(QList<AppUser> users, const AppUser& user)
{
    // Replacing in place keeps the user's position, which matters because overrideChoice takes the
    // first match.
    const auto it = std::find_if(users.begin(), users.end(), [&](const AppUser& u) { return u.id == user.id; });
    if (it == users.end())
        users.append(user);
    else
        *it = user;
    return users;
}

QList<AppUser> withoutUser(QList<AppUser> users, const QString& id)
{
    users.removeIf([&](const AppUser& u) { return u.id == id; });
    return users;
}

bool canDeleteRole(const std::optional<AppRole>& role, const QList<AppUser>& users)
{
    if (!role || role->isSystem)
        return false;
    return std::none_of(users.begin(), users.end(), [&](const AppUser& u) { return u.roleId == role->id; });
}

namespace {
const AppUser* firstAdminUser(const QList<AppRole>& roles, const QList<AppUser>& users)
{
    const AppRole* admin = adminRole(roles);
    if (!admin)
        return nullptr;
    // Unlike activeAdmins, this does not look at isActive, so a deactivated Admin user still ends
    // the requirement in requiredNewUserRole.
    const auto it = std::find_if(users.begin(), users.end(), [&](const AppUser& u) { return u.roleId == admin->id; });
    return it == users.end() ? nullptr : &*it;
}
} // namespace

bool hasAdminUser(const QList<AppRole>& roles, const QList<AppUser>& users)
{
    return firstAdminUser(roles, users) != nullptr;
}

std::optional<AppRole> requiredNewUserRole(const QList<AppRole>& roles, const QList<AppUser>& users)
{
    const AppRole* admin = adminRole(roles);
    if (!admin || hasAdminUser(roles, users))
        return std::nullopt;
    return *admin;
}

std::optional<OverrideChoice> overrideChoice(const QList<AppRole>& roles, const QList<AppUser>& users)
{
    if (const AppUser* admin = firstAdminUser(roles, users))
        return OverrideChoice{*admin, false};
    // Must come before users.first(), which needs a list that is not empty.
    if (users.isEmpty())
        return std::nullopt;
    return OverrideChoice{users.first(), true};
}

} // namespace ravelin
