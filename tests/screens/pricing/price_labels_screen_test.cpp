/*
 * Runs the price labels screen against a fake online store, from pending entries through
 * acknowledging or rejecting them to the archived list. The fixture starts a signed-in container
 * whose transport points at the fake store, and the tests add entries through the notifier and
 * press the controls drawn in the rows. Results arrive asynchronously, so a test waits for the
 * list model, the selection or a message to change before it checks the rest. Plain text helpers
 * and the help headings are checked as well.
 */
#include "screens/pricing/price_labels_screen.h"

#include "fakes/fake_shopify_store.h"
#include "navigation/router.h"
#include "providers/area_registry.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/pricing/pricing_logic.h"
#include "registry/application_areas.h"
#include "screens/pricing/help/pricing_help.h"
#include "screens/pricing/price_label_delegate.h"
#include "screens/pricing/price_label_list_model.h"
#include "screens/pricing/price_label_rows.h"
#include "screens/shell/screen_registry.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::pricing::PriceLabelDelegate;
using ravelin::pricing::PriceLabelListModel;
using ravelin::pricing::PriceLabelsScreen;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Searches the whole window of the given widget, so messages are found wherever in it they are
// attached.
QStringList transientMessages(const QWidget* anyInWindow)
{
    QStringList texts;
    for (const QLabel* label : anyInWindow->window()->findChildren<QLabel*>(QStringLiteral("transientMessage")))
        texts.append(label->text());
    return texts;
}

// The embedded store signed in to a shop whose online store is the fake one, with the
// pricing area's logic registered, and the screen open on it.
class PriceLabelsScreenTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        shop.setAccessToken(QStringLiteral("shpat_test"));
        await(boxes.open("products_cache"));
        auto registry = std::make_shared<AreaRegistry>();
        registerPricingLogic(*registry);
        ShopifyTransport transport;
        transport.baseUrl = shop.baseUrl();
        // The replacement sleep finishes at once, so a delay requested by the transport costs the
        // test no time.
        transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        // The overrides go in as the container starts, before sign-in and before the screen is
        // built on it, so both already work with the fake store.
        start({state::overrideWithValue(shopifyTransportProvider, transport),
            state::overrideWithValue<std::shared_ptr<const AreaRegistry>>(areaRegistryProvider, registry)});
        signIn();
        screen = std::make_unique<PriceLabelsScreen>(*container);
        screen->resize(900, 700);
        screen->show();
    }

    void TearDown() override
    {
        // The screen was built on the container, so it goes before the base class tears down.
        screen.reset();
        SignedInStore::TearDown();
    }

    PriceLabelsNotifier& labels() { return container->notifier(priceLabelsProvider); }

    // Makes a change for the product's first variant. The product must already be in the fake
    // store, since its title and variant id are read from there.
    PriceLabelChange entry(const QString& productId, double oldPrice, double newPrice, QDateTime at)
    {
        return PriceLabelChange::create("sup-1", "Northern Spirits", productId, shop.product(productId).variantIds[0],
            shop.product(productId).title, oldPrice, newPrice, PriceUpdateMode::sellAtRrp, at);
    }

    // Presses a pending row's control, as the user clicks it.
    void press(const QString& id, PriceLabelDelegate::Action action)
    {
        QListView* list = screen->pendingList();
        const int row = screen->pendingModel()->rowOf(id);
        // A negative row means that the id is not listed. The assertion leaves just this helper,
        // so the calling test carries on after the failure.
        ASSERT_GE(row, 0);
        const QModelIndex index = screen->pendingModel()->index(row);
        // The row is scrolled into view first, because a click outside the visible part of the
        // viewport would miss it.
        list->scrollTo(index);
        // The controls are painted by the delegate and are not widgets, so the place to click
        // comes from the delegate's own geometry. That also depends on whether the row is a new
        // product.
        const QRect rect = PriceLabelDelegate::actionRect(
            list->visualRect(index), action, index.data(PriceLabelListModel::NewProductRole).toBool());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Month headings are rows of the model like the entries, so they appear here in the order
    // shown.
    QStringList archivedTexts() const
    {
        QStringList texts;
        const PriceLabelListModel* model = screen->archivedModel();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row).data().toString());
        return texts;
    }

    fakes::FakeShopifyStore shop;
    std::unique_ptr<PriceLabelsScreen> screen;
};

