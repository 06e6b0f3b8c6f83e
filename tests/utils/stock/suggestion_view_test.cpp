/*
 * Checks how suggested lines are filtered, sorted, grouped and chosen for a transfer. Each test
 * builds lines, makes a SuggestionIndex over them, and passes both with a set of filters to the
 * view functions, which answer with rows or positions in the list. Positions refer to the list the
 * index was built from, so lines added later go at the end and are announced with extend. Across
 * the tests, lines added by hand escape the filters that narrow the automatic ones.
 */
#include "utils/stock/suggestion_view.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::restock;

namespace {

// The counter gives each line its own product and variant id, so no two lines can be taken for the
// same variant. Both maximums are 6, which the overstock test builds on.
SuggestedItem suggestedLine(const QString& title, const QString& variantTitle, restock::RestockReason reason,
    const QString& type = QString(), qint64 quantity = 1)
{
    static int next = 0;
    ShopifyProduct p;
    p.id = QStringLiteral("gid://shopify/Product/%1").arg(++next);
    p.title = title;
    // An empty type leaves the field unset, which is how a product without a type reaches the
    // "Other" group.
    if (!type.isEmpty())
        p.productType = type;
    ProductVariant v;
    v.id = QStringLiteral("gid://shopify/ProductVariant/%1").arg(next);
    v.title = variantTitle;
    p.variants = {v};
    SuggestedItem item;
    item.product = makeProductRecord(p);
    item.variant = v;
    item.reason = reason;
    item.quantity = quantity;
    item.maxQuantity = 10;
    item.editedMaxNormal = 6;
    item.editedMaxDecember = 6;
    return item;
}

// Turns positions into label texts so that a failed order check can be read at once.
QStringList labels(const QList<SuggestedItem>& lines, const SuggestionIndex& index, const QList<int>& order)
{
    QStringList out;
    for (const int i : order)
        out.append(index.label(i));
    Q_UNUSED(lines);
    return out;
}

// Writes each row as text: "[1:4]" is section 1 with 4 lines, "<Gin (1)>" a type heading with its
// count, and a line row is its label. The section number is the enum value: 0 out of stock, 1
// recently sold, 2 below minimum, 3 added by hand.
QStringList shownRows(const QList<SuggestedItem>& lines, const SuggestionFilters& filters)
{
    const SuggestionIndex index(lines);
    QStringList out;
    for (const SuggestionRow& row : suggestionRows(lines, index, filters)) {
        switch (row.kind) {
        case SuggestionRow::Kind::section:
            out.append(QStringLiteral("[%1:%2]").arg(int(row.section)).arg(row.count));
            break;
        case SuggestionRow::Kind::type:
            out.append(QStringLiteral("<%1 (%2)>").arg(row.type).arg(row.count));
            break;
        case SuggestionRow::Kind::line:
            out.append(index.label(row.line));
            break;
        }
    }
    return out;
}

} // namespace

// A plain text search would find "5cl" inside "75cl", "2.5cl" and "5cls". The size counts only
// where no digit, decimal point or letter runs into it, in either title and in any letter case.
TEST(SuggestionViewTest, ASizeChipKeepsOnlyThatSizeWrittenOnItsOwn)
{
    struct Row {
        const char* name;
        const char* variantTitle;
        const char* productTitle;
        const char* size;
        bool kept;
    };
    const Row rows[] = {
        {"5cl keeps 5cl", "5cl", "Kestrel Gin", "5cl", true},
        {"5cl drops 75cl", "75cl", "Kestrel Gin", "5cl", false},
        {"5cl drops 2.5cl", "2.5cl", "Kestrel Gin", "5cl", false},
        {"5cl in the product title", "Default Title", "Kestrel Gin 5cl", "5cl", true},
        {"5cl at the very start", "Default Title", "5cl Kestrel Gin", "5cl", true},
        {"5cl drops 0.5cl", "0.5cl", "Sample", "5cl", false},
        {"5cl drops 5cls", "Default Title", "Gin 5cls", "5cl", false},
        {"any case", "70CL", "Kestrel Gin", "70cl", true},
        {"2.5cl keeps 2.5cl", "2.5cl", "Kestrel Gin", "2.5cl", true},
        {"70cl drops 170cl", "170cl", "Kestrel Gin", "70cl", false},
        {"no size", "Default Title", "Kestrel Gin", "70cl", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lineHasSize(row.variantTitle, row.productTitle, row.size), row.kept);
    }
}

