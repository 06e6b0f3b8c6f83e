/*
 * Checks the bar menu configuration: menus that hold sections, which in turn list product types.
 * The tests start from defaults(), whose sections list no types, and derive changed copies with
 * withTypeAssignedTo() and withSectionAdded(). Those calls signal "nothing to do" by returning an
 * equal configuration, so many checks compare whole values. The stored form is tested in both
 * directions, including entries that are skipped and ones that fail the read.
 */
#include "models/bar/bar_menu_config.h"

#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Finds a section by menu id and exact heading, or gives nullptr. The pointer leads into the given
// configuration, so that must outlive it and stay unchanged; passing a temporary would leave it
// dangling.
const BarMenuSection* sectionOf(const BarMenuConfig& config, const QString& menu, const QString& heading)
{
    // Both loops bind by reference, because the address of a copied section would be invalid after
    // the return.
    for (const BarMenuDef& m : config.menus) {
        for (const BarMenuSection& s : m.sections) {
            if (m.id == menu && s.heading == heading)
                return &s;
        }
    }
    return nullptr;
}

TEST(BarMenuConfig, TheDefaultHoldsTwoMenusOfTwentyFourSectionsWordForWord)
{
    const BarMenuConfig config = BarMenuConfig::defaults();
    ASSERT_EQ(config.menus.size(), 2);
    const BarMenuDef& whisky = config.menus[0];
    const BarMenuDef& other = config.menus[1];
    EXPECT_EQ(whisky.id, "whisky");
    EXPECT_EQ(whisky.title, "Whisky Menu");
    EXPECT_EQ(whisky.subtitle, "All prices are for a single shot of 25ml");
    EXPECT_EQ(whisky.disclaimer,
        "Please note we periodically reprint these menus and some drams may not be available and others not listed");
    EXPECT_EQ(other.id, "other");
    EXPECT_EQ(other.title, "Everything except Whisky Menu");
    EXPECT_EQ(other.subtitle, "All prices are for a single shot of 25ml unless stated");
    EXPECT_EQ(other.disclaimer, whisky.disclaimer);
    EXPECT_EQ(whisky.sections.size(), 24);
    EXPECT_EQ(other.sections.size(), 24);
    EXPECT_EQ(whisky.sections[1].groupHeading, QString("Single Malt \u2014 Independent Bottlers"));
    EXPECT_EQ(whisky.sections[0].heading, "Blend / Blended Malt / Grain");
    EXPECT_EQ(whisky.sections.last().heading, "French");
    EXPECT_EQ(other.sections[9].heading, "Thai Spirits");
    // A section outside any group has no group heading at all, as opposed to an empty one.
    EXPECT_FALSE(other.sections[9].groupHeading);
    EXPECT_EQ(other.sections.last().heading, "Nibbles");
    EXPECT_EQ(other.sections[22].groupHeading, QString("Wine"));
    // Types are assigned later by the user of the configuration. The assignment test relies on
    // this when it expects removal to lead back to defaults().
    for (const BarMenuDef& menu : config.menus)
        for (const BarMenuSection& section : menu.sections)
            EXPECT_TRUE(section.productTypes.isEmpty());
}

