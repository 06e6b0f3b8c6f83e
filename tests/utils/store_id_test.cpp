/*
 * Checks by table the two text rules for shop addresses: one makes an id from an address, the
 * other cuts a typed address down to its host name.
 */
#include "repositories/firestore_repository.h"
#include "utils/store_url.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(StoreId, SanitiseFollowsTheAddressAsGiven)
{
    // A run of other characters becomes one underscore, and none is left at the ends, so __A..B__
    // gives a_b and --- gives an empty id. The scheme is not stripped here: https stays in the id.
    const struct {
        const char* address;
        const char* id;
    } cases[] = {
        {"", ""},
        {"ABC-123", "abc_123"},
        {"__A..B__", "a_b"},
        {"a  b//c", "a_b_c"},
        {"---", ""},
        {"____", ""},
        {"kestrel-spirits.myshopify.com", "kestrel_spirits_myshopify_com"},
        {"https://x.myshopify.com", "https_x_myshopify_com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirestoreRepository::sanitiseStoreId(c.address), c.id) << c.address;
}

TEST(StoreId, TypedAddressesOfOneShopAreKeptAsOneHostName)
{
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"kestrel.myshopify.com", "kestrel.myshopify.com"},
        {"  Kestrel.MyShopify.com ", "kestrel.myshopify.com"},
        {"https://kestrel.myshopify.com/", "kestrel.myshopify.com"},
        {"http://kestrel.myshopify.com/admin/products?x=1", "kestrel.myshopify.com"},
        {"kestrel.myshopify.com/", "kestrel.myshopify.com"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normaliseStoreUrl(c.typed), c.kept) << c.typed;
}
