/*
 * Checks that a pairing code, a small JSON text naming a store and a till, parses back to the same
 * pairing, and that unsuitable text gives no value instead of an error.
 */
#include "models/pos/customer_display_pairing.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(CustomerDisplayPairing, TheCodeReadsBackAndOnlyAPairingOfTwoPathSegmentsIsOne)
{
    const CustomerDisplayPairing pairing{"kestrel_myshopify_com", "device-1", "Kestrel \"Spirits\""};
    // The text is compared exactly, key order included. QJsonObject sorts its keys and would put
    // storeId ahead of t.
    EXPECT_EQ(pairing.pairingCode(),
        R"({"t":"cdpair","storeId":"kestrel_myshopify_com","tillId":"device-1","tillName":"Kestrel \"Spirits\""})");
    EXPECT_EQ(CustomerDisplayPairing::tryParse(pairing.pairingCode()), pairing);
    EXPECT_EQ(CustomerDisplayPairing::tryParse(QString(R"({"t":"cdpair","storeId":"s1","tillId":"t1"})")),
        (CustomerDisplayPairing{"s1", "t1", ""}));

    // A missing till name reads as empty, but one that is not text spoils the whole code. Ids with
    // a slash, or made of dots alone, are refused because they would not stay one path segment.
    for (const char* text : {"", "not json", "[1]", R"({"t":"other","storeId":"s1","tillId":"t1"})",
             R"({"storeId":"s1","tillId":"t1"})", R"({"t":"cdpair","storeId":"","tillId":"t1"})",
             R"({"t":"cdpair","storeId":"s1","tillId":""})", R"({"t":"cdpair","storeId":5,"tillId":"t1"})",
             R"({"t":"cdpair","storeId":"s1","tillId":"t1","tillName":7})",
             R"({"t":"cdpair","storeId":"s1","tillId":"a/b"})", R"({"t":"cdpair","storeId":"..","tillId":"t1"})",
             R"({"t":"cdpair","storeId":"s1","tillId":"."})"}) {
        EXPECT_EQ(CustomerDisplayPairing::tryParse(QString(text)), std::nullopt) << text;
    }
    EXPECT_EQ(CustomerDisplayPairing::tryParse(std::nullopt), std::nullopt);
}
