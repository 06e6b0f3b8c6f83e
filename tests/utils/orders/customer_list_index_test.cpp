/*
 * Checks an index over a store's customers that sorts them once and then filters that order.
 * sorted() gives an order of row numbers, filtered() narrows it without reordering, and
 * customer(), reasons() and deletable() take such a row number, which is the customer's position
 * in the list given to the index. The tests cover text and phone searches, flags and letters, and
 * the order and label of each sort.
 */
#include "utils/orders/customer_list_index.h"

#include "utils/orders/phone_search.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The day defaults to the same one for every customer, so sorting by date leaves them in the order
// given. The amount spent is text and may be something that is not a number.
ShopifyCustomer customer(const QString& name, std::optional<QString> email = {}, std::optional<QString> phone = {},
    qint64 orders = 0, const QString& spent = QStringLiteral("0.00"), int day = 1)
{
    ShopifyCustomer c;
    c.id = QStringLiteral("gid://shopify/Customer/") + name;
    c.displayName = name;
    c.email = std::move(email);
    c.phone = std::move(phone);
    c.numberOfOrders = orders;
    c.amountSpent = spent;
    c.createdAt = QDateTime(QDate(2025, 1, day), QTime(9, 0), Qt::UTC);
    return c;
}

// The rows must come from this same index, because they are positions in its list.
QStringList names(const CustomerListIndex& index, const std::vector<int>& rows)
{
    QStringList out;
    for (const int row : rows)
        out.append(index.customer(row).displayName);
    return out;
}

TEST(CustomerListIndex, SearchFindsNamesAddressesAndPhonesButDigitsOnlyInPhoneSearches)
{
    const CustomerListIndex index({
        customer("Intl", {}, "+44 7700 900123"),
        customer("National", {}, "07700 900123"),
        customer("Gin Lover", "ginlover@example.com", "+447700222222"),
        customer("gin2 club", {}, "+447700900000"),
        customer("Bob Smith", "rs@example.com"),
        customer("Ann", "bobcat@example.com"),
        customer("Sales", "sales1980@x.com", "+441980000000"),
        customer("Other", {}, "+441234198000"),
        customer("Ţara Ross", "cara@x.com"),
    });
    struct Row {
        const char* search;
        QStringList found;
    };
    const Row rows[] = {
        {"0770", {"Intl", "National", "Gin Lover", "gin2 club"}},
        {"+44 (0)7700 900-123", {"Intl", "National"}},
        {"gin2", {"gin2 club"}},
        {"sales1980@x.com", {"Sales"}},
        {"bob", {"Bob Smith", "Ann"}},
        {"BOB", {"Bob Smith", "Ann"}},
        {"44", {}},
        {"ţar", {"Ţara Ross"}},
        {"ara r", {"Ţara Ross"}},
        {"cara@", {"Ţara Ross"}},
        {"ross\ncara", {}},
        {"ith\nrs", {}},
        {"", {"Intl", "National", "Gin Lover", "gin2 club", "Bob Smith", "Ann", "Sales", "Other", "Ţara Ross"}},
    };
    // Every customer was created at once: the oldest first keeps the store's order.
    const SortedCustomers all = index.sorted(CustomerSort::oldest);
    for (const Row& row : rows)
        EXPECT_EQ(names(index, all.filtered({.search = row.search})), row.found) << row.search;
}

TEST(CustomerListIndex, ShortSearchesFindWhatEachTextAndPhoneHolds)
{
    // One name really contains a line break, so a search for that character must find it and no
    // other customer.
    const QList<ShopifyCustomer> customers{
        customer("Intl", {}, "+44 7700 900123"),
        customer("Gin Lover", "ginlover@example.com", "+447700222222"),
        customer("Sales", "sales1980@x.com", "+441980000000"),
        customer("Ţara Ross", "cara@x.com"),
        customer("line\nbreak"),
        customer("Z", {}, "+44 (0) 1632 960 555"),
    };
    const CustomerListIndex index(customers);
    const SortedCustomers all = index.sorted(CustomerSort::oldest);
    // One character, one digit once the phone prefix is dropped, and one beyond the bits.
    for (const QString search : {"a", "G", "@", ".", "0", "7", "9", "z", "ţ", "\n", "07", "+5", "44"}) {
        // The expected names come from each customer's own name, address and phone without the
        // index, so a shortcut taken for short searches cannot hide a missed or extra customer.
        QStringList expected;
        for (const ShopifyCustomer& c : customers) {
            const QString lowered = search.toLower();
            if (c.displayName.toLower().contains(lowered) || c.email.value_or(QString()).toLower().contains(lowered)
                || phoneMatchesSearch(c.phone, search))
                expected.append(c.displayName);
        }
        EXPECT_EQ(names(index, all.filtered({.search = search})), expected) << search.toStdString();
    }
}

