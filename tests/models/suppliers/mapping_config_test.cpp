/*
 * Builds mapping configurations step by step and checks how their lists and maps of names change,
 * how a distillery name is resolved and how the stored form is read. The adding and removing calls
 * leave the object alone and return a copy, so they can be chained, and a refused change gives
 * back an equal configuration. Resolution works on the alias map that withDistilleryAlias and
 * withCanonical fill. The last two tests take a configuration to a map and back, then read maps
 * with a value of the wrong kind.
 */
#include "models/suppliers/mapping_config.h"

#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(MappingConfig, StartsWithTheBuiltInNames)
{
    const MappingConfig config;
    // A change to the built-in lists has to be matched here and in the stored-form test, which
    // counts 46 and 178 again.
    EXPECT_EQ(config.independentBottlers.size(), 46);
    EXPECT_EQ(config.knownDistilleries.size(), 178);
    EXPECT_EQ(config.independentBottlers.first(), "Gordon & MacPhail");
    EXPECT_EQ(config.knownDistilleries.last(), "Rampur");
    EXPECT_TRUE(config.distilleryAliases.isEmpty());
    EXPECT_TRUE(config.supplierPrefixes.isEmpty());
    EXPECT_TRUE(config.supplierSubstitutions.isEmpty());
}

TEST(MappingConfig, ListsRefuseDuplicatesIgnoringCaseAndRemoveExactly)
{
    const MappingConfig config;
    // Adding ignores case and removing does not, so "blind summit" is refused as a duplicate of
    // "Blind Summit" and yet does not remove it.
    EXPECT_EQ(config.withIndependentBottler("blind summit"), config);
    EXPECT_EQ(config.removeIndependentBottler("blind summit"), config) << "removal is exact";
    EXPECT_FALSE(config.removeIndependentBottler("Blind Summit").independentBottlers.contains("Blind Summit"));
    EXPECT_EQ(config.withKnownDistillery("ARDBEG"), config);
    EXPECT_EQ(config.withKnownDistillery("Daftmill Farm").knownDistilleries.last(), "Daftmill Farm");
    EXPECT_EQ(config.removeKnownDistillery("ardbeg"), config);
    EXPECT_FALSE(config.removeKnownDistillery("Ardbeg").knownDistilleries.contains("Ardbeg"));
}

TEST(MappingConfig, AliasesAndCanonicals)
{
    const MappingConfig config = MappingConfig().withDistilleryAlias("Caol Ila", "CI");
    EXPECT_EQ(config.distilleryAliases, (QMap<QString, QStringList>{{"Caol Ila", {"CI"}}}));
    EXPECT_EQ(config.withDistilleryAlias("Caol Ila", "ci"), config);
    EXPECT_EQ(config.withDistilleryAlias("Caol Ila", "Coal Ila").distilleryAliases.value("Caol Ila"),
        (QStringList{"CI", "Coal Ila"}));

    // The last alias takes its canonical with it; so does removing an alias from a
    // canonical that had none.
    EXPECT_TRUE(config.removeDistilleryAlias("Caol Ila", "CI").distilleryAliases.isEmpty());
    EXPECT_EQ(config.removeDistilleryAlias("Caol Ila", "ci"), config) << "removal is exact";
    const MappingConfig bare = MappingConfig().withCanonical("Port Ellen");
    EXPECT_EQ(bare.distilleryAliases, (QMap<QString, QStringList>{{"Port Ellen", {}}}));
    EXPECT_EQ(bare.withCanonical("Port Ellen"), bare);
    EXPECT_TRUE(bare.removeDistilleryAlias("Port Ellen", "PE").distilleryAliases.isEmpty());
    EXPECT_EQ(bare.withCanonical("port ellen").distilleryAliases.size(), 2) << "canonicals are keys, case and all";
    EXPECT_TRUE(config.withoutCanonical("Caol Ila").distilleryAliases.isEmpty());
    EXPECT_EQ(config.withoutCanonical("Ardbeg"), config);
}

