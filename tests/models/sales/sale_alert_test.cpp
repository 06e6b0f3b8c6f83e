/*
 * Checks what a sale alert shows and how its copies behave. Items are built by one helper and
 * differ only in their titles, which decide both the text displayed and whether the miniature
 * filter hides them. Alerts and the monitor state are changed through copyWith, where an empty
 * argument keeps a field and a separate flag clears it.
 */
#include "models/sales/sale_alert.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The id and the two numbers are the same for each item, so no test may rely on them to tell items
// apart.
SaleAlertItem item(const QString& title, std::optional<QString> variantTitle = std::nullopt)
{
    return {title, std::move(variantTitle), QStringLiteral("gid://shopify/ProductVariant/1"), 1, 2};
}

TEST(SaleAlertItem, DisplayTitleAddsARealVariantTitle)
{
    struct Row {
        const char* name;
        std::optional<QString> variantTitle;
        const char* shown;
    };
    for (const Row& r : {Row{"none", std::nullopt, "Kestrel Gin"}, Row{"empty", QString(), "Kestrel Gin"},
             Row{"the default", QStringLiteral("Default Title"), "Kestrel Gin"},
             Row{"a size", QStringLiteral("70cl"), "Kestrel Gin \u00b7 70cl"}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(item("Kestrel Gin", r.variantTitle).displayTitle(), QString::fromUtf8(r.shown));
    }
}

TEST(SaleAlert, HidingMiniaturesHidesEveryLineWithFiveClInItsTexts)
{
    // The match ignores case and the space in "5 cl", and looks at the title and the variant
    // title. It finds 5cl inside longer sizes too: 75cl and 35CL are hidden, 70cl and 50cl stay.
    const SaleAlert alert{.id = "a", .items = {item("Kestrel Gin 5 cl"), item("Spiced Rum", "75cl"), item("Estuary Vodka", "70cl"),
                                         item("Ward Brandy", "50cl"), item("Old Tom", "35CL")}};
    QStringList kept;
    for (const SaleAlertItem& i : alert.visibleItems(true))
        kept.append(i.title);
    EXPECT_EQ(kept, QStringList({"Estuary Vodka", "Ward Brandy"}));
    EXPECT_EQ(alert.visibleItems(false).size(), 5);
}

TEST(SaleAlert, CopiesChangeOnlyWhatTheyAreGivenAndClearingWins)
{
    const QDateTime at(QDate(2026, 6, 10), QTime(9, 30));
    const SaleAlert alert{.id = "a", .orderId = "o", .items = {item("Gin")}, .isOnline = true};
    const SaleAlert dismissed = alert.copyWith(std::nullopt, true, at);
    EXPECT_TRUE(dismissed.isDismissed);
    EXPECT_EQ(dismissed.dismissedAt, at);
    // A date and the clear flag are given together, and the flag wins.
    EXPECT_EQ(dismissed.copyWith(std::nullopt, false, at, true).dismissedAt, std::nullopt);
    // Equality with the first alert shows that dismissing changed nothing beyond the two fields
    // undone here.
    EXPECT_EQ(dismissed.copyWith(std::nullopt, false, std::nullopt, true), alert);

    SalesMonitorState state;
    state = state.copyWith(QList<SaleAlert>{alert, dismissed}, std::nullopt, std::nullopt, QStringLiteral("Down"));
    EXPECT_EQ(state.error, "Down");
    EXPECT_EQ(state.copyWith(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Other"), std::nullopt, true).error, std::nullopt);
    // The dismissed alert does not count as unread.
    EXPECT_EQ(state.unread(), QList<SaleAlert>{alert});
}

} // namespace
