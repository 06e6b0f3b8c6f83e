/*
 * Pins the stored maps of the membership and configuration records. Each is compared with a map
 * whose keys are written out by hand, then read back. The two treat values of the wrong kind
 * differently: a membership drops a store id that is not text, while a configuration accepts the
 * map as it is and raises an Error when one of the tested fields is read.
 */
#include "models/store_configuration.h"
#include "models/store_membership.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The stored names are spelt out here, so a key misspelt in the record's own header is caught.
TEST(StoreMembership, PinsItsStoredMapAndReadsOnlyATextStoreId)
{
    const StoreMembership membership{
        QString("kestrel_myshopify_com"), StoreMembership::kAdmin, "owner@kestrel.example"};
    const QVariantMap stored{
        {"storeId", "kestrel_myshopify_com"}, {"role", "admin"}, {"email", "owner@kestrel.example"}};
    EXPECT_EQ(membership.toMap(), stored);
    EXPECT_EQ(StoreMembership::fromMap(stored), membership);
    EXPECT_EQ(StoreMembership::kStaff, "staff");

    // A numeric store id reads as absent. Writing the record then leaves the key out, but a
    // missing email is written as empty text.
    const StoreMembership unlinked = StoreMembership::fromMap({{"storeId", qint64(7)}, {"role", "staff"}});
    EXPECT_EQ(unlinked.storeId, std::nullopt);
    EXPECT_EQ(unlinked.toMap(), (QVariantMap{{"role", "staff"}, {"email", ""}}));
}

TEST(StoreConfiguration, PinsItsStoredMapAndTheFieldsAMergeWrites)
{
    StoreConfiguration configuration;
    configuration.setSetting(QLatin1String("vatNumber"), "GB1");
    configuration.setShopHours({{"day_1_open", true}, {"day_7_end", qint64(1020)}});
    configuration.setLocationRoles({{"roles", QVariantMap{{"loc", "shop"}}}});
    configuration.setPinnedTabs("[]");
    configuration.setLogoUrl("");
    configuration.setSyncTest("2026-03-05T09:00:00.000");
    configuration.setInviteCode("ABC123");
    const QVariantMap stored{
        {"vatNumber", "GB1"},
        {"shopHours", QVariantMap{{"day_1_open", true}, {"day_7_end", qint64(1020)}}},
        {"locationRoles", QVariantMap{{"roles", QVariantMap{{"loc", "shop"}}}}},
        {"pinnedTabs", "[]"},
        {"logoUrl", ""},
        {"_syncTest", "2026-03-05T09:00:00.000"},
        {"inviteCode", "ABC123"},
    };
    EXPECT_EQ(configuration.toMap(), stored);
    EXPECT_EQ(StoreConfiguration::fromMap(stored), configuration);
    // The mask is sorted, and lists are compared in order. Shop hours are named entry by entry
    // while locationRoles is named whole, so a merge can touch single hours without covering the
    // rest of that map.
    EXPECT_EQ(configuration.mergeMask(),
        (QStringList{"_syncTest", "inviteCode", "locationRoles", "logoUrl", "pinnedTabs", "shopHours.day_1_open",
            "shopHours.day_7_end", "vatNumber"}));
    EXPECT_EQ(StoreConfiguration::shopHoursEntry(3, u"start"), "day_3_start");
}

TEST(StoreConfiguration, AFieldOfAnotherKindFailsItsReadByName)
{
    // Building the record must not throw here, since the kinds are checked only when a field is
    // read.
    const StoreConfiguration configuration = StoreConfiguration::fromMap({{"shopHours", "Mon-Sat"},
        {"locationRoles", QVariantList{}}, {"pinnedTabs", qint64(1)}, {"logoUrl", QVariantMap{}},
        {"inviteCode", true}});
    const struct {
        const char* field;
        std::function<void()> read;
    } rows[] = {
        {"shopHours", [&] { configuration.shopHours(); }},
        {"locationRoles", [&] { configuration.locationRoles(); }},
        {"pinnedTabs", [&] { configuration.pinnedTabs(); }},
        {"logoUrl", [&] { configuration.logoUrl(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        try {
            row.read();
            // Reached only if the read returned. It records the failure and lets the remaining
            // rows run.
            ADD_FAILURE() << "the read did not fail";
        } catch (const Error& e) {
            EXPECT_TRUE(QString(e.what()).contains(row.field)) << e.what();
        }
    }
    // The invite code is the exception: a value of the wrong kind reads as empty text and does not
    // throw.
    EXPECT_EQ(configuration.inviteCode(), "");
    // A field that was never set is not an error either.
    EXPECT_EQ(StoreConfiguration().shopHours(), std::nullopt);
}

} // namespace
