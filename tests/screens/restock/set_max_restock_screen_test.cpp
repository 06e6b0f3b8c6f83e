/*
 * Checks a screen for editing stock levels against a fake online store: which requests a save
 * sends, and what becomes of unsaved edits when the catalogue refreshes or the tab is closed. The
 * fixture fills the store, starts the app on that catalogue and opens the screen, waiting until it
 * has a row for each product. The tests then edit rows through the screen and compare its count of
 * changes with the requests and metafields held by the store.
 */
#include "providers/online_store/products_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/restock/set_max_restock_screen.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/wait.h"

#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using restock::MaxPart;
using restock::SetMaxRestockScreen;

// Thirty products on the fake online store, each with its stock levels stored.
class SetMaxRestockScreenTest : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        for (int i = 0; i < 30; ++i) {
            // The number is padded to two digits, so product 5 is "Gin 05 70cl", the title that
            // the refresh test later extends.
            const QString product = online.addProduct(QStringLiteral("Gin %1 70cl").arg(i, 2, 10, QLatin1Char('0')));
            ids.append(product);
            online.setMetafield(product, QStringLiteral("MaxStockShop"), QStringLiteral("number_integer"), QStringLiteral("6"));
            online.setMetafield(
                product, QStringLiteral("MaxStockShopDecember"), QStringLiteral("number_integer"), QStringLiteral("8"));
            online.setMetafield(product, QStringLiteral("MinStock"), QStringLiteral("number_integer"), QStringLiteral("2"));
        }
        // The catalogue is taken from the store here, so the products and their metafields have to
        // be in place first.
        startWith(onlineCatalogue());
    }
    QString stored(int product, const char* key)
    {
        return online.product(ids[product]).metafields.value(QStringLiteral("custom.") + QLatin1String(key)).value;
    }
    // The metafields of each metafieldsSet request sent so far, from the given one on.
    QList<int> metafieldRequests(qsizetype from = 0)
    {
        // Callers pass the size of graphqlBodies() taken just before a save, so only the requests
        // of that save are counted.
        QList<int> sizes;
        const QList<QJsonObject>& bodies = online.graphqlBodies();
        for (qsizetype i = from; i < bodies.size(); ++i) {
            if (bodies[i].value("query").toString().contains(QStringLiteral("metafieldsSet")))
                sizes.append(int(bodies[i].value("variables").toObject().value("metafields").toArray().size()));
        }
        return sizes;
    }
    int itemOf(SetMaxRestockScreen* screen, int product)
    {
        // Rows are matched by product id, so the tests do not depend on the order in which the
        // screen lists them.
        for (int i = 0; i < screen->items().size(); ++i)
            if (screen->items()[i].product->id == ids[product])
                return i;
        ADD_FAILURE() << "no row for product " << product;
        return -1;
    }
    SetMaxRestockScreen* open(const QString& tabId = {})
    {
        auto* screen = new SetMaxRestockScreen(*container, tabId, &window);
        screen->resize(window.size());
        screen->show();
        // Rows can arrive after the screen is shown; an edit made before then would find no row to
        // act on.
        EXPECT_TRUE(processUntil([&] { return screen->items().size() == 30; }));
        return screen;
    }
    void raiseAll(SetMaxRestockScreen* screen)
    {
        // One step up on each product takes its normal maximum from 6 to 7 and leaves the December
        // maximum and the minimum alone.
        for (int p = 0; p < 30; ++p)
            screen->edit(itemOf(screen, p), MaxPart::maxNormalPlus);
    }

    QStringList ids;
};

