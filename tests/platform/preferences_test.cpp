#include "platform/preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace ravelin::platform;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    QString path(const char* name = "device.ini") const { return dir.filePath(QString::fromLatin1(name)); }

    // A copy of the file read by a new object, so that values come from the text on
    // disk and not from anything cached in this process.
    Preferences readBack(const Preferences& written) const
    {
        const QString copy = path("copy.ini");
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(written.filePath(), copy));
        return Preferences(copy);
    }

    QTemporaryDir dir;
};

TEST_F(PreferencesTest, EveryTypeReadsBackFromTheFile)
{
    struct Row {
        const char* key;
        std::function<void(Preferences&)> write;
        std::function<void(const Preferences&)> check;
    };
    const auto text = [](const char* key, QString value) {
        return Row{key, [=](Preferences& p) { p.setString(QString::fromLatin1(key), value); },
                   [=](const Preferences& p) { EXPECT_EQ(p.getString(QString::fromLatin1(key)), value); }};
    };
    const auto list = [](const char* key, QStringList value) {
        return Row{key, [=](Preferences& p) { p.setStringList(QString::fromLatin1(key), value); },
                   [=](const Preferences& p) { EXPECT_EQ(p.getStringList(QString::fromLatin1(key)), value); }};
    };
    const auto integer = [](const char* key, qint64 value) {
        return Row{key, [=](Preferences& p) { p.setInt(QString::fromLatin1(key), value); },
                   [=](const Preferences& p) { EXPECT_EQ(p.getInt(QString::fromLatin1(key)), value); }};
    };
    const auto real = [](const char* key, double value) {
        return Row{key, [=](Preferences& p) { p.setDouble(QString::fromLatin1(key), value); },
                   [=](const Preferences& p) { EXPECT_EQ(p.getDouble(QString::fromLatin1(key)), value); }};
    };
    const auto flag = [](const char* key, bool value) {
        return Row{key, [=](Preferences& p) { p.setBool(QString::fromLatin1(key), value); },
                   [=](const Preferences& p) { EXPECT_EQ(p.getBool(QString::fromLatin1(key)), value); }};
    };
    const std::vector<Row> rows{
        integer("pos_scan_pause_ms", 120),
        integer("negative", -5),
        integer("largest", std::numeric_limits<qint64>::max()),
        real("stripe_fee_percent", 1.5),
        real("whole_double", 120.0),
        real("tiny", 1e-300),
        real("tenth", 0.1),
        flag("tip_prompt_enabled", true),
        flag("stripe_test_mode", false),
        text("shopify_store_url", QStringLiteral("shop.myshopify.com")),
        text("empty_text", QString()),
        text("commas", QStringLiteral("1 High Street, Leeds, LS1")),
        text("quotes_and_breaks", QStringLiteral("say \"hi\"\nthen; go = \\ back")),
        text("leading_at", QStringLiteral("@Invalid()")),
        text("padded", QStringLiteral("  padded  ")),
        text("looks_typed", QStringLiteral("int:5")),
        text("unicode", QStringLiteral("Caol Ila – 12 yo ü 🥃")),
        list("empty_list", {}),
        list("one_empty_text", {QString()}),
        list("stock_take_notification_emails",
             {QStringLiteral("a@example.com"), QStringLiteral("b,c"), QStringLiteral("\"q\"")}),
    };

    Preferences written(path());
    for (const Row& row : rows)
        row.write(written);
    const Preferences fresh = readBack(written);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(fresh.contains(QString::fromLatin1(row.key)));
        row.check(fresh);
    }
    EXPECT_EQ(fresh.keys().size(), qsizetype(rows.size()));
}

TEST_F(PreferencesTest, AbsentDiffersFromEmpty)
{
    Preferences prefs(path());
    prefs.setString(QStringLiteral("empty_text"), QString());
    prefs.setStringList(QStringLiteral("empty_list"), {});
    const Preferences fresh = readBack(prefs);

    EXPECT_FALSE(fresh.contains(QStringLiteral("shopify_store_url")));
    EXPECT_EQ(fresh.getString(QStringLiteral("shopify_store_url")), std::nullopt);
    EXPECT_EQ(fresh.getStringList(QStringLiteral("shopify_store_url")), std::nullopt);
    EXPECT_TRUE(fresh.contains(QStringLiteral("empty_text")));
    EXPECT_EQ(fresh.getString(QStringLiteral("empty_text")), QString());
    EXPECT_TRUE(fresh.contains(QStringLiteral("empty_list")));
    EXPECT_EQ(fresh.getStringList(QStringLiteral("empty_list")), QStringList());
}

TEST_F(PreferencesTest, AGetterOfAnotherTypeGivesNothing)
{
    Preferences prefs(path());
    prefs.setDouble(QStringLiteral("fraction"), 2.5);
    prefs.setDouble(QStringLiteral("whole_double"), 120.0);
    prefs.setInt(QStringLiteral("integer"), 120);
    prefs.setString(QStringLiteral("number_text"), QStringLiteral("5"));
    prefs.setString(QStringLiteral("true_text"), QStringLiteral("true"));
    prefs.setBool(QStringLiteral("flag"), true);
    prefs.setStringList(QStringLiteral("list"), {QStringLiteral("a")});
    const Preferences fresh = readBack(prefs);

    EXPECT_EQ(fresh.getInt(QStringLiteral("fraction")), std::nullopt);
    EXPECT_EQ(fresh.getInt(QStringLiteral("whole_double")), std::nullopt) << "120.0 is not an integer";
    EXPECT_EQ(fresh.getDouble(QStringLiteral("whole_double")), 120.0);
    EXPECT_EQ(fresh.getInt(QStringLiteral("integer")), 120);
    EXPECT_EQ(fresh.getDouble(QStringLiteral("integer")), std::nullopt) << "120 is not a fractional number";
    EXPECT_EQ(fresh.getInt(QStringLiteral("number_text")), std::nullopt);
    EXPECT_EQ(fresh.getBool(QStringLiteral("true_text")), std::nullopt);
    EXPECT_EQ(fresh.getString(QStringLiteral("flag")), std::nullopt);
    EXPECT_EQ(fresh.getString(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(fresh.getStringList(QStringLiteral("number_text")), std::nullopt);
}

TEST_F(PreferencesTest, RemoveDeletesFromTheFileAndDevicesKeepTheirOwnFiles)
{
    Preferences till(path("till.ini"));
    Preferences bar(path("bar.ini"));
    till.setBool(QStringLiteral("bar_tab_mode"), false);
    till.setInt(QStringLiteral("ui_zoom_steps"), 3);
    bar.setBool(QStringLiteral("bar_tab_mode"), true);

    till.remove(QStringLiteral("ui_zoom_steps"));
    const Preferences fresh = readBack(till);
    EXPECT_EQ(fresh.keys(), QStringList{QStringLiteral("bar_tab_mode")});
    EXPECT_EQ(fresh.getBool(QStringLiteral("bar_tab_mode")), false);
    EXPECT_EQ(Preferences(path("bar.ini")).getBool(QStringLiteral("bar_tab_mode")), true);
}

} // namespace
