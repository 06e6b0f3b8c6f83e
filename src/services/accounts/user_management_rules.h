#pragma once

#include "models/accounts/app_role.h"
#include "models/accounts/app_user.h"
#include "platform/error.h"

#include <QList>

#include <optional>

namespace ravelin {

// The rules that keep a store from locking itself out, evaluated on the lists as the
// user management sheets see them.

// Whether the user is the last Admin user: an existing user holding the first role
// named exactly "Admin" while fewer than two active users hold it. A new user (none)
// never is, and with no role named "Admin" nobody is. Such a user can be neither
// deactivated nor deleted on the sheet, and a save that changes their role is refused
// (losesLastActiveAdmin).
bool isLastAdminUser(const std::optional<AppUser>& user, const QList<AppRole>& roles, const QList<AppUser>& users);

// A change to the staff users refused because it would leave the store without an
// active Admin user.
class LastAdminError : public Error {
public:
    static inline const QString kMessage =
        QStringLiteral("The store needs at least one Admin: make another user Admin first.");
    LastAdminError() : Error(kMessage) {}
};

// Whether replacing the users `before` by `after` takes the store from one or more
// active users of the first role named "Admin" to none: a role change, a deactivation
// or a deletion of the last one. A store that had no active Admin user (or has no role
// named "Admin") loses none, so its other changes go ahead.
bool losesLastActiveAdmin(const QList<AppRole>& roles, const QList<AppUser>& before, const QList<AppUser>& after);

// The users with `user` in place of the one of its id, or added at the end.
QList<AppUser> withUser(QList<AppUser> users, const AppUser& user);
// The users without the one of the id.
QList<AppUser> withoutUser(QList<AppUser> users, const QString& id);

// Whether the role can be deleted: it exists, it is not a system role and no user of
// the list, active or inactive, holds it.
bool canDeleteRole(const std::optional<AppRole>& role, const QList<AppUser>& users);

// Whether a user of the list, active or inactive, holds the first role named "Admin".
bool hasAdminUser(const QList<AppRole>& roles, const QList<AppUser>& users);

// The role a new user must take: the first role named "Admin" while no user holds it,
// so that the store's first user (or the first one added to a store that has none)
// can reach Settings and Users & Roles. None once an Admin user exists, or with no
// role named "Admin": then any role may be chosen.
std::optional<AppRole> requiredNewUserRole(const QList<AppRole>& roles, const QList<AppUser>& users);

// Whom the administrator override selects: the first user holding the first role
// named "Admin", inactive users included; with no such user, the first user of the
// list, whose session then holds the Admin permissions until the store has an Admin
// user. None only when the list is empty.
struct OverrideChoice {
    AppUser user;
    bool grantsAdmin = false;
};
std::optional<OverrideChoice> overrideChoice(const QList<AppRole>& roles, const QList<AppUser>& users);

} // namespace ravelin
