/*
 * Checks the rules that keep a store from losing its Admin users, and those for deleting roles,
 * choosing a user for an override and picking a new user's role. Each test is a table of named
 * cases run through one function, on plain lists of users and roles with no store behind them. The
 * Admin role is recognised by its exact name, and a user belongs to it through the id of that
 * role. Whether inactive users count differs from rule to rule, and the tables pin this down.
 */
#include "services/accounts/user_management_rules.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The id serves as the name too, so a case needs only the id, the role and the active flag that
// the rules look at.
AppUser user(const char* id, const char* roleId, bool active = true)
{
    return AppUser{.id = id, .name = id, .pinHash = "x", .roleId = roleId, .isActive = active};
}

// The ids differ from the names on purpose, so a rule that mixed up the two would fail. The custom
// role leaves isSystem unset, which is what lets it be deleted.
const AppRole kAdmin{.id = "r-admin", .name = "Admin", .isSystem = true};
const AppRole kShop{.id = "r-shop", .name = "Shop Assistant", .isSystem = true};
const AppRole kCustom{.id = "r-custom", .name = "Cellar"};

TEST(UserManagementRules, LastAdminUser)
{
    // Shop comes before Admin, so a rule that simply took the first role would fail.
    const QList<AppRole> roles{kShop, kAdmin, kCustom};
    // The expected results fit one reading: the user's role is Admin and the list holds at most
    // one active Admin user. The asked user's own active flag plays no part, so inactive cal
    // beside active ann is still told to be the last, while two active Admins give false for both.
    const struct {
        const char* name;
        std::optional<AppUser> user;
        QList<AppRole> roles;
        QList<AppUser> users;
        bool last;
    } cases[] = {
        {"a new user never is", std::nullopt, roles, {user("ann", "r-admin")}, false},
        {"the only active admin", user("ann", "r-admin"), roles, {user("ann", "r-admin"), user("bea", "r-shop")}, true},
        {"a second active admin lifts it", user("ann", "r-admin"), roles, {user("ann", "r-admin"), user("bea", "r-admin")},
            false},
        {"...for either of them", user("bea", "r-admin"), roles, {user("ann", "r-admin"), user("bea", "r-admin")}, false},
        {"an inactive admin beside one active admin", user("cal", "r-admin", false), roles,
            {user("ann", "r-admin"), user("cal", "r-admin", false)}, true},
        {"no active admin: every admin user is the last", user("cal", "r-admin", false), roles,
            {user("ann", "r-admin", false), user("cal", "r-admin", false)}, true},
        {"a user of another role", user("bea", "r-shop"), roles, {user("ann", "r-admin"), user("bea", "r-shop")}, false},
        {"no role named Admin", user("ann", "r-admin"), {kShop, kCustom}, {user("ann", "r-admin")}, false},
        {"names compare exactly", user("ann", "r-a"), {AppRole{.id = "r-a", .name = "admin"}}, {user("ann", "r-a")},
            false},
        {"only the first role named Admin counts", user("ann", "r-admin-2"),
            {kAdmin, AppRole{.id = "r-admin-2", .name = "Admin"}}, {user("ann", "r-admin-2")}, false},
        {"the rule reads the record the sheet holds, not the list", user("ann", "r-admin"), roles,
            {user("ann", "r-shop")}, true},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure message, since all rows share the same assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isLastAdminUser(c.user, c.roles, c.users), c.last);
    }
}