TEST_F(SetMaxRestockScreenTest, ThirtyChangesGoInRequestsOfAtMost25AndARefusedOneLeavesThemAllChanged)
{
    SetMaxRestockScreen* screen = open();
    raiseAll(screen);
    EXPECT_EQ(screen->changedCount(), 30);
    EXPECT_EQ(screen->saveButton()->text(), "Save (30)");

    fakes::FakeShopifyStore::Fault refused;
    refused.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors;
    refused.match = QStringLiteral("metafieldsSet");
    refused.messages = {QStringLiteral("Value is invalid.")};
    // Lets the first metafieldsSet request through and refuses the second, so the save fails with
    // part of its data already stored.
    refused.skip = 1;
    online.inject(refused);
    const qsizetype before = online.graphqlBodies().size();
    await(screen->save());
    // The second request is the refused one, and the save stops there instead of sending the rest.
    EXPECT_EQ(metafieldRequests(before), QList<int>({25, 25}));
    bool failed = false;
    for (QLabel* label : window.findChildren<QLabel*>())
        failed = failed || (label->isVisible() && label->text().startsWith(QStringLiteral("Save failed: ")));
    EXPECT_TRUE(failed);
    // The first 25 metafields were accepted, yet no product counts as saved until the whole save
    // succeeds.
    EXPECT_EQ(screen->changedCount(), 30);
    EXPECT_FALSE(screen->isSaving());

    const qsizetype again = online.graphqlBodies().size();
    await(screen->save());
    // Four metafields for each of 30 products make 120, sent as four requests of 25 and one of 20.
    // The retry starts from the beginning and sends again what the first attempt had already
    // stored.
    EXPECT_EQ(metafieldRequests(again), QList<int>({25, 25, 25, 25, 20}));
    EXPECT_TRUE(messageShown(QStringLiteral("Saved 30 products")));
    EXPECT_EQ(screen->changedCount(), 0);
    EXPECT_EQ(screen->saveButton()->text(), "Saved");
    for (int p = 0; p < 30; ++p) {
        EXPECT_EQ(stored(p, "MaxStockShop"), "7");
        EXPECT_EQ(stored(p, "MaxStockShopDecember"), "8");
        EXPECT_EQ(stored(p, "MinStock"), "2");
        // SetUp stores no such metafield, so this value comes from the save itself.
        EXPECT_EQ(stored(p, "StockValidated"), "false");
    }
    delete screen;
}

TEST_F(SetMaxRestockScreenTest, ACatalogueRefreshKeepsTheEditsAndClosingTheTabAsksFirst)
{
    TabManagerNotifier& tabs = container->notifier(tabManagerProvider);
    tabs.openOrFocus(QStringLiteral("/set-max-restock"), QStringLiteral("Set Stock Levels"));
    QString tabId;
    // The id is given by the tab manager, so the tab has to be found again by its path.
    for (const AppTab& tab : tabs.state().tabs)
        if (tab.path == "/set-max-restock")
            tabId = tab.id;
    ASSERT_FALSE(tabId.isEmpty());
    ASSERT_GE(tabs.state().tabs.size(), 2);
    SetMaxRestockScreen* screen = open(tabId);
    // Two different kinds of edit on two products: a minimum raised from 2 to 3, and a validated
    // mark. Both must survive the refresh below.
    screen->edit(itemOf(screen, 3), MaxPart::minStockPlus);
    screen->edit(itemOf(screen, 4), MaxPart::validated);
    EXPECT_EQ(screen->changedCount(), 2);

    // The title changes on the store only; the download then has to bring it to the screen.
    // Waiting for the new title proves that the refresh has reached the rows before the edits are
    // checked.
    online.product(ids[5]).title = QStringLiteral("Gin 05 70cl (new label)");
    await(container->notifier(productsProvider).downloadAll());
    ASSERT_TRUE(processUntil([&] { return screen->items()[itemOf(screen, 5)].product->title.endsWith("(new label)"); }));
    EXPECT_EQ(screen->changedCount(), 2);
    EXPECT_EQ(screen->items()[itemOf(screen, 3)].editedMinStock, 3);
    EXPECT_TRUE(screen->items()[itemOf(screen, 4)].editedValidated);

    // Closing asks; Cancel keeps the tab and its edits, Discard closes it.
    for (const char* answer : {"Cancel", "Discard"}) {
        SCOPED_TRACE(answer);
        // The result is kept and awaited only after a button is clicked, because closing depends
        // on the answer. Awaiting it here would leave nobody to give one.
        auto closing = tabs.closeTab(tabId);
        QDialog* question = nullptr;
        ASSERT_TRUE(processUntil([&] {
            // The visibility check matters in the second round, when a dialog from the first could
            // still be among the screen's children.
            question = screen->findChild<QDialog*>(QStringLiteral("discardChanges"));
            return question && question->isVisible();
        }));
        EXPECT_EQ(question->windowTitle(), "Discard 2 unsaved changes?");
        for (QPushButton* button : question->findChildren<QPushButton*>())
            if (button->text() == QLatin1String(answer))
                button->click();
        await(std::move(closing));
        bool open = false;
        for (const AppTab& tab : tabs.state().tabs)
            open = open || tab.id == tabId;
        // Cancel has to come first in the list: it leaves the tab open, so that there is still one
        // to close with Discard.
        EXPECT_EQ(open, QLatin1String(answer) == "Cancel");
    }
    // The tab is gone but the test still owns the screen, and discarding does not reset the edits
    // it holds.
    EXPECT_EQ(screen->changedCount(), 2);
    delete screen;
}

} // namespace
} // namespace ravelin::test