TEST(CustomerListIndex, FlagsAndLettersNarrowTheSortedOrder)
{
    const CustomerListIndex index({
        customer("bella", "b@example.com", {}, 0),
        customer("Bob", {}, {}, 2),
        customer("", "blank@example.com", {}, 0),
        customer("Xkcdqrtz", "", {}, 0),
        customer("Anna", "anna@mailinator.com", {}, 0),
    });
    // The order is by character code, so the empty name leads and "bella" follows "Xkcdqrtz".
    const SortedCustomers order = index.sorted(CustomerSort::nameAZ);
    EXPECT_EQ(names(index, order.rows()), (QStringList{"", "Anna", "Bob", "Xkcdqrtz", "bella"}));
    struct Row {
        const char* name;
        CustomerFilter filter;
        QStringList found;
    };
    // The letter B takes both Bob and bella, in sorted order. Filters set together must all hold:
    // Bob has two orders, so only bella is left. An absent address and an empty one both count as
    // no e-mail.
    const Row rows[] = {
        {"a letter, whatever the name's case", {.letter = QChar(u'B')}, {"Bob", "bella"}},
        {"an empty name is under no letter", {.letter = QChar(u'A')}, {"Anna"}},
        {"no orders", {.noOrders = true}, {"", "Anna", "Xkcdqrtz", "bella"}},
        {"no e-mail: none or empty", {.noEmail = true}, {"Bob", "Xkcdqrtz"}},
        {"suspicious", {.suspicious = true}, {"Anna", "Xkcdqrtz"}},
        {"together", {.letter = QChar(u'B'), .noOrders = true}, {"bella"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(names(index, order.filtered(row.filter)), row.found) << row.name;
    // Row 4 is Anna's place in the list given to the index, not her second place in the sorted
    // order.
    EXPECT_EQ(index.reasons(4), QStringList{"Disposable email domain (mailinator.com)"});
    // Row 1 is Bob, the only customer here with orders.
    EXPECT_FALSE(index.deletable(1));
}

TEST(CustomerListIndex, EachSortOrdersByItsKeyKeepingTheStoresOrderForTies)
{
    const CustomerListIndex index({
        customer("apple", {}, {}, 1, "12.50", 3),
        customer("Zed", {}, {}, 5, "not money", 1),
        customer("Mia", {}, {}, 1, "100.00", 2),
    });
    struct Row {
        CustomerSort sort;
        QStringList order;
    };
    // Spending compares as numbers, since as text "100.00" would come before "12.50", and an
    // amount that cannot be read sorts last. Apple and Mia tie on one order each and keep the
    // order they were given in.
    const Row rows[] = {
        {CustomerSort::nameAZ, {"Mia", "Zed", "apple"}}, // character codes: Z before a
        {CustomerSort::nameZA, {"apple", "Zed", "Mia"}},
        {CustomerSort::mostOrders, {"Zed", "apple", "Mia"}},
        {CustomerSort::topSpend, {"Mia", "apple", "Zed"}},
        {CustomerSort::newest, {"apple", "Mia", "Zed"}},
        {CustomerSort::oldest, {"Zed", "Mia", "apple"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(names(index, index.sorted(row.sort).rows()), row.order) << customerSortLabel(row.sort).toStdString();
    // This fixes the order in which customerSorts() lists the choices as well as their wording.
    QStringList labels;
    for (const CustomerSort sort : customerSorts())
        labels.append(customerSortLabel(sort));
    EXPECT_EQ(labels, (QStringList{"A\u2013Z", "Z\u2013A", "Most orders", "Top spend", "Newest", "Oldest"}));
}

} // namespace
