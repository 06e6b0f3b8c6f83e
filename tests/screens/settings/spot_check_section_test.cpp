/*
 * Exercises the spot check settings on the Stock tab, from clicks and typing through to the stored
 * document and back to the controls. openLoaded() brings up the tab and waits until the settings
 * have been read; tests then change one control and wait for the write to show in the document,
 * the provider or the section. Direct writes to the same document play the part of another device.
 * The tests hold the section to writing just the field that was changed and to keeping what others
 * stored.
 */
#include "providers/stock/spot_check_config_provider.h"
#include "screens/settings/spot_check_section.h"
#include "screens/settings/stock_tab.h"
#include "settings_fixture.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

// Tests address the rows by position, so the order matters: row 0 is the shop floor and row 1 the
// bar.
const QList<ShopifyLocation> kSpotCheckLocations{{"loc-shop", "Shop floor", true}, {"loc-bar", "Bar", true}};

class SpotCheckSectionTest : public SettingsFixture {
protected:
    QString path() const { return collection("config") + "/spotCheck"; }
    QVariantMap spotCheck() { return await(store->get(path())).data; }
    // Looked up afresh at each call, so no test keeps a pointer to a section that may have been
    // rebuilt.
    settings::SpotCheckSection* section() const
    {
        return screen->tab("Stock")->findChild<settings::SpotCheckSection*>();
    }
    // False from an invalidation until the settings have been read again.
    bool loaded() const { return container->read(spotCheckConfigProvider).has_value(); }
    // Two things must be true before a test may click: the provider holds the settings, and the
    // section has enabled its controls in response.
    void openLoaded(QList<ShopifyLocation> locations = kSpotCheckLocations)
    {
        open(std::move(locations));
        screen->tabs()->setCurrentIndex(int(settings::SettingsScreen::tabTitles().indexOf("Stock")));
        settle();
        ASSERT_TRUE(processUntil([&] { return loaded() && section()->dayChip(1)->isEnabled(); }));
    }
    // Waits until the section shows the stored settings after a write.
    void waitFor(const std::function<bool()>& condition) { ASSERT_TRUE(processUntil(condition)); }
    void saveCount(const QString& typed)
    {
        // Typed keys are added to the text already there, so without clearing, "25" typed after
        // "10" would not read as 25. The save button must then appear because of the typing.
        section()->itemCount()->clear();
        QTest::keyClicks(section()->itemCount(), typed);
        ASSERT_TRUE(section()->saveButton()->isVisible());
        section()->saveButton()->click();
    }
};

TEST_F(SpotCheckSectionTest, ControlsStayDisabledUntilTheSettingsAreRead)
{
    openLoaded();
    // Puts the provider back to unread. The event loop does not run before the checks below, so
    // the new section is seen while it is still waiting for the settings.
    container->invalidate(spotCheckConfigProvider);
    settings::SpotCheckSection fresh(*container);
    EXPECT_FALSE(loaded());
    EXPECT_FALSE(fresh.dayChip(3)->isEnabled());
    EXPECT_FALSE(fresh.itemCount()->isEnabled());
    for (settings::SwitchRow* row : fresh.locationRows())
        EXPECT_FALSE(row->isEnabled());
    ASSERT_TRUE(processUntil([&] { return fresh.dayChip(3)->isEnabled(); }));
    // Nothing has been stored, so this is the default count.
    EXPECT_EQ(fresh.itemCount()->text(), "10");
}

TEST_F(SpotCheckSectionTest, TheItemCountIsClampedAndUnreadableTextSavesTen)
{
    openLoaded();
    const struct {
        const char* typed;
        qint64 stored;
    } rows[] = {{"99", 50}, {"0", 1}, {"abc", 10}, {"25", 25}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        saveCount(row.typed);
        EXPECT_FALSE(section()->saveButton()->isVisible());
        waitFor([&] { return spotCheck().value("itemCount") == QVariant(row.stored); });
        // The field must end up with the stored number rather than the typed one, so 99 turns into
        // 50 on the screen as well.
        waitFor([&] { return section()->itemCount()->text() == QString::number(row.stored); });
    }
}

