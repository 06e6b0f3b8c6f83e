/*
 * Checks that LocationRoleConfig survives a trip through its stored text, picks default locations
 * by role, and reads damaged text as an empty configuration. withRole and withDefault return a new
 * configuration, so calls chain and earlier values stay unchanged. A default counts only for a
 * location that holds the role.
 */
#include "models/location_role_config.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(LocationRoleConfig, RolesKeepInsertionOrderThroughTheStoredText)
{
    // The ids go in as 9, 1, 5 because that is not sorted order: Qt's JSON objects sort their
    // keys, so a plain object would give them back as 1, 5, 9.
    const LocationRoleConfig config = LocationRoleConfig{}
                                          .withRole("gid://L/9", LocationRole::bar)
                                          .withRole("gid://L/1", LocationRole::shop)
                                          .withRole("gid://L/5", LocationRole::shop)
                                          .withRole("gid://L/9", LocationRole::warehouse);
    ASSERT_EQ(config.roles.size(), 3);
    EXPECT_EQ(config.roles[0].first, "gid://L/9"); // a changed role keeps its place
    EXPECT_EQ(config.roles[0].second, LocationRole::warehouse);
    const LocationRoleConfig read = LocationRoleConfig::fromJson(config.toJson());
    EXPECT_EQ(read, config);
    EXPECT_EQ(read.locationsForRole(LocationRole::shop), (QStringList{"gid://L/1", "gid://L/5"}));
}

TEST(LocationRoleConfig, DefaultForRoleFallsBackToTheFirstLocationWithTheRole)
{
    const LocationRoleConfig config = LocationRoleConfig{}
                                          .withRole("a", LocationRole::shop)
                                          .withRole("b", LocationRole::shop)
                                          .withDefault(LocationRole::shop, "b")
                                          .withDefault(LocationRole::bar, "a"); // a is no bar: ignored
    EXPECT_EQ(config.defaultShopId(), "b");
    EXPECT_EQ(config.defaultBarId(), std::nullopt);
    // Only a is allowed here, so the default b is passed over; an empty set allows no location.
    EXPECT_EQ(config.defaultForRole(LocationRole::shop, QSet<QString>{"a"}), "a");
    EXPECT_EQ(config.defaultForRole(LocationRole::shop, QSet<QString>{}), std::nullopt);
    // Taking the role from b also drops b as the shop default.
    const LocationRoleConfig removed = config.withRole("b", std::nullopt);
    EXPECT_FALSE(removed.defaultEntry(LocationRole::shop).has_value());
    EXPECT_EQ(removed.defaultShopId(), "a");
}

TEST(LocationRoleConfig, UnreadableTextGivesTheEmptyConfiguration)
{
    // The last text is valid JSON, but office is no known role, so both its entries are dropped.
    for (const char* text : {"", "not json", "[1]", R"({"roles":{"x":"office"},"defaults":{"office":"x"}})"}) {
        const LocationRoleConfig config = LocationRoleConfig::fromJson(text);
        EXPECT_TRUE(config.roles.isEmpty()) << text;
        EXPECT_TRUE(config.defaults.isEmpty()) << text;
        EXPECT_EQ(config.schemaVersion, 1);
        EXPECT_FALSE(config.migratedFromLegacy);
    }
}