// Rum and Vodka are dropped for their size, while Port stays although 75cl is not selected,
// because it was added by hand.
TEST(SuggestionViewTest, ASelectedSizeNarrowsTheAutomaticLinesOnly)
{
    const QList<SuggestedItem> lines{suggestedLine("Gin", "5cl", restock::RestockReason::outOfStock), suggestedLine("Rum", "75cl", restock::RestockReason::outOfStock),
        suggestedLine("Vodka", "2.5cl", restock::RestockReason::outOfStock), suggestedLine("Port", "75cl", restock::RestockReason::manual)};
    SuggestionFilters filters;
    filters.selectedSizes = {"5cl"};
    EXPECT_EQ(shownRows(lines, filters), QStringList({"[0:1]", "Gin — 5cl", "[3:1]", "Port — 75cl"}));
}

// Size is the first sort key and title settles ties, so Alpha comes before Gamma even when no name
// sort is set. Beta has no size and stays last both ascending and descending.
TEST(SuggestionViewTest, SizeSortPutsUnknownSizesLastAndEqualSizesByTitle)
{
    const QList<SuggestedItem> lines{suggestedLine("Zeta", "5cl", restock::RestockReason::outOfStock),
        suggestedLine("Beta", "Default Title", restock::RestockReason::outOfStock), suggestedLine("Gamma", "70cl", restock::RestockReason::outOfStock),
        suggestedLine("Alpha", "70cl", restock::RestockReason::outOfStock)};
    const SuggestionIndex index(lines);
    EXPECT_EQ(labels(lines, index, index.automaticOrder(NameSort::az, SizeSort::desc)),
        QStringList({"Alpha — 70cl", "Gamma — 70cl", "Zeta — 5cl", "Beta"}));
    EXPECT_EQ(labels(lines, index, index.automaticOrder(std::nullopt, SizeSort::asc)),
        QStringList({"Zeta — 5cl", "Alpha — 70cl", "Gamma — 70cl", "Beta"}));
    EXPECT_EQ(labels(lines, index, index.automaticOrder(NameSort::za, std::nullopt)),
        QStringList({"Zeta — 5cl", "Gamma — 70cl", "Beta", "Alpha — 70cl"}));
    // With neither sort chosen the list keeps the order it was given.
    EXPECT_EQ(labels(lines, index, index.automaticOrder(std::nullopt, std::nullopt)),
        QStringList({"Zeta — 5cl", "Beta", "Gamma — 70cl", "Alpha — 70cl"}));
}

// Types run alphabetically with "Other" last, and the line without a type joins it, giving a count
// of 2. Lines added by hand get no type headings, even when grouping is on and they have a type.
TEST(SuggestionViewTest, SectionsComeInTheirOrderAndGroupsPutOtherLast)
{
    const QList<SuggestedItem> lines{suggestedLine("Gin A", "70cl", restock::RestockReason::recentlySold, "Gin"),
        suggestedLine("Rum A", "70cl", restock::RestockReason::recentlySold, "Rum"), suggestedLine("Odd", "70cl", restock::RestockReason::recentlySold),
        suggestedLine("Other A", "70cl", restock::RestockReason::recentlySold, "Other"), suggestedLine("Gin B", "70cl", restock::RestockReason::outOfStock, "Gin"),
        suggestedLine("Low", "70cl", restock::RestockReason::belowMinStock, "Gin"), suggestedLine("Mine", "70cl", restock::RestockReason::manual, "Gin")};
    SuggestionFilters filters;
    filters.groupByType = true;
    EXPECT_EQ(shownRows(lines, filters),
        QStringList({"[0:1]", "<Gin (1)>", "Gin B — 70cl", "[1:4]", "<Gin (1)>", "Gin A — 70cl", "<Rum (1)>",
            "Rum A — 70cl", "<Other (2)>", "Odd — 70cl", "Other A — 70cl", "[2:1]", "<Gin (1)>", "Low — 70cl", "[3:1]",
            "Mine — 70cl"}));
    filters.showRecentlySold = false;
    filters.groupByType = false;
    // The category narrows the automatic sections only; sections 0 and 2 keep their Gin lines.
    filters.categoryFilter = "Gin";
    EXPECT_EQ(shownRows(lines, filters),
        QStringList({"[0:1]", "Gin B — 70cl", "[2:1]", "Low — 70cl", "[3:1]", "Mine — 70cl"}));
    // No automatic line is of this type, so their sections vanish completely, headings included.
    filters.categoryFilter = "Wine";
    filters.showOutOfStock = true;
    EXPECT_EQ(shownRows(lines, filters), QStringList({"[3:1]", "Mine — 70cl"}));
    // This list is plainly alphabetical, so "Other" is not moved to the end as it is among the
    // groups.
    EXPECT_EQ(SuggestionIndex(lines).automaticTypes(), QStringList({"Gin", "Other", "Rum"}));
}

