#include "platform/auth/pin_hash.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace ravelin::platform;

namespace {

TEST(PinHash, OldDigestsAreComparedExactly)
{
    EXPECT_EQ(PinHash::legacyDigest("1234"), "03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4");
    const QString stored = PinHash::legacyDigest("1234");
    EXPECT_TRUE(PinHash::isLegacy(stored));
    EXPECT_TRUE(PinHash::verify("1234", stored));
    EXPECT_FALSE(PinHash::verify("12345", stored));
    EXPECT_FALSE(PinHash::verify("1234", stored.toUpper())) << "an upper-case digest never matches";
    EXPECT_FALSE(PinHash::verify("", QString()));
}

TEST(PinHash, NewPinsAreSaltedAndSlow)
{
    const QString hash = PinHash::make("482910");
    const QStringList parts = hash.split('$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_EQ(parts[1].toInt(), PinHash::kIterations);
    EXPECT_FALSE(PinHash::isLegacy(hash));
    EXPECT_TRUE(PinHash::verify("482910", hash));
    EXPECT_FALSE(PinHash::verify("482911", hash));
    EXPECT_NE(PinHash::make("482910"), hash) << "each hash has its own salt";
}

TEST(PinHash, TheStoredFormIsStandardPbkdf2AndMalformedFormsNeverMatch)
{
    const QString known = "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$4D3qVeMR6bqImW+J7c6XOR/OsRhqFwaqoal2tAiJ0Jg=";
    EXPECT_EQ(PinHash::make("4321", "0123456789abcdef", 1000), known);
    EXPECT_TRUE(PinHash::verify("4321", known));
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