TEST_F(SpotCheckSectionTest, EachChangeMergesItsOwnFieldOverWhatAnotherDeviceStored)
{
    // "loc-far" is not among the locations this device shows, so no switch stands for it; it must
    // survive changes made here all the same.
    await(store->set(path(), {{"enabledLocationIds", QVariantList{"loc-far"}}, {"itemCount", 25},
                                 {"enabledDays", QVariantList{1, 3}}}));
    openLoaded();
    EXPECT_EQ(section()->itemCount()->text(), "25");
    EXPECT_TRUE(section()->dayChip(3)->isChecked());
    EXPECT_FALSE(section()->dayChip(2)->isChecked());

    // Another device adds a location and a day after this one read the settings.
    await(store->merge(path(), {{"enabledLocationIds", QVariantList{"loc-far", "loc-other"}},
                                   {"enabledDays", QVariantList{1, 3, 6}}}));
    // Switches the bar on. Writing back the list this device read would store "loc-far" and
    // "loc-bar" and lose "loc-other"; the change has to be applied to the list as it is stored
    // now.
    section()->locationRows()[1]->toggle()->click();
    waitFor([&] { return spotCheck().value("enabledLocationIds").toStringList().contains("loc-bar"); });
    // Likewise for days: taking 3 out of the stored 1, 3, 6 leaves 1, 6, whereas the list read at
    // the start would have left only 1.
    section()->dayChip(3)->click();
    waitFor([&] { return !spotCheck().value("enabledDays").toList().contains(3); });

    const QVariantMap stored = spotCheck();
    EXPECT_EQ(stored.value("enabledLocationIds").toStringList(), QStringList({"loc-far", "loc-other", "loc-bar"}));
    EXPECT_EQ(stored.value("enabledDays").toList(), QVariantList({1, 6}));
    EXPECT_EQ(stored.value("itemCount"), QVariant(25));
    EXPECT_TRUE(section()->locationRows()[1]->isOn());
    EXPECT_FALSE(section()->locationRows()[0]->isOn());
}

TEST_F(SpotCheckSectionTest, DayChipsStoreTheirListInOrderAndANewDocumentGetsTheWholeList)
{
    openLoaded();
    // Nothing stored yet: the defaults are Monday to Saturday, and the first change
    // must store the rest of them, not just take Monday out of an absent list.
    section()->dayChip(1)->click();
    waitFor([&] { return spotCheck().contains("enabledDays"); });
    EXPECT_EQ(spotCheck().value("enabledDays").toList(), QVariantList({2, 3, 4, 5, 6}));
    // The count still comes from the default, and changing a day must not write it into the
    // document.
    EXPECT_FALSE(spotCheck().contains("itemCount"));

    // Monday is put back after the other days and Sunday added last, yet the list below must read
    // 1 to 7, so days are kept in ascending order and not in the order of clicking.
    section()->dayChip(1)->click();
    waitFor([&] { return spotCheck().value("enabledDays").toList().size() == 6; });
    section()->dayChip(7)->click();
    waitFor([&] { return spotCheck().value("enabledDays").toList().size() == 7; });
    EXPECT_EQ(container->read(spotCheckConfigProvider)->enabledDays, QList<int>({1, 2, 3, 4, 5, 6, 7}));

    for (int day = 1; day <= 7; ++day) {
        section()->dayChip(day)->click();
        // Each click waits until the chip shows the change and the settings are loaded again, so
        // the next click starts from the latest list.
        waitFor([&] { return !section()->dayChip(day)->isChecked() && loaded(); });
    }
    waitFor([&] { return spotCheck().value("enabledDays").toList().isEmpty(); });
    // A stored empty list means no days. It must not be taken for an absent one, which would bring
    // back Monday to Saturday.
    EXPECT_TRUE(container->read(spotCheckConfigProvider)->enabledDays.isEmpty());
}

TEST_F(SpotCheckSectionTest, ATypedCountSurvivesAChipChangeUntilSaved)
{
    openLoaded();
    section()->itemCount()->clear();
    QTest::keyClicks(section()->itemCount(), "7");
    // Changing a day stores it and refreshes the settings while the count is still being edited.
    // The refresh must not overwrite the typed 7, nor may the write take it along.
    section()->dayChip(7)->click();
    waitFor([&] { return container->read(spotCheckConfigProvider)->enabledDays.contains(7); });
    EXPECT_EQ(section()->itemCount()->text(), "7");
    EXPECT_TRUE(section()->saveButton()->isVisible());
    EXPECT_FALSE(spotCheck().contains("itemCount"));
}

TEST_F(SpotCheckSectionTest, WithoutLocationsTheSectionSaysSoAndTheRestStillWorks)
{
    // With no locations there are no switches, only a message in their place; saving a count must
    // not depend on them.
    openLoaded({});
    EXPECT_TRUE(section()->noLocations()->isVisible());
    EXPECT_EQ(section()->noLocations()->text(), "No locations loaded.");
    EXPECT_TRUE(section()->locationRows().isEmpty());
    saveCount("12");
    waitFor([&] { return spotCheck().value("itemCount") == QVariant(12); });
}

} // namespace
