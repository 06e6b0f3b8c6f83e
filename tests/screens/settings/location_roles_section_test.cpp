/*
 * Exercises the section that gives locations a role and picks a default where several share one. A
 * fixed location list and a recording push hook stand in for the real providers. Tests choose
 * entries in the combo boxes, then read the shop location id, the preferences and what the hook
 * recorded. Preferences must be set before open(), which starts the container and builds the
 * section. Rows are rebuilt after a choice, so boxes are looked up again instead of being kept.
 */
#include "settings_fixture.h"

#include "providers/config_push_hook.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/accounts/location_roles_provider.h"
#include "screens/settings/location_roles_section.h"
#include "support/core/recording_push_hook.h"
#include "support/wait.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

using namespace ravelin;
using settings::LocationRolesSection;

namespace {

// The third location is inactive: it is listed with "(inactive)" after its name and can still be
// given a role.
const QList<ShopifyLocation> kLocations = {
    {"gid://L/1", "High Street", true},
    {"gid://L/2", "Back Bar", true},
    {"gid://L/3", "Unit 4", false},
};

class LocationsSection : public test::SignedInStore {
protected:
    // The factory captures the list by value, because the parameter is gone once open() has
    // returned.
    void open(QList<ShopifyLocation> locations = kLocations)
    {
        start({
            state::overrideWithValue<std::shared_ptr<ConfigPushHook>>(configPushHookProvider, hook),
            state::overrideProvider(locationsProvider,
                std::function<std::unique_ptr<LocationsNotifier>(state::Ref&)>(
                    [locations](state::Ref&) { return std::make_unique<test::FixedLocations>(locations); })),
        });
        section = std::make_unique<LocationRolesSection>(*container);
        section->resize(600, 500);
        section->show();
        test::processFor(20);
    }
    void TearDown() override
    {
        section.reset();
        SignedInStore::TearDown();
    }
    // Finds a row by object name and property value, skipping hidden ones. isVisibleTo() asks
    // about visibility within the section, whatever the state of the window around it. A null
    // result means there is no such row, and several tests rely on that.
    QWidget* rowOf(const char* name, const char* key, const QString& value) const
    {
        for (QWidget* row : section->findChildren<QWidget*>(name))
            if (row->isVisibleTo(section.get()) && row->property(key).toString() == value)
                return row;
        return nullptr;
    }
    QComboBox* roleBox(const QString& id) const
    {
        QWidget* row = rowOf("locationRow", "locationId", id);
        return row ? row->findChild<QComboBox*>() : nullptr;
    }
    QComboBox* defaultBox(const QString& role) const
    {
        QWidget* row = rowOf("defaultRow", "role", role);
        return row ? row->findChild<QComboBox*>() : nullptr;
    }
    void choose(QComboBox* box, const QString& label)
    {
        ASSERT_NE(box, nullptr);
        const int index = box->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        emit box->activated(index);
        test::processFor(5); // rebuilt rows are shown from the event loop
    }
    bool shows(const QString& text) const
    {
        for (QLabel* label : section->findChildren<QLabel*>())
            if (label->isVisibleTo(section.get()) && label->text() == text)
                return true;
        return false;
    }
    // nullopt means that no location has been settled on as the shop.
    std::optional<QString> shopId() { return container->read(shopLocationIdProvider); }