TEST(PriceLabelTexts, ThePriceLineAndItsDifference)
{
    struct Case {
        double oldPrice;
        double newPrice;
        const char* prices;
        const char* difference;
        bool rise;
    };
    // The difference carries a plus for a rise and no sign for a fall, where the brackets alone
    // mark it: 20 to 18.50 gives (£1.50). Equal prices do not count as a rise.
    const Case cases[] = {
        {20, 18.5, "\u00a320.00 \u2192 \u00a318.50", "(\u00a31.50)", false},
        {18.5, 20, "\u00a318.50 \u2192 \u00a320.00", "(+\u00a31.50)", true},
        {18.5, 18.5, "\u00a318.50 \u2192 \u00a318.50", "(\u00a30.00)", false},
        {0, 18, "\u00a30.00 \u2192 \u00a318.00", "(+\u00a318.00)", true},
    };
    for (const Case& c : cases) {
        const pricing::PriceChangeText text = pricing::priceChangeText(c.oldPrice, c.newPrice);
        EXPECT_EQ(text.prices, QString::fromUtf8(c.prices));
        EXPECT_EQ(text.difference, QString::fromUtf8(c.difference));
        EXPECT_EQ(text.rise, c.rise) << c.prices;
    }

    PriceLabelChange change;
    change.productName = "Gin 70cl";
    // Shopify gives this title to the sole variant of a product without options, so it is left out
    // of the label's title.
    change.variantTitle = "Default Title";
    EXPECT_EQ(pricing::labelTitle(change), "Gin 70cl");
    change.variantTitle = "Gift box";
    EXPECT_EQ(pricing::labelTitle(change), "Gin 70cl \u00b7 Gift box");

    PriceLabelChange fresh = change;
    fresh.isNewProduct = true;
    // New products and price changes are counted apart, a count of zero is left out, and a count
    // of one takes the singular.
    EXPECT_EQ(pricing::pendingSummary({fresh, fresh, change}), "2 new products \u00b7 1 price change");
    EXPECT_EQ(pricing::pendingSummary({fresh}), "1 new product");
    EXPECT_EQ(pricing::pendingSummary({change, change}), "2 price changes");
}

