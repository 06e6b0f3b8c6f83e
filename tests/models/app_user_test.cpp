/*
 * Checks the AppUser record together with the PIN hashing it relies on. The user tests read and
 * write one stored map and spoil copies of it field by field. The PIN tests cover two stored
 * forms, a plain legacy digest and a salted form with its parts joined by '$'.
 * AppUser::verifyPin() accepts either, so both kinds of stored user can sign in.
 */
#include "models/app_user.h"
#include "models/pin_hash.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Returns a new map per call, so a test may remove or overwrite fields without affecting the next
// check.
QVariantMap storedUser()
{
    return {{"id", "u1"}, {"name", "Ann Lee"}, {"pinHash", PinHash::legacyDigest("1234")}, {"roleId", "r1"},
        {"isActive", false}, {"lastUpdated", "2025-03-01T09:30:00.250"}};
}

TEST(AppUser, Initials)
{
    // Repeated and outer spaces produce no empty words: "ann  lee" still gives "AL" and " ann "
    // gives "A".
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
    EXPECT_EQ(user.lastUpdated, QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 250)));
    // Comparing whole maps also fails if toMap() adds a field or writes the time in another
    // format.
    EXPECT_EQ(user.toMap(), storedUser());
    EXPECT_EQ(AppUser::fromMap(user.toMap()), user);
}

TEST(AppUser, ReadingRequiresEveryTextButIsActive)
{
    QVariantMap withoutActive = storedUser();
    withoutActive.remove("isActive");
    // Only the active flag has a fallback; the fields in the loop below must be present and be
    // text.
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
    QVariantMap badStamp = storedUser();
    badStamp.insert("lastUpdated", "yesterday");
    EXPECT_THROW(AppUser::fromMap(badStamp), Error);
}

TEST(PinHash, OldDigestsAreComparedExactly)
{
    // The legacy form has no salt, so a PIN has one fixed digest that can be written out here.
    EXPECT_EQ(PinHash::legacyDigest("1234"), "03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4");
    const QString stored = PinHash::legacyDigest("1234");
    EXPECT_TRUE(PinHash::isLegacy(stored));
    EXPECT_TRUE(AppUser::verifyPin("1234", stored));
    EXPECT_FALSE(AppUser::verifyPin("12345", stored));
    EXPECT_FALSE(AppUser::verifyPin("1234", stored.toUpper())) << "an upper-case digest never matches";
    // A user without a stored hash must not be matched by an empty PIN.
    EXPECT_FALSE(AppUser::verifyPin("", QString()));
}

TEST(PinHash, NewPinsAreSaltedAndSlow)
{
    const QString hash = AppUser::hashPin("482910");
    // The parts are the scheme name, the iteration count, the salt and the derived key, the last
    // two in Base64.
    const QStringList parts = hash.split('$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_EQ(parts[1].toInt(), PinHash::kIterations);
    EXPECT_FALSE(PinHash::isLegacy(hash));
    EXPECT_TRUE(AppUser::verifyPin("482910", hash));
    EXPECT_FALSE(AppUser::verifyPin("482911", hash));
    // Hashing a PIN again gives different text, so a stored hash can only be checked through
    // verifyPin(), not by comparing two hashes.
    EXPECT_NE(AppUser::hashPin("482910"), hash) << "each hash has its own salt";
}

TEST(PinHash, TheStoredFormIsStandardPbkdf2AndMalformedFormsNeverMatch)
{
    const QString known = "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$4D3qVeMR6bqImW+J7c6XOR/OsRhqFwaqoal2tAiJ0Jg=";
    // Passing the salt and a count of 1000 makes the result repeatable. The literal guards the
    // stored format: if it changed, PINs saved earlier would stop verifying.
    EXPECT_EQ(PinHash::make("4321", "0123456789abcdef", 1000), known);
    EXPECT_TRUE(PinHash::verify("4321", known));
    // In turn: no derived key, zero iterations, an enormous count, a count that is not a number, a
    // salt that is not Base64, and a derived key that is too short. Each must give false without
    // throwing.
    const char* malformed[] = {
        "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==",
        "pbkdf2-sha256$0$MDEyMzQ1Njc4OWFiY2RlZg==$4D3qVeMR6bqImW+J7c6XOR/OsRhqFwaqoal2tAiJ0Jg=",
        "pbkdf2-sha256$999999999$MDEyMzQ1Njc4OWFiY2RlZg==$4D3qVeMR6bqImW+J7c6XOR/OsRhqFwaqoal2tAiJ0Jg=",
        "pbkdf2-sha256$ten$MDEyMzQ1Njc4OWFiY2RlZg==$4D3qVeMR6bqImW+J7c6XOR/OsRhqFwaqoal2tAiJ0Jg=",
        "pbkdf2-sha256$1000$not base64!$4D3qVeMR6bqImW+J7c6XOR/OsRhqFwaqoal2tAiJ0Jg=",
        "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$c2hvcnQ=",
    };
    for (const char* stored : malformed)
        EXPECT_FALSE(PinHash::verify("4321", stored)) << stored;
}

} // namespace