    std::shared_ptr<test::RecordingPushHook> hook = std::make_shared<test::RecordingPushHook>();
    std::unique_ptr<LocationRolesSection> section;
};

TEST_F(LocationsSection, TheOlderShopAndBarSettingsBecomeRolesAfterTheFirstFrame)
{
    prefs->setString("shop_location_id", "gid://L/1");
    prefs->setString("bar_location_id", "gid://L/2");
    open();
    // The roles appear only after the first frame, so the box is tested for null before its text
    // is read.
    ASSERT_TRUE(test::processUntil([&] { return roleBox("gid://L/2") && roleBox("gid://L/2")->currentText() == "Bar"; }));
    EXPECT_EQ(roleBox("gid://L/1")->currentText(), "Shop");
    EXPECT_EQ(roleBox("gid://L/3")->currentText(), "\u2014 none \u2014");
    EXPECT_TRUE(shows("Unit 4 (inactive)"));
    const LocationRoleConfig& config = container->read(locationRolesProvider);
    // The carried-over locations also become the defaults of their roles, not just holders of
    // them.
    EXPECT_EQ(config.defaultEntry(LocationRole::shop), "gid://L/1");
    EXPECT_EQ(config.defaultEntry(LocationRole::bar), "gid://L/2");
}

TEST_F(LocationsSection, TheShopLocationIdFollowsTheShopDefault)
{
    open();
    ASSERT_TRUE(test::processUntil([&] { return roleBox("gid://L/1") != nullptr; }));
    choose(roleBox("gid://L/1"), "Shop");
    EXPECT_EQ(shopId(), "gid://L/1");
    EXPECT_EQ(defaultBox("shop"), nullptr) << "one shop location has no default row";

    // A second shop location brings up the default row but leaves the current default, and with it
    // the shop id, alone.
    choose(roleBox("gid://L/2"), "Shop");
    ASSERT_NE(defaultBox("shop"), nullptr);
    EXPECT_EQ(defaultBox("shop")->currentText(), "High Street") << "the first in the role map";
    EXPECT_EQ(shopId(), "gid://L/1");

    choose(defaultBox("shop"), "Back Bar");
    EXPECT_EQ(shopId(), "gid://L/2");

    // Choosing the role a location already has still shares the role map once more, so the count
    // rises by one. The shop id is L/2 before and after, so nothing is recorded in pushed.
    const qsizetype shared = hook->locationRoles.size();
    hook->pushed.clear();
    choose(roleBox("gid://L/2"), "Shop"); // the role it already has
    EXPECT_EQ(hook->locationRoles.size(), shared + 1) << "shared again";
    EXPECT_TRUE(hook->pushed.isEmpty()) << "the shop id already matched";

    // L/2 was the default. Once it loses the role, L/1 is the only shop location left and takes
    // over, and a single one needs no default row.
    choose(roleBox("gid://L/2"), "\u2014 none \u2014");
    EXPECT_EQ(shopId(), "gid://L/1") << "the remaining shop location becomes the default";
    EXPECT_EQ(defaultBox("shop"), nullptr);

    hook->pushed.clear();
    // With the last shop location gone the preference is removed, not emptied, and a null value is
    // pushed once under its key.
    choose(roleBox("gid://L/1"), "Warehouse");
    EXPECT_EQ(shopId(), std::nullopt);
    EXPECT_FALSE(prefs->contains("shop_location_id"));
    ASSERT_EQ(hook->pushed.size(), 1);
    EXPECT_EQ(hook->pushed[0].first, "shop_location_id");
    EXPECT_TRUE(hook->pushed[0].second.isNull()) << "an absent shopLocationId is pushed";
}

TEST_F(LocationsSection, TheWarehouseWarningAndLocationsMissingFromTheList)
{
    // The stored map gives the bar role to L/9, which is not in kLocations, and to L/2. It names
    // no defaults, and no location is a warehouse.
    prefs->setString(LocationRolesNotifier::kPreferenceKey,
        R"({"roles":{"gid://L/9":"bar","gid://L/2":"bar"},"defaults":{},"schemaVersion":1,"migratedFromLegacy":true})");
    open();
    ASSERT_TRUE(test::processUntil([&] { return roleBox("gid://L/1") != nullptr; }));
    EXPECT_EQ(roleBox("gid://L/9"), nullptr) << "no row of its own";
    ASSERT_NE(defaultBox("bar"), nullptr);
    QComboBox* bars = defaultBox("bar");
    // The unlisted location is still offered as a default, so the box holds two entries although
    // only one bar has a row.
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->itemText(0), "gid://L/9") << "labelled with its id";
    EXPECT_EQ(bars->itemText(1), "Back Bar");
    EXPECT_TRUE(section->findChild<QWidget*>("noWarehouseWarning")->isVisibleTo(section.get()));

    // An inactive location counts as a warehouse here, and the warning is then removed, not merely
    // hidden.
    choose(roleBox("gid://L/3"), "Warehouse");
    EXPECT_EQ(section->findChild<QWidget*>("noWarehouseWarning"), nullptr);
}

TEST_F(LocationsSection, NoLoadedLocationsShowOnlyTheirLine)
{
    // With an empty list even the warehouse warning stays away, although no location has that
    // role.
    open({});
    EXPECT_EVENTUALLY_TRUE(shows("No locations loaded. Connect to Shopify first."));
    EXPECT_EQ(section->findChild<QWidget*>("noWarehouseWarning"), nullptr);
    EXPECT_TRUE(section->findChildren<QComboBox*>().isEmpty());
}

} // namespace
