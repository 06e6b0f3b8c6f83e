/*
 * Checks the permission catalogue and the role records built on it. The first test compares the
 * flat key list with the grouped items that the role editor shows, so neither can gain a key
 * without the other. The second ties the seeded roles to that catalogue, to their per-name
 * defaults and to fixed ids. The last takes single roles through fromMap() and toMap(), covering
 * absent fields and input that must be refused.
 */
#include "models/accounts/app_permission.h"
#include "models/accounts/app_role.h"
#include "platform/error.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(AppPermission, EveryKeyOfferedOnceByTheRoleEditor)
{
    const QStringList& all = AppPermission::allKeys();
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size()) << "no key twice";
    // The dashboard key belongs to no group, so it is put in by hand before the group items are
    // gathered.
    QStringList offered{AppPermission::kDashboard};
    for (const PermissionGroup& group : AppPermission::groups())
        for (const PermissionItem& item : group.items)
            offered.append(item.key);
    // Equal sizes alone would miss one key offered twice while another is left out. The set
    // comparison that follows catches that case.
    EXPECT_EQ(offered.size(), all.size()) << "no key offered twice";
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()), QSet<QString>(all.begin(), all.end()));
    QStringList titles;
    for (const PermissionGroup& group : AppPermission::groups())
        titles.append(group.title);
    EXPECT_EQ(titles, (QStringList{"Operations", "Suppliers", "Stock", "Finance", "Staff", "Admin"}));
}

TEST(AppRole, SystemRolesAreSeededWithFixedIdsAndTheirDefaults)
{
    const QList<AppRole> roles = AppRole::buildDefaultRoles();
    QStringList names;
    for (const AppRole& role : roles)
        names.append(role.name);
    // Stops the test on a mismatch, because later lines index roles[0] and roles[5] directly. The
    // order is checked too.
    ASSERT_EQ(names, (QStringList{"Admin", "Shop Assistant", "Accounts", "Stock Manager", "Bar", "Payroll"}));
    const QSet<QString> known(AppPermission::allKeys().begin(), AppPermission::allKeys().end());
    for (qsizetype i = 0; i < roles.size(); ++i) {
        SCOPED_TRACE(roles[i].name.toStdString());
        EXPECT_EQ(roles[i].permissions, AppPermission::defaultsForRole(roles[i].name));
        const QSet<QString> keys(roles[i].permissions.begin(), roles[i].permissions.end());
        EXPECT_EQ(keys.size(), roles[i].permissionCount()) << "no key twice";
        EXPECT_TRUE(known.contains(keys)) << "only known keys";
        EXPECT_TRUE(roles[i].isSystem);
        EXPECT_EQ(roles[i].defaultsVersion, AppPermission::kDefaultsVersion);
        EXPECT_EQ(roles[i].permissions.first(), "dashboard");
        EXPECT_EQ(roles[i].id, AppRole::systemRoleId(roles[i].name));
    }
    // The loop compares ids through systemRoleId() on the expected side, so it would still pass if
    // the derivation changed. These literals pin the actual values.
    EXPECT_EQ(AppRole::systemRoleId("Admin"), "b9981aeb-bb40-5af7-8f66-7873c331537e");
    EXPECT_EQ(AppRole::systemRoleId("Shop Assistant"), "004ac285-6117-542b-8f2b-a2c8a695dd31");
    EXPECT_EQ(roles[0].permissions, AppPermission::allKeys());
    // Lists compare in order, so reordering these defaults fails as well as adding or dropping a
    // key.
    EXPECT_EQ(roles[5].permissions,
        (QStringList{"dashboard", "financePayroll", "staffHours", "staffRoster", "staffHoliday", "staffHoursAll"}));
    EXPECT_EQ(AppPermission::defaultsForRole("admin"), QStringList{"dashboard"}) << "names compare exactly";
    // Version 0 precedes every set of defaults, so the whole list counts as added; from the
    // current version nothing does.
    EXPECT_EQ(AppPermission::defaultsAddedSince("Bar", 0), AppPermission::defaultsForRole("Bar"));
    EXPECT_TRUE(AppPermission::defaultsAddedSince("Bar", AppPermission::kDefaultsVersion).isEmpty());
}

TEST(AppRole, Reading)
{
    const AppRole read = AppRole::fromMap(
        {{"id", "r1"}, {"name", "Cellar"}, {"permissions", QVariantList{"pos", "orders", "pos"}}});
    EXPECT_EQ(read.permissions, (QStringList{"pos", "orders"})) << "a repeated key reads once";
    EXPECT_EQ(read.permissionCount(), 2);
    EXPECT_FALSE(read.isSystem) << "a role without isSystem is a custom role";
    EXPECT_FALSE(read.defaultsVersion.has_value());
    EXPECT_EQ(AppRole::fromMap(read.toMap()), read);

    // A map without a permissions list is kept apart from one with an empty list: hasPermissions
    // records the difference, and toMap() leaves the field out again.
    const AppRole bare = AppRole::fromMap({{"id", "r2"}, {"name", "Bare"}});
    EXPECT_FALSE(bare.hasPermissions);
    EXPECT_TRUE(bare.permissions.isEmpty());
    EXPECT_FALSE(bare.toMap().contains("permissions"));

    // Index 4 is Bar in the seeded order. Its written defaultsVersion is expected to be 1, so
    // raising kDefaultsVersion means changing this expectation.
    AppRole system = AppRole::buildDefaultRoles()[4];
    EXPECT_EQ(AppRole::fromMap(system.toMap()), system);
    EXPECT_EQ(system.toMap().value("defaultsVersion"), QVariant(qint64(1)));

    // In turn: no id, an id that is not text, no name, a list holding a number, and permissions
    // given as plain text.
    const QVariantMap broken[] = {
        {{"name", "No id"}},
        {{"id", qint64(3)}, {"name", "Numeric id"}},
        {{"id", "r3"}},
        {{"id", "r3"}, {"name", "Bad key"}, {"permissions", QVariantList{"pos", qint64(1)}}},
        {{"id", "r3"}, {"name", "Not a list"}, {"permissions", "pos"}},
    };
    for (const QVariantMap& map : broken)
        EXPECT_THROW(AppRole::fromMap(map), Error) << map.value("name").toString().toStdString();
}

} // namespace