TEST(MappingConfig, ResolvesANameToTheFirstCanonicalInKeyOrder)
{
    // "GS" and "gs" can both stand here because they belong to different canonicals; the duplicate
    // check looks at one canonical's own aliases.
    const MappingConfig config = MappingConfig()
                                     .withDistilleryAlias("Glen Scotia", "GS")
                                     .withDistilleryAlias("Glengyle", "Mitchell's")
                                     .withDistilleryAlias("Glen Garioch", "gs");
    EXPECT_EQ(config.resolveDistillery("  mitchell'S "), "Glengyle");
    EXPECT_EQ(config.resolveDistillery("GLENGYLE"), "Glengyle");
    // "Glen Garioch" comes before "Glen Scotia" in key order, whatever order they came in.
    EXPECT_EQ(config.resolveDistillery("GS"), "Glen Garioch");
    EXPECT_EQ(config.resolveDistillery("   "), std::nullopt);
    // Ardbeg is a built-in known distillery, yet nothing is found: the lookup goes through
    // canonicals and their aliases, not knownDistilleries.
    EXPECT_EQ(config.resolveDistillery("Ardbeg"), std::nullopt);
}

TEST(MappingConfig, SubstitutionsReplaceByTheirExactText)
{
    MappingConfig config = MappingConfig().withSupplierSubstitution("S", "GG", "Glen").withSupplierSubstitution("S", "BR", "Bruich");
    // The second "GG" takes the place of the first, while "gg" counts as another text and gets its
    // own entry.
    config = config.withSupplierSubstitution("S", "GG", "Glengassaugh").withSupplierSubstitution("S", "gg", "other");
    EXPECT_EQ(config.substitutionsOf("S"), (NameSubstitutions{{"BR", "Bruich"}, {"GG", "Glengassaugh"}, {"gg", "other"}}));
    config = config.removeSupplierSubstitution("S", "GG").removeSupplierSubstitution("S", "BR");
    EXPECT_EQ(config.substitutionsOf("S"), (NameSubstitutions{{"gg", "other"}}));
    // Taking out a supplier's last substitution drops the supplier's key as well, so no empty
    // entry is left behind.
    EXPECT_FALSE(config.removeSupplierSubstitution("S", "gg").supplierSubstitutions.contains("S"));
}

TEST(MappingConfig, StoredFormKeepsEmptyListsAndBringsBackOnlyMissingOnes)
{
    MappingConfig config = MappingConfig().withDistilleryAlias("W.L. Weller", "Weller");
    config.supplierPrefixes.insert("S", {"ACME "});
    const QVariantMap map = config.toMap();
    EXPECT_FALSE(map.contains("supplierSubstitutions"));
    EXPECT_EQ(MappingConfig::fromMap(map), config);
    const MappingConfig withSubstitution = config.withSupplierSubstitution("S", "GG", "Glengassaugh");
    EXPECT_EQ(MappingConfig::fromMap(withSubstitution.toMap()), withSubstitution);

    QVariantMap bare = map;
    bare.remove("knownDistilleries");
    EXPECT_EQ(MappingConfig::fromMap(bare).knownDistilleries.size(), 178);
    // A missing key and an empty list mean different things: without the key the 178 built-in
    // names come back, while a stored empty list stays empty.
    bare.insert("knownDistilleries", QVariantList());
    bare.remove("independentBottlers");
    const MappingConfig read = MappingConfig::fromMap(bare);
    EXPECT_TRUE(read.knownDistilleries.isEmpty());
    EXPECT_EQ(read.independentBottlers.size(), 46);
    EXPECT_TRUE(MappingConfig::fromMap({}).supplierSubstitutions.isEmpty());
}

TEST(MappingConfig, AStoredValueOfAnotherKindFailsTheRead)
{
    // One wrong entry is enough for the whole read to throw, such as the 3 beside "Ardbeg", an
    // alias given as plain text instead of a list, or a number as a replacement. Such values are
    // neither converted nor dropped.
    const QVariantMap wrong[] = {
        {{"knownDistilleries", QVariantList{"Ardbeg", 3}}},
        {{"independentBottlers", "Blind Summit"}},
        {{"distilleryAliases", QVariantMap{{"Caol Ila", "CI"}}}},
        {{"supplierPrefixes", QVariantList()}},
        {{"supplierSubstitutions", QVariantMap{{"S", QVariantMap{{"GG", 1}}}}}},
    };
    for (const QVariantMap& map : wrong) {
        // These maps have a single key, so firstKey tells which row failed.
        SCOPED_TRACE(map.firstKey().toStdString());
        EXPECT_THROW(MappingConfig::fromMap(map), Error);
    }
}

} // namespace
