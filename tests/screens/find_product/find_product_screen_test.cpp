/*
 * Drives the product search from the field to the page it ends on: one match opens the detail
 * view, several open a list, and none opens a page naming the search. Text arrives as scanner
 * keystrokes, through the Find button or by a direct lookUp, and leads to the same pages. Each
 * test calls open() first, which builds the screen over a given catalogue and waits until it can
 * take a scan.
 */
#include "screens/find_product/find_product_screen.h"

#include "providers/online_store/products_provider.h"
#include "screens/find_product/product_detail_view.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QAction>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using lookup::FindProductScreen;

// Find Product over a cached catalogue of a shop gin, two more gins and a bar product.
class FindProductScreenTest : public StockTakeScreenFixture {
protected:
    // Scanned keys go to whatever has the focus, so a scan sent before the field has it would be
    // lost. An empty catalogue passes the first wait too, since that asks only for a loaded value.
    void open(const Catalogue& catalogue)
    {
        startWith(catalogue);
        ASSERT_TRUE(processUntil([&] { return container->read(allProductsUnfilteredProvider).valueOrNull() != nullptr; }));
        screen = new FindProductScreen(*container, &window);
        screen->resize(window.size());
        screen->show();
        ASSERT_TRUE(processUntil([&] { return screen->scanBar()->field()->hasFocus() && screen->prepared(); }));
    }
    // The titles differ in case and are out of order, to test matching and sorting. "gin" occurs
    // in three of the four; the Negroni does not contain it.
    static Catalogue gins()
    {
        return {product("1", "Kestrel Gin", {3}, "shop"), product("2", "harbour Gin", {1}, "shop"),
            product("3", "Brindle's Bar Negroni", {2}, "shop"), product("4", "Alpine GIN", {0}, "shop")};
    }
    QLineEdit* field() { return screen->scanBar()->field(); }

    FindProductScreen* screen = nullptr;
};

TEST_F(FindProductScreenTest, AScanOpensTheProductAndSelectsTheTextForTheNext)
{
    open(gins());
    EXPECT_EQ(screen->shownPage(), screen->promptPage());
    // A keyboard-wedge scan of the bar product's barcode, blanks and its line end included.
    wedgeScan(QStringLiteral("  5030 "));
    ASSERT_TRUE(processUntil([&] { return screen->detailView() != nullptr; }));
    EXPECT_EQ(screen->shownPage(), screen->detailView());
    EXPECT_EQ(screen->detailView()->product()->title, "Brindle's Bar Negroni");
    EXPECT_EQ(field()->text(), "  5030 ") << "the line end never enters the field";
    // The whole field is selected, blanks included, so the next scan types over it instead of
    // adding to it.
    EXPECT_EQ(field()->selectedText(), field()->text());
    EXPECT_TRUE(field()->hasFocus());

    // Blanks change nothing; "Clear" empties the field and keeps the product shown.
    screen->lookUp(QStringLiteral("   "));
    EXPECT_EQ(screen->detailView()->product()->title, "Brindle's Bar Negroni");
    screen->scanBar()->clearAction()->trigger();
    EXPECT_EQ(field()->text(), "");
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(screen->shownPage(), screen->detailView());
}

TEST_F(FindProductScreenTest, SeveralMatchesListByTitleAndOneOpensFromTheList)
{
    open(gins());
    field()->setText(QStringLiteral("gin"));
    screen->scanBar()->findButton()->click();
    EXPECT_EQ(screen->shownPage(), screen->resultsPage());
    EXPECT_EQ(screen->resultsCount()->text(), "3 matches \u2014 tap one to open");
    QStringList titles;
    for (const ProductRecord& p : screen->results())
        titles << p->title;
    // The order ignores case; otherwise "harbour Gin" would come after "Kestrel Gin".
    EXPECT_EQ(titles, (QStringList{"Alpine GIN", "harbour Gin", "Kestrel Gin"}));
    EXPECT_EQ(screen->resultsList()->model()->rowCount(), 3);
    EXPECT_EQ(field()->selectedText(), "gin");

    screen->scanBar()->clearAction()->trigger();
    EXPECT_EQ(screen->shownPage(), screen->resultsPage()) << "Clear keeps the list";
    // The index counts in the sorted list, so 1 is "harbour Gin" and not the second product of the
    // catalogue.
    screen->openResult(1);
    ASSERT_NE(screen->detailView(), nullptr);
    EXPECT_EQ(screen->detailView()->product()->title, "harbour Gin");
    EXPECT_TRUE(screen->results().isEmpty());
}

TEST_F(FindProductScreenTest, NothingFoundShowsTheTrimmedText)
{
    open({});
    screen->lookUp(QStringLiteral("  5000157024595 "));
    EXPECT_EQ(screen->shownPage(), screen->notFoundPage());
    EXPECT_EQ(screen->notFoundQuery()->text(), "5000157024595");
    // The query is kept without its blanks, the same text the page shows.
    EXPECT_EQ(screen->lastQuery(), "5000157024595");
}

} // namespace
} // namespace ravelin::test