// Selecting all must not reach lines that are hidden or were added by hand, so position 3 is
// missing from every result.
TEST(SuggestionViewTest, SelectAllTouchesTheShownAutomaticLinesOnly)
{
    QList<SuggestedItem> lines{suggestedLine("A", "70cl", restock::RestockReason::outOfStock), suggestedLine("B", "70cl", restock::RestockReason::recentlySold),
        suggestedLine("C", "70cl", restock::RestockReason::recentlySold), suggestedLine("D", "70cl", restock::RestockReason::manual)};
    lines[2].toStock = 6; // at its maximum of 6
    const SuggestionIndex index(lines);
    SuggestionFilters filters;
    filters.showRecentlySold = false;
    EXPECT_EQ(visibleGeneratedLines(lines, index, filters, 6), QList<int>({0}));
    filters.showRecentlySold = true;
    // C has 6 in the shop against a maximum of 6, so it counts as overstocked and drops out, while
    // B stays.
    filters.hideOverstockedSold = true;
    EXPECT_EQ(visibleGeneratedLines(lines, index, filters, 6), QList<int>({0, 1}));
    // The same index still serves after this edit; a changed level needs no rebuild. Now 6 is
    // below 10, and month 12 brings C back.
    lines[2].editedMaxDecember = 10; // in December its maximum is 10
    EXPECT_EQ(visibleGeneratedLines(lines, index, filters, 12), QList<int>({0, 1, 2}));
}

// The lines start in reverse order to prove that they are sorted. G and A have nothing to move and
// Z is not selected, so all three drop out. B comes last although it sorts before C, because lines
// added by hand follow the automatic ones.
TEST(SuggestionViewTest, TransferLinesAreTheSelectedOnesWithSomethingToMoveInPickingOrder)
{
    QList<SuggestedItem> lines;
    for (const char* title : {"H", "G", "F", "E", "D", "C"})
        lines.append(suggestedLine(title, "70cl", restock::RestockReason::outOfStock));
    lines.append(suggestedLine("B", "70cl", restock::RestockReason::manual));
    lines.append(suggestedLine("A", "70cl", restock::RestockReason::manual));
    lines[1].quantity = 0;
    lines[7].quantity = 0;
    lines.append(suggestedLine("Z", "70cl", restock::RestockReason::recentlySold));
    lines.last().included = false;
    const SuggestionIndex index(lines);
    SuggestionFilters filters; // A-Z and largest first
    QStringList chosen;
    for (const int i : transferLineIndexes(lines, index, filters))
        chosen.append(lines[i].product->title);
    EXPECT_EQ(chosen, QStringList({"C", "D", "E", "F", "H", "B"}));
    // Only a count of 1 takes the singular.
    EXPECT_EQ(itemCount(1), "1 item");
    EXPECT_EQ(itemCount(2), "2 items");
}

// A line added by hand gets a label and a position, here 2, but must not enter the automatic
// order, which stays A, B as before.
TEST(SuggestionViewTest, LinesAddedByHandExtendTheIndexWithoutSorting)
{
    QList<SuggestedItem> lines{suggestedLine("B", "70cl", restock::RestockReason::outOfStock), suggestedLine("A", "70cl", restock::RestockReason::outOfStock)};
    SuggestionIndex index(lines);
    EXPECT_EQ(index.automaticOrder(NameSort::az, std::nullopt), QList<int>({1, 0}));
    lines.append(suggestedLine("Zed", "5cl", restock::RestockReason::manual));
    index.extend(lines);
    EXPECT_EQ(index.size(), 3);
    EXPECT_EQ(index.label(2), "Zed — 5cl");
    EXPECT_EQ(index.automaticOrder(NameSort::az, std::nullopt), QList<int>({1, 0}));
}
