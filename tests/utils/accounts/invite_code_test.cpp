/*
 * Checks that generated invite codes have six symbols out of 36 and hardly ever repeat, and which
 * texts pass as a code.
 */
#include "utils/accounts/invite_code.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace ravelin;

TEST(InviteCode, SixSymbolsOfTheAlphabetEachDrawnFreshly)
{
    QSet<QChar> seen;
    QSet<QString> codes;
    for (int i = 0; i < 2000; ++i) {
        const QString code = generateInviteCode();
        ASSERT_TRUE(isInviteCodeShape(code)) << code.toStdString();
        codes.insert(code);
        for (const QChar c : code)
            seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 36) << "every symbol turns up";
    // There are 36^6, about 2.2 billion, codes, so even one repeat in 2000 is unlikely; nine are
    // let through.
    EXPECT_GT(codes.size(), 1990);
}

TEST(InviteCode, Shape)
{
    for (const char* good : {"ABC123", "ZZZZZZ", "000000"})
        EXPECT_TRUE(isInviteCodeShape(good)) << good;
    for (const char* bad : {"", "ABC12", "ABC1234", "abc123", "AB/123", "AB 123", "ÄBC123"})
        EXPECT_FALSE(isInviteCodeShape(QString::fromUtf8(bad))) << bad;
}
