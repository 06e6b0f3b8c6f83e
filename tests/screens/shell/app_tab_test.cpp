/*
 * Pins down the stored form of the shell's tabs: the exact JSON written, what is accepted when it
 * is read back, and the ids given to new tabs. Reading is strict, so that one bad entry empties
 * the whole list, and it restores id and pinned state but not the icon.
 */
#include "design/material_icons.h"
#include "models/app_tab.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ravelin;

TEST(AppTab, JsonFormKeepsItsKeyOrderAndReadsBackWithThePageIcon)
{
    const AppTab tab{QStringLiteral("id-1"), QStringLiteral("/orders"), QStringLiteral("Orders"),
        QStringLiteral("receipt_long_outlined"), true};
    // The comparison is byte for byte, so a change of key order or spacing fails it. The icon is
    // written as the code point of "receipt_long", the name without its "_outlined" ending.
    EXPECT_EQ(tab.toJson(),
        QByteArray(R"({"id":"id-1","path":"/orders","title":"Orders","iconCodePoint":)")
            + QByteArray::number(materialCodePoint("receipt_long"))
            + R"(,"iconFontFamily":"MaterialIcons","iconFontPackage":null,"isPinned":true})");
    const QList<AppTab> back = AppTab::listFromJson(AppTab::listToJson({tab, AppTab::create("dashboard", "/", "Home")}));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].id, "id-1");
    EXPECT_EQ(back[0].icon, AppTab::kPageIcon) << "stored icons are never read";
    EXPECT_TRUE(back[0].isPinned);
    EXPECT_FALSE(back[1].isPinned);
    EXPECT_EQ(AppTab::listToJson({}), "[]");
}

TEST(AppTab, AListIsReadWholeOrNotAtAll)
{
    const struct {
        const char* name;
        const char* text;
        qsizetype size;
    } rows[] = {
        {"pinned absent or null", R"([{"id":"a","path":"/","title":"D"},{"id":"b","path":"/x","title":"X","isPinned":null}])", 2},
        {"not JSON", "[{", 0},
        {"an object", R"({"id":"a","path":"/","title":"D"})", 0},
        {"numbers", "[1,2]", 0},
        {"an entry without id", R"([{"id":"a","path":"/","title":"D"},{"path":"/x","title":"X"}])", 0},
        {"a title that is no text", R"([{"id":"a","path":"/","title":3}])", 0},
        {"isPinned that is no flag", R"([{"id":"a","path":"/","title":"D","isPinned":"yes"}])", 0},
        {"empty text", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AppTab::listFromJson(QString::fromUtf8(row.text)).size(), row.size);
    }
}

TEST(AppTab, CreatedTabsHaveFreshVersionFourIds)
{
    const AppTab a = AppTab::create("web", "/a", "A");
    const AppTab b = AppTab::create("web", "/a", "A");
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.id.size(), 36);
    // A UUID in text form has groups of 8, 4, 4, 4 and 12 characters. Index 14 is 8 + 1 + 4 + 1,
    // the start of the third group, where the version digit stands.
    EXPECT_EQ(a.id[14], QChar('4'));
    EXPECT_FALSE(a.isPinned);
}