TEST(BarMenuConfig, TheStoredFormLeavesOutEmptyPartsAndSkipsWhatIsNoMenu)
{
    BarMenuConfig config = BarMenuConfig::defaults();
    config.menus[0].sections[0].productTypes = {"Whisky - Blend"};
    const QVariantMap map = config.toMap();
    EXPECT_EQ(BarMenuConfig::fromMap(map), config);
    const QVariantMap firstSection = map["menus"].toList()[0].toMap()["sections"].toList()[0].toMap();
    EXPECT_EQ(firstSection["productTypes"], QVariantList{"Whisky - Blend"});
    // Section 9 of the second menu, Thai Spirits, has neither types nor a group, so both fields
    // are left out when writing.
    const QVariantMap noTypes = map["menus"].toList()[1].toMap()["sections"].toList()[9].toMap();
    EXPECT_FALSE(noTypes.contains("productTypes"));
    EXPECT_FALSE(noTypes.contains("groupHeading"));

    // The number 3 among the menus and the text "y" among the sections are not maps and are passed
    // over. What remains is menu "x" with one section, and its missing title reads as empty.
    const QVariantMap stored{{"menus", QVariantList{qint64(3), QVariantMap{{"id", "x"}, {"sections", QVariantList{"y",
                                           QVariantMap{{"heading", "Rum"}}}}}}}};
    const BarMenuConfig read = BarMenuConfig::fromMap(stored);
    ASSERT_EQ(read.menus.size(), 1);
    EXPECT_EQ(read.menus[0].title, "");
    ASSERT_EQ(read.menus[0].sections.size(), 1);
    EXPECT_EQ(read.menus[0].sections[0].heading, "Rum");
    EXPECT_TRUE(BarMenuConfig::fromMap({}).menus.isEmpty());
    // A map that lacks its id or heading is an error, unlike an entry that is no map, which is
    // skipped.
    EXPECT_THROW(BarMenuConfig::fromMap({{"menus", QVariantList{QVariantMap{{"title", "No id"}}}}}), Error);
    EXPECT_THROW(
        BarMenuConfig::fromMap({{"menus", QVariantList{QVariantMap{{"id", "x"}, {"sections", QVariantList{QVariantMap{}}}}}}}),
        Error);
}

TEST(BarMenuConfig, ATypeIsListedByOneSectionAtMost)
{
    BarMenuConfig config = BarMenuConfig::defaults();
    config = config.withTypeAssignedTo("Whisky - Islay", QString("Speyside"), QString("whisky"));
    EXPECT_EQ(sectionOf(config, "whisky", "Speyside")->productTypes, QStringList{"Whisky - Islay"});

    // The type is matched trimmed and without regard to case, so it leaves Speyside although it is
    // spelt differently. Islay then stores the new spelling without the trailing space.
    const BarMenuConfig moved = config.withTypeAssignedTo("whisky - islay ", QString("Islay"), QString("whisky"));
    EXPECT_TRUE(sectionOf(moved, "whisky", "Speyside")->productTypes.isEmpty());
    EXPECT_EQ(sectionOf(moved, "whisky", "Islay")->productTypes, QStringList{"whisky - islay"});

    // Assigning a type to the section that already lists it keeps the earlier spelling.
    EXPECT_EQ(moved.withTypeAssignedTo("WHISKY - ISLAY", QString("Islay"), QString("whisky")), moved)
        << "already listed there, in any case";
    EXPECT_EQ(moved.withTypeAssignedTo("   ", QString("Islay"), QString("whisky")), moved);
    EXPECT_EQ(moved.withTypeAssignedTo("Whisky - Islay", std::nullopt, std::nullopt), BarMenuConfig::defaults())
        << "no target takes it out of every section";
    // Removal comes first, and no section is headed "islay" in lower case, so the type ends up
    // nowhere.
    EXPECT_EQ(moved.withTypeAssignedTo("Whisky - Islay", QString("islay"), QString("whisky")), BarMenuConfig::defaults())
        << "the target heading is compared exactly";
}

TEST(BarMenuConfig, ASectionIsAddedOnceToItsMenuOnly)
{
    const BarMenuConfig config = BarMenuConfig::defaults();
    // The heading is compared trimmed and without case here, so " islay " counts as the existing
    // Islay. This is looser than the exact match used when assigning a type.
    EXPECT_EQ(config.withSectionAdded("whisky", {std::nullopt, " islay ", {}}), config);
    EXPECT_EQ(config.withSectionAdded("nowhere", {std::nullopt, "Mezcal", {}}), config);
    const BarMenuConfig added = config.withSectionAdded("other", {QString("Agave"), "Mezcal", {}});
    // One more than the default 24, added at the end; the other menu is untouched.
    ASSERT_EQ(added.menus[1].sections.size(), 25);
    EXPECT_EQ(added.menus[1].sections.last(), (BarMenuSection{QString("Agave"), "Mezcal", {}}));
    EXPECT_EQ(added.menus[0], config.menus[0]);
}

} // namespace
