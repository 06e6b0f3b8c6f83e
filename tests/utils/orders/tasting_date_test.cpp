/*
 * Checks how tastingDateOf finds the date of a tasting in an order's line items. It takes the
 * tasting lines in order, reads the variant title and then the title, and gives the first date
 * found, or none. The first test varies the text of a single line, and the second varies which
 * line supplies the date.
 */
#include "utils/orders/tasting_date.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

OrderLineItem line(QString title, std::optional<QString> variantTitle, QString productType)
{
    OrderLineItem item;
    item.title = std::move(title);
    item.variantTitle = std::move(variantTitle);
    item.productType = std::move(productType);
    item.quantity = 1;
    return item;
}

TEST(TastingDate, TextsAreReadLenientlyInTheirFormatsOrAtADateInside)
{
    struct Row {
        const char* name;
        std::optional<QString> variantTitle;
        QString title;
        std::optional<QDate> date;
    };
    // Days and months that are too large carry over: February 2025 has 28 days, so its 31st
    // becomes 3 March. A month and year alone count at the start of a text but not inside one;
    // otherwise "14th June 2025" would give 1 June.
    const Row rows[] = {
        {"slashes", "14/06/2025", "Rum tasting", QDate(2025, 6, 14)},
        {"one-digit day", "5/07/2025", "Rum tasting", QDate(2025, 7, 5)},
        {"full month", "14 June 2025", "Rum tasting", QDate(2025, 6, 14)},
        {"short month", "3 Sep 2025", "Rum tasting", QDate(2025, 9, 3)},
        {"month alone is its first day", "June 2025", "Rum tasting", QDate(2025, 6, 1)},
        {"read from the start, the rest ignored", "14/06/2025 Rum tasting", "x", QDate(2025, 6, 14)},
        {"a day past the month rolls over", "31/02/2025", "x", QDate(2025, 3, 3)},
        {"a month past the year rolls over", "01/13/2025", "x", QDate(2026, 1, 1)},
        {"a short year stays as it is", "14/06/25", "x", QDate(25, 6, 14)},
        {"inside the title", std::nullopt, "Whisky tasting 14 June 2025", QDate(2025, 6, 14)},
        {"inside, short month", std::nullopt, "Whisky tasting 2 Oct 2025 evening", QDate(2025, 10, 2)},
        {"ordinal day is no date", std::nullopt, "Whisky tasting 14th June 2025", std::nullopt},
        {"names are English letter for letter", "14 june 2025", "x", std::nullopt},
        {"variant unreadable, title read", "Default Title", "Gin tasting 01/08/2025", QDate(2025, 8, 1)},
        {"nothing to read", "Standard ticket", "Gin tasting", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShopifyOrder order;
        // The product type makes this a tasting line; without it the texts would not be read.
        order.lineItems = {line(row.title, row.variantTitle, QStringLiteral("Tasting Event"))};
        EXPECT_EQ(tastingDateOf(order), row.date);
    }
}

TEST(TastingDate, TheFirstTastingLineWithADateGivesIt)
{
    ShopifyOrder order;
    // The product type is matched in any letter case, and the gin line is passed over although it
    // has a date.
    order.lineItems = {
        line("Gin 70cl", "01/01/2025", "Gin"),          // not a tasting
        line("Rum tasting", "No date", "tasting"),      // a tasting without a date
        line("Whisky tasting", "14/06/2025", "TASTING"), // the first with one
        line("Wine tasting", "20/06/2025", "Tasting Event"),
    };
    EXPECT_EQ(tastingDateOf(order), QDate(2025, 6, 14));
    // Removing index 2 twice takes the whisky line and then the wine line that moved into its
    // place.
    order.lineItems.removeAt(2);
    order.lineItems.removeAt(2);
    EXPECT_EQ(tastingDateOf(order), std::nullopt);
}

} // namespace
