/*
 * Checks the stored form of a loyalty account, what is filled in or refused on reading, and how a
 * customer id is turned into a safe one.
 */
#include "models/pos/loyalty_account.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(LoyaltyAccountRecord, StoredFormRoundTripsAndLeavesOutAMissingEmail)
{
    // The balance is negative because an overdrawn account must survive storage, and the 5
    // milliseconds show that the time is not cut to seconds.
    const LoyaltyAccount account{"gid://shopify/Customer/42", "Ann", std::nullopt, -50, 12345,
        QDateTime(QDate(2026, 3, 28), QTime(1, 30, 0, 5))};
    const QVariantMap map = account.toMap();
    EXPECT_FALSE(map.contains("customerEmail"));
    EXPECT_EQ(map.value("pointsBalance").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value("lastUpdated"), "2026-03-28T01:30:00.005");
    EXPECT_EQ(LoyaltyAccount::fromMap(map), account);

    LoyaltyAccount withEmail = account;
    withEmail.customerEmail = "ann@example.com";
    EXPECT_EQ(LoyaltyAccount::fromMap(withEmail.toMap()), withEmail);
}

TEST(LoyaltyAccountRecord, ReadDefaultsAndFailures)
{
    // Taken before the read, since a missing update time becomes the current moment.
    const QDateTime before = QDateTime::currentDateTime();
    const LoyaltyAccount bare = LoyaltyAccount::fromMap({{"customerId", "7"}});
    EXPECT_EQ(bare.customerName, "");
    EXPECT_EQ(bare.pointsBalance, 0);
    EXPECT_EQ(bare.totalSpendPence, 0);
    EXPECT_GE(bare.lastUpdated, before);

    // Points and spend must be whole numbers: neither a fraction nor a text is converted.
    const QVariantMap unreadable[] = {
        {{"customerName", "no id"}},
        {{"customerId", 7}},
        {{"customerId", "7"}, {"pointsBalance", 1.5}},
        {{"customerId", "7"}, {"totalSpendPence", "100"}},
        {{"customerId", "7"}, {"lastUpdated", "yesterday"}},
    };
    for (const QVariantMap& map : unreadable)
        EXPECT_THROW(LoyaltyAccount::fromMap(map), Error) << map.keys().join(',').toStdString();
}

TEST(LoyaltyAccountRecord, SafeIds)
{
    struct Row {
        const char* customerId;
        const char* safeId;
    };
    const Row rows[] = {
        {"gid://shopify/Customer/42", "42"},
        {"12345", "12345"},
        {"a b/c", "a_b_c"},
        {"gid://shopify/Customer/..", "__"},
        {"gid://shopify/Customer/a%2Fb", "a_2Fb"},
    };
    // The leading gid path is dropped, then each unsuitable character becomes one underscore. A
    // slash in other ids is replaced, not cut at, so "a b/c" keeps all its parts.
    for (const Row& row : rows)
        EXPECT_EQ(LoyaltyAccount::safeId(row.customerId), row.safeId) << row.customerId;
}

} // namespace