// A change is refused only when it takes the store from one or more active Admin users
// to none: a store that had none loses none, so its other changes go ahead.
TEST(UserManagementRules, AChangeThatLeavesNoActiveAdminIsTold)
{
    const QList<AppRole> roles{kShop, kAdmin};
    const QList<AppUser> one{user("ann", "r-admin"), user("bea", "r-shop")};
    const QList<AppUser> two{user("ann", "r-admin"), user("dee", "r-admin")};
    // Ann holds Admin but is inactive, so the number of active Admins is zero both before and
    // after the change.
    const QList<AppUser> none{user("ann", "r-admin", false), user("bea", "r-shop")};
    // The lists after a change come from withUser() and withoutUser(). withUser() replaces the
    // user with the same id, as when ann becomes r-shop, and adds one whose id is new, as with
    // cal.
    const struct {
        const char* name;
        QList<AppUser> before;
        QList<AppUser> after;
        QList<AppRole> roles;
        bool loses;
    } cases[] = {
        {"the last Admin demoted", one, withUser(one, user("ann", "r-shop")), roles, true},
        {"the last Admin deactivated", one, withUser(one, user("ann", "r-admin", false)), roles, true},
        {"the last Admin deleted", one, withoutUser(one, "ann"), roles, true},
        {"one of two demoted", two, withUser(two, user("ann", "r-shop")), roles, false},
        {"another user changed", one, withUser(one, user("bea", "r-shop", false)), roles, false},
        {"a new Admin added", one, withUser(one, user("cal", "r-admin")), roles, false},
        {"a store without an active Admin", none, withUser(none, user("bea", "r-shop", false)), roles, false},
        {"no role named Admin", one, withoutUser(one, "ann"), {kShop}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The roles come first, then the users before and after. Demoting ann takes the active
        // Admins from one to none in the first case, but from two to one where dee remains.
        EXPECT_EQ(losesLastActiveAdmin(c.roles, c.before, c.after), c.loses);
    }
}

TEST(UserManagementRules, RoleDeletion)
{
    // A role can go only if it has been saved, is not a system role and has no user. An inactive
    // holder blocks the deletion as well, since that user still refers to the role's id.
    const struct {
        const char* name;
        std::optional<AppRole> role;
        QList<AppUser> users;
        bool deletable;
    } cases[] = {
        {"a new role", std::nullopt, {}, false},
        {"a system role nobody holds", kShop, {}, false},
        {"a custom role nobody holds", kCustom, {user("ann", "r-admin")}, true},
        {"a custom role held by an active user", kCustom, {user("ann", "r-custom")}, false},
        {"a custom role held only by an inactive user", kCustom, {user("ann", "r-custom", false)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canDeleteRole(c.role, c.users), c.deletable);
    }
}

// The choice falls on the first user of the Admin role, even an inactive one: bea is taken before
// active cal. Without such a user it falls on the first in the list, who is then granted Admin. In
// the second case bea's r-admin does not help, because no loaded role has that id.
TEST(UserManagementRules, OverrideChoice)
{
    const struct {
        const char* name;
        QList<AppRole> roles;
        QList<AppUser> users;
        std::optional<QString> chosen;
        bool grantsAdmin;
    } cases[] = {
        {"the first user of the Admin role, inactive or not", {kShop, kAdmin},
            {user("ann", "r-shop"), user("bea", "r-admin", false), user("cal", "r-admin")}, "bea", false},
        {"no role named Admin: the first user, granted Admin", {kShop}, {user("ann", "r-shop"), user("bea", "r-admin")},
            "ann", true},
        {"nobody holds Admin: the first user, granted Admin", {kAdmin, kShop},
            {user("ann", "r-shop"), user("bea", "r-shop")}, "ann", true},
        {"no roles loaded: the first user, granted Admin", {}, {user("ann", "r-shop")}, "ann", true},
        {"no users", {kAdmin}, {}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = overrideChoice(c.roles, c.users);
        // Reduced to an optional id, so that "nobody" compares equal to an empty expectation. The
        // next check likewise reads grantsAdmin as false when there is no choice.
        EXPECT_EQ(chosen ? std::optional<QString>(chosen->user.id) : std::nullopt, c.chosen);
        EXPECT_EQ(chosen && chosen->grantsAdmin, c.grantsAdmin);
    }
}

// The Admin role is required as long as no user holds it, however many other users there are. An
// inactive holder is enough to lift the requirement, unlike in losesLastActiveAdmin(), and without
// a role named Admin nothing is required.
TEST(UserManagementRules, RequiredNewUserRole)
{
    const struct {
        const char* name;
        QList<AppRole> roles;
        QList<AppUser> users;
        std::optional<QString> required;
    } cases[] = {
        {"the store's first user is an Admin", {kShop, kAdmin}, {}, "r-admin"},
        {"a store whose users predate the rule holds no Admin", {kShop, kAdmin}, {user("ann", "r-shop")}, "r-admin"},
        {"once an Admin user exists, any role", {kShop, kAdmin}, {user("ann", "r-admin")}, std::nullopt},
        {"an inactive Admin user counts", {kShop, kAdmin}, {user("ann", "r-admin", false)}, std::nullopt},
        {"no role named Admin: any role", {kShop, kCustom}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto required = requiredNewUserRole(c.roles, c.users);
        EXPECT_EQ(required ? std::optional<QString>(required->id) : std::nullopt, c.required);
    }
}

} // namespace
