/*
 * Checks the bar's name and tag, both as a stored value and as the rule that decides whether a
 * product belongs to the bar. Reading trims the fields and replaces unusable ones by defaults; the
 * rule then compares product titles with the name and product tags with the tag.
 */
#include "models/bar_identity.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(BarIdentity, TheStoredFormReadsEachFieldTrimmedAndABlankOneAsItsDefault)
{
    struct Row {
        const char* name;
        QVariantMap stored;
        BarIdentity read;
    };
    // Fields fall back separately: a blank name still keeps the tag "snug", and a lone name gets
    // the tag "Bar". A value that is not text counts as missing instead of failing the read.
    const QList<Row> rows{
        {"nothing stored", {}, BarIdentity()},
        {"both given", {{"barName", "The Snug"}, {"barTag", "snug"}}, {"The Snug", "snug"}},
        {"blank name", {{"barName", ""}, {"barTag", "snug"}}, {"Brindle's Bar", "snug"}},
        {"name of spaces", {{"barName", "   "}, {"barTag", " snug "}}, {"Brindle's Bar", "snug"}},
        {"trimmed", {{"barName", "  The Snug \t"}}, {"The Snug", "Bar"}},
        {"not text", {{"barName", qint64(7)}, {"barTag", QVariant()}}, BarIdentity()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BarIdentity::fromMap(row.stored), row.read);
    }
    const BarIdentity snug{"The Snug", "snug"};
    EXPECT_EQ(BarIdentity::fromMap(snug.toMap()), snug);
    EXPECT_EQ(BarIdentity().copyWith("The Snug", "snug"), snug);
    // Equal identities must hash alike, or the set below could hold "The Snug" twice.
    EXPECT_EQ(qHash(snug), qHash(BarIdentity{"The Snug", "snug"}));
    EXPECT_EQ((QSet<BarIdentity>{snug, BarIdentity(), snug}.size()), 2);
}

TEST(BarIdentity, TitlesAndTagsAreMatchedLooselyButWholeTagsAndNamesOnly)
{
    const BarIdentity& bar = BarIdentity::builtIn();
    struct Row {
        const char* title;
        QStringList tags;
        bool isBar;
    };
    // A curly apostrophe and capitals make no difference, but a space in place of the apostrophe
    // does. "Bar!" counts as the tag, while "bar stock" and "bar-tab" are different tags.
    const QList<Row> rows{
        {"BRINDLE\u2019S BAR \u2013 Speyside 12", {}, true},
        {"Brindle s bar gin", {}, false},
        {"Brindles Barn Dance", {}, true},
        {"Kestrel Gin", {"bar", "BAR", " Bar "}, true},
        {"Kestrel Gin", {"Bar!"}, true},
        {"Kestrel Gin", {"bar stock"}, false},
        {"Kestrel Gin", {"bar-tab"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(bar.isBarProduct(row.tags, row.title), row.isBar);
    }
    // An empty tag matches nothing, not even blank product tags, and a name made only of
    // punctuation matches no title.
    EXPECT_FALSE((BarIdentity{"Brindle's Bar", ""}).hasBarTag({"", " "}));
    EXPECT_FALSE((BarIdentity{"' - .", "Bar"}).isBarTitle("' - . anything"));
}

} // namespace
