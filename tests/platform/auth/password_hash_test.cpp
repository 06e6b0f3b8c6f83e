#include "platform/auth/password_hash.h"

#include <sodium.h>

#include <gtest/gtest.h>

using namespace ravelin::platform;

namespace {

// An unknown address is checked against this hash: it must cost what a real one costs
// (same form and parameters, so libsodium would not ask to rehash it) and match nothing.
TEST(PasswordHash, TheUnmatchableHashHasTheCostOfARealOneAndMatchesNoPassword)
{
    const QByteArray real = hashPassword(QStringLiteral("correct horse"));
    const QByteArray dummy = unmatchableHash();
    EXPECT_EQ(dummy.size(), real.size());
    EXPECT_EQ(dummy.left(dummy.indexOf(",p=1$") + 5), real.left(real.indexOf(",p=1$") + 5));
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(dummy.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                  crypto_pwhash_MEMLIMIT_INTERACTIVE),
        0);
    EXPECT_NE(unmatchableHash(), dummy);
    EXPECT_FALSE(verifyPassword(dummy, QString()));
    EXPECT_FALSE(verifyPassword(dummy, QStringLiteral("correct horse")));
    EXPECT_TRUE(verifyPassword(real, QStringLiteral("correct horse")));
}

} // namespace
