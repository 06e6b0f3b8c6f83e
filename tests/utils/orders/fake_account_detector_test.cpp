/*
 * Feeds a table of customers to FakeAccountDetector and checks both the reasons it lists and the
 * verdict it gives. The reasons come from a listed email domain, a keyword standing as a word in
 * the local part or the name, and a name with hardly a vowel. A helper builds the customer, a row
 * pairs it with the expected reasons, and one loop asks both questions of it.
 */
#include "utils/orders/fake_account_detector.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// A row that expects a reason must leave orders at 0: the first row breaks all three rules, yet
// its single order clears it.
ShopifyCustomer detectorCustomer(const QString& name, std::optional<QString> email, qint64 orders = 0)
{
    ShopifyCustomer c;
    c.id = QStringLiteral("gid://shopify/Customer/1");
    c.displayName = name;
    c.email = std::move(email);
    c.numberOfOrders = orders;
    return c;
}

// The reasons are compared as a list, so their order counts: domain, then keyword, then name.
struct Row {
    const char* name;
    ShopifyCustomer customer;
    QStringList reasons;
};

TEST(FakeAccountDetector, ReasonsFollowTheDomainKeywordAndNameRules)
{
    const QString disposable = QStringLiteral("Disposable email domain (mailinator.com)");
    const auto keyword = [](const char* word) { return QStringLiteral("Contains suspicious keyword \"%1\"").arg(word); };
    const QString random = QStringLiteral("Name appears auto-generated");
    // "Ann Lee" has vowels and a blank, so it adds no reason of its own. Vowels must make up less
    // than a tenth of a name to flag it: "xkcdqrtz" has 0 in 8 and is flagged, "Bcdfghjkla" has 1
    // in 10 and is not.
    const Row rows[] = {
        {"a customer with orders is never suspicious", detectorCustomer("xkcdqrtz", "test@mailinator.com", 1), {}},
        {"a listed domain", detectorCustomer("Ann Lee", "ann@mailinator.com"), {disposable}},
        {"a domain in capitals, shown lowered", detectorCustomer("Ann Lee", "ann@MAILINATOR.COM"), {disposable}},
        {"a sub-domain does not count", detectorCustomer("Ann Lee", "ann@x.mailinator.com"), {}},
        {"nor a listed domain with more text", detectorCustomer("Ann Lee", "ann@mailinator.com.au"), {}},
        {"the domain is after the last at sign", detectorCustomer("Ann Lee", "a@b@yopmail.com"),
            {"Disposable email domain (yopmail.com)"}},
        {"a dotted keyword", detectorCustomer("Ann Lee", "test.user@example.com"), {keyword("test")}},
        {"a hyphenated keyword", detectorCustomer("Ann Lee", "john-test@example.com"), {keyword("test")}},
        {"a keyword in the name", detectorCustomer("Test Account", "ann@example.com"), {keyword("test")}},
        {"an underscore joins the word", detectorCustomer("Ann Lee", "test_user@example.com"), {}},
        {"so does a digit", detectorCustomer("Ann Lee", "test123@example.com"), {}},
        {"and a letter", detectorCustomer("Ann Lee", "contest@example.com"), {}},
        {"the keyword is looked for in the local part only", detectorCustomer("Ann Lee", "ann@test.com"), {}},
        {"one keyword reason, the earliest listed", detectorCustomer("Demo Shop", "spam@example.com"), {keyword("demo")}},
        {"an address without an at sign is all local part", detectorCustomer("Ann Lee", "bot"), {keyword("bot")}},
        {"a keyword with a hyphen", detectorCustomer("Ann Lee", "do-not-reply@example.com"), {keyword("do-not-reply")}},
        {"no vowels in 8 characters", detectorCustomer("xkcdqrtz", std::nullopt), {random}},
        {"a tenth is not below a tenth", detectorCustomer("Bcdfghjkla", std::nullopt), {}},
        {"short names are never random", detectorCustomer("Brx", std::nullopt), {}},
        {"nor names with a blank", detectorCustomer("Jjj Kkkk", std::nullopt), {}},
        {"an empty name", detectorCustomer("", std::nullopt), {}},
        {"every reason in order", detectorCustomer("Qwrtpsdf", "fake@mailinator.com"), {disposable, keyword("fake"), random}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FakeAccountDetector::reasons(row.customer), row.reasons) << row.name;
        // The verdict must be true exactly when there is a reason to show.
        EXPECT_EQ(FakeAccountDetector::isSuspect(row.customer), !row.reasons.isEmpty()) << row.name;
    }
}

} // namespace
