/*
 * Checks the AppUser record through its stored map: storedUser() builds one complete map, and the
 * tests read it, write it back or spoil a single field of a fresh copy. Initials are tested apart
 * from storage, on users that have nothing but a name.
 */
#include "models/accounts/app_user.h"
#include "platform/auth/pin_hash.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// isActive is false here on purpose: a missing flag reads as true, so a reader that lost the value
// would be noticed.
QVariantMap storedUser()
{
    return {{"id", "u1"}, {"name", "Ann Lee"}, {"pinHash", platform::PinHash::legacyDigest("1234")}, {"roleId", "r1"},
        {"isActive", false}, {"lastUpdated", "2025-03-01T09:30:00.250"}};
}

TEST(AppUser, Initials)
{
    // The first letters of the first and last words count, so "Ann Marie Lee" gives "AL". A hyphen
    // does not split a word, and a blank name gives "?".
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {{"", "?"}, {"   ", "?"}, {"ann", "A"}, {" ann ", "A"}, {"ann lee", "AL"}, {"Ann Marie Lee", "AL"},
        {"ann  lee", "AL"}, {"mary-jane", "M"}};
    for (const auto& c : cases)
        EXPECT_EQ(AppUser{.name = c.name}.initials(), c.initials) << '"' << c.name << '"';
}

TEST(AppUser, StoredMapRoundTripsAndLastUpdatedIsLocalTextWithoutZone)
{
    const AppUser user = AppUser::fromMap(storedUser());
    EXPECT_EQ(user.name, "Ann Lee");
    EXPECT_FALSE(user.isActive);
    // The text has no zone, so it is read as local time, and .250 becomes 250 milliseconds.
    EXPECT_EQ(user.lastUpdated, QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 250)));
    EXPECT_EQ(user.toMap(), storedUser());
    EXPECT_EQ(AppUser::fromMap(user.toMap()), user);
}

TEST(AppUser, ReadingRequiresEveryTextButIsActive)
{
    QVariantMap withoutActive = storedUser();
    withoutActive.remove("isActive");
    EXPECT_TRUE(AppUser::fromMap(withoutActive).isActive);

    for (const char* key : {"id", "name", "pinHash", "roleId", "lastUpdated"}) {
        SCOPED_TRACE(key);
        QVariantMap missing = storedUser();
        missing.remove(key);
        EXPECT_THROW(AppUser::fromMap(missing), Error);
        QVariantMap notText = storedUser();
        notText.insert(key, qint64(7));
        EXPECT_THROW(AppUser::fromMap(notText), Error);
    }
    // Text of the right type must still parse as a time.
    QVariantMap badStamp = storedUser();
    badStamp.insert("lastUpdated", "yesterday");
    EXPECT_THROW(AppUser::fromMap(badStamp), Error);
}

} // namespace