TEST_F(PriceLabelsScreenTest, AnAcknowledgedEntryMovesToArchivedUnderTheMonthOfItsChange)
{
    EXPECT_TRUE(screen->pendingEmpty()->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->pendingEmpty()->text().endsWith("No pending label changes"));
    EXPECT_TRUE(screen->archivedEmpty()->text().endsWith("No archived label changes"));

    const QString gin = shop.addProduct("Gin 70cl", {"18.50"});
    const PriceLabelChange march = entry(gin, 20, 18.5, QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    PriceLabelChange february = entry(gin, 21, 20, QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
    // Setting the status by hand files the entry as archived from the start but gives it no
    // acknowledgement date, which is why its dates end in a dash further down.
    february.labelStatus = PriceLabelStatus::acknowledged;
    await(labels().createFromRrpUpdates({march, february}));
    // The model follows the notifier with some delay, so the row count is awaited before anything
    // else on the screen is read.
    ASSERT_TRUE(processUntil([&] { return screen->pendingModel()->rowCount() == 1; }));
    EXPECT_FALSE(screen->pendingEmpty()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->summary()->text(), "1 price change");
    EXPECT_FALSE(screen->activationBanner()->isVisibleTo(screen.get()));
    const QModelIndex row = screen->pendingModel()->index(0);
    EXPECT_EQ(row.data(PriceLabelListModel::PricesRole).toString(), "\u00a320.00 \u2192 \u00a318.50");
    EXPECT_EQ(row.data(PriceLabelListModel::DifferenceRole).toString(), "(\u00a31.50)");
    EXPECT_FALSE(row.data(PriceLabelListModel::RiseRole).toBool());
    EXPECT_EQ(row.data(PriceLabelListModel::DatesRole).toString(), "Digital \u2713  4 Mar 2026");
    EXPECT_EQ(archivedTexts(), (QStringList{"February 2026", "Gin 70cl"}));

    // Moving the clock to April puts the acknowledgement in another month than the change. The
    // entry is still expected under March 2026, which shows that the heading follows the date of
    // the change.
    now = QDateTime(QDate(2026, 4, 2), QTime(10, 0)); // acknowledged in April
    press(march.id, PriceLabelDelegate::Action::Acknowledge);
    ASSERT_TRUE(processUntil([&] { return screen->pendingModel()->rowCount() == 0; }));
    EXPECT_TRUE(screen->pendingEmpty()->isVisibleTo(screen.get()));
    EXPECT_EQ(archivedTexts(), (QStringList{"March 2026", "Gin 70cl", "February 2026", "Gin 70cl"}));
    // Row 0 is the March heading, so the entry is row 1. Likewise row 2 is the February heading
    // and row 3 its entry.
    EXPECT_EQ(screen->archivedModel()->index(1).data(PriceLabelListModel::DatesRole).toString(),
        "Updated 4 Mar 2026  \u00b7  Label acknowledged 2 Apr 2026");
    EXPECT_EQ(screen->archivedModel()->index(3).data(PriceLabelListModel::DatesRole).toString(),
        "Updated 10 Feb 2026  \u00b7  Label acknowledged \u2014");
}

TEST_F(PriceLabelsScreenTest, TwoTickedEntriesAreAcknowledgedTogether)
{
    const QString gin = shop.addProduct("Gin 70cl", {"18.50"});
    QList<PriceLabelChange> changes;
    // Three changes to the same variant, a minute apart, stay three separate rows and are not
    // merged.
    for (int i = 0; i < 3; ++i)
        changes.append(entry(gin, 20, 18.5, now.addSecs(60 * i)));
    PriceLabelChange fresh = PriceLabelChange::createForNewProduct(
        "Rum 70cl", "gid://shopify/Product/9", "gid://shopify/ProductVariant/9", "sup-1", "Northern Spirits", 18, now);
    // The new product is appended last, so finding it first in the list shows that the order is by
    // kind and not by arrival.
    changes.append(fresh);
    await(labels().createFromRrpUpdates(changes));
    ASSERT_TRUE(processUntil([&] { return screen->pendingModel()->rowCount() == 4; }));
    EXPECT_EQ(screen->pendingModel()->entries().first().id, fresh.id); // new products first
    EXPECT_EQ(screen->summary()->text(), "1 new product \u00b7 3 price changes");
    EXPECT_TRUE(screen->activationBanner()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->bulkBar()->isVisibleTo(screen.get()));

    press(changes[0].id, PriceLabelDelegate::Action::Tick);
    // Ticking the first and third changes leaves the second between them untouched, so the bulk
    // action has to follow the chosen ids and not a run of rows.
    press(changes[2].id, PriceLabelDelegate::Action::Tick);
    EXPECT_EQ(screen->selection(), (QSet<QString>{changes[0].id, changes[2].id}));
    EXPECT_TRUE(screen->bulkBar()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->bulkCount()->text(), "2 items selected");
    // Two of the four rows are ticked, hence the partial state.
    EXPECT_EQ(screen->selectAll()->checkState(), Qt::PartiallyChecked);

    screen->bulkAcknowledgeButton()->click();
    ASSERT_TRUE(processUntil([&] { return screen->pendingModel()->rowCount() == 2; }));
    // The selection is awaited separately because it need not empty at the same moment as the rows
    // leave the list.
    ASSERT_TRUE(processUntil([&] { return screen->selection().isEmpty(); }));
    EXPECT_FALSE(screen->bulkBar()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->archivedModel()->entries().size(), 2);
    EXPECT_EQ(screen->selectAll()->checkState(), Qt::Unchecked);

    // The header box selects every listed entry, and clears them when all are ticked.
    screen->selectAll()->click();
    EXPECT_EQ(screen->selection(), (QSet<QString>{fresh.id, changes[1].id}));
    EXPECT_EQ(screen->selectAll()->checkState(), Qt::Checked);
    screen->selectAll()->click();
    EXPECT_TRUE(screen->selection().isEmpty());

    // "Done" finishes a new product: it moves to Archived like any entry.
    press(fresh.id, PriceLabelDelegate::Action::Done);
    ASSERT_TRUE(processUntil([&] { return screen->pendingModel()->rowCount() == 1; }));
    EXPECT_FALSE(screen->activationBanner()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->archivedModel()->entries().size(), 3);
}

TEST_F(PriceLabelsScreenTest, ARejectTheQueueRefusesShowsItsMessageAndOneItTakesRestoresThePrice)
{
    const QString gin = shop.addProduct("Gin 70cl", {"27.00"});
    const QString vodka = shop.addProduct("Vodka 70cl", {"18.00"});
    // The store's price for the gin, 27.00, equals this label's new price, so rejecting it can
    // restore 24.50. The vodka stands at 18.00 while its label says 17.00, so that reject is
    // refused.
    const PriceLabelChange raised = entry(gin, 24.5, 27, now);
    const PriceLabelChange overtaken = entry(vodka, 16, 17, now.addSecs(60));
    await(labels().createFromRrpUpdates({raised, overtaken}));
    ASSERT_TRUE(processUntil([&] { return screen->pendingModel()->rowCount() == 2; }));

    // Finds the confirmation among the application's top-level windows, checks its text and
    // presses the button labelled Reject. It runs after the press has returned, so it relies on
    // the box being open without blocking the caller.
    const auto confirm = [](const QString& expectedText) {
        QMessageBox* box = nullptr;
        EXPECT_TRUE(processUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<QMessageBox*>(w); found && found->isVisible())
                    box = found;
            }
            return box != nullptr;
        }));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), expectedText);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == "Reject")
                button->click();
        }
    };

    press(overtaken.id, PriceLabelDelegate::Action::Reject);
    confirm("Restore the selling price to \u00a316.00 in Shopify and remove this price change?\n\nThe physical shelf "
            "label is unaffected \u2014 it still shows the original price.");
    ASSERT_TRUE(processUntil([&] { return !transientMessages(screen.get()).isEmpty(); }));
    EXPECT_EQ(transientMessages(screen.get()).last(),
        "Error: The price in Shopify is now \u00a318.00, not this label's \u00a317.00: it has changed since, so it is "
        "left as it is.");
    // A refused reject changes nothing: the store keeps 18.00 and the entry stays pending.
    EXPECT_EQ(shop.variant(shop.product(vodka).variantIds[0]).price, "18.00");
    EXPECT_GE(screen->pendingModel()->rowOf(overtaken.id), 0);

    press(raised.id, PriceLabelDelegate::Action::Reject);
    confirm("Restore the selling price to \u00a324.50 in Shopify and remove this price change?\n\nThe physical shelf "
            "label is unaffected \u2014 it still shows the original price.");
    // The entry leaves the list when the reject has gone through, so the store's price is read
    // after that.
    ASSERT_TRUE(processUntil([&] { return screen->pendingModel()->rowOf(raised.id) < 0; }));
    EXPECT_EQ(shop.variant(shop.product(gin).variantIds[0]).price, "24.50");
    // Looks through all messages and not just the last, since the earlier error may still be among
    // them.
    ASSERT_TRUE(processUntil(
        [&] { return transientMessages(screen.get()).contains("Price change rejected \u2014 restored \u00a324.50."); }));
}

TEST_F(PriceLabelsScreenTest, TheShellOpensItAtItsRouteWithItsHelp)
{
    const auto areas = applicationAreas();
    navigation::Router router(routeTableOf(areas));
    // The page is built on the fixture's container, so it shares the signed-in state of the screen
    // already open.
    std::unique_ptr<QWidget> built(shell::buildScreen(areas->routes(), "/price-labels", "tab-1", *container, router));
    EXPECT_NE(qobject_cast<PriceLabelsScreen*>(built.get()), nullptr);

    QStringList titles;
    for (const HelpSection& section : pricing::priceLabelsHelp())
        titles.append(section.heading);
    EXPECT_EQ(titles, (QStringList{"Overview", "New Products (amber highlight)", "Digital \u2713 Indicator",
                          "Price Update Modes", "Acknowledging Labels",
                          "Rejecting a change (restore the original price)", "Archived Tab"}));
}

} // namespace
