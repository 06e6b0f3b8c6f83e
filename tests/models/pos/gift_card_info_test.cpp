/*
 * Checks how a gift card is read from a JSON node whose balance amount arrives as text.
 */
#include "models/pos/gift_card_info.h"

#include "platform/error.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;

TEST(GiftCardInfo, ANodeIsReadWithItsGapsFilledAndAnIdThatIsNotTextRefused)
{
    const auto read = [](const char* json) { return GiftCardInfo::fromJson(QJsonDocument::fromJson(json).object()); };
    EXPECT_EQ(read(R"({"id":"g1","lastCharacters":"tb5v","enabled":true,"balance":{"amount":"12.34","currencyCode":"GBP"}})"),
        (GiftCardInfo{"g1", 12.34, "tb5v", true}));
    EXPECT_EQ(read(R"({"id":"g1","lastCharacters":"tb5v","enabled":true})"), (GiftCardInfo{"g1", 0, "tb5v", true}));
    // An amount that is no number counts as 0, like a missing balance, whereas a missing or
    // numeric id throws: a card without its id could not be told from another.
    EXPECT_EQ(read(R"({"id":"g1","balance":{"amount":"lots"}})"), (GiftCardInfo{"g1", 0, "", false}));
    EXPECT_THROW(read(R"({"id":7})"), Error);
    EXPECT_THROW(read(R"({"lastCharacters":"tb5v"})"), Error);
}
