/*
 * Runs the pricing screen's two price actions, the 30% margin button and the custom price dialog,
 * from ticked rows through to the prices in a fake online store and the labels queued in the
 * embedded store. A test calls open(), ticks rows, presses a button and answers the dialog, then
 * waits for the transient message before it reads the shop and queued(). That message marks the
 * point where prices, labels and selection can be compared. Besides the full run there are tests
 * for a store that refuses part way and for a variant without a cost.
 */
#include "screens/pricing/pricing_screen.h"

#include "fakes/fake_shopify_store.h"
#include "providers/area_registry.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/pricing/pricing_logic.h"
#include "providers/pricing/pricing_repositories.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "screens/pricing/custom_price_dialog.h"
#include "screens/pricing/pricing_table_model.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using pricing::CustomPriceDialog;
using pricing::PricingScreen;
using pricing::PricingTableModel;

// The search starts at the top-level window and goes by object name, so a message is found
// wherever in the window it was placed.
QStringList actionMessages(const QWidget* anyInWindow)
{
    QStringList texts;
    for (const QLabel* label : anyInWindow->window()->findChildren<QLabel*>(QStringLiteral("transientMessage")))
        texts.append(label->text());
    return texts;
}

// Processes events until a visible top-level widget of type T turns up, and returns null if none
// does in time, so callers check the result first. It runs after the button's click() has
// returned, which means the dialog must not be opened with a blocking exec().
template <typename T>
T* openDialog()
{
    T* found = nullptr;
    processUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

// The embedded store signed in to a shop whose online store is the fake one: seven
// gins at 12.00 with a cost of 10.00 (the first with a compare-at price) and a rum
// without a cost, shown on the pricing screen.
class PricingPriceActionsTest : public SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        shop.setAccessToken(QStringLiteral("shpat_test"));
        for (const char* name : {"products_cache", "device_info", "tab_prefs"})
            await(boxes.open(QString::fromLatin1(name)));
        // Cost 10.00 with 20% VAT is 12.00, so a 12.00 gin has a margin of nothing and its 30%
        // price is 12.00 ÷ 0.7 = 17.14. Each gin is a product of its own with one variant.
        for (int i = 0; i < 7; ++i) {
            const QString id = shop.addProduct(QStringLiteral("Gin %1").arg(i), {QStringLiteral("12.00")});
            gins.append(shop.product(id).variantIds[0]);
            shop.item(shop.variant(gins.last()).itemId).cost = QStringLiteral("10.00");
        }
        shop.variant(gins[0]).compareAtPrice = QStringLiteral("14.00");
        rum = shop.product(shop.addProduct(QStringLiteral("Rum"), {QStringLiteral("25.00")})).variantIds[0];
    }

    // Kept apart from SetUp() so that a test decides when the screen starts; it returns void
    // because the ASSERT_ macros need that.
    void open()
    {
        auto registry = std::make_shared<AreaRegistry>();
        registerPricingLogic(*registry);
        ShopifyTransport transport;
        transport.baseUrl = shop.baseUrl();
        // The transport's sleep finishes at once, so a wait between requests costs the test no
        // time.
        transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        start({state::overrideWithValue(shopifyTransportProvider, transport),
            state::overrideWithValue<std::shared_ptr<const AreaRegistry>>(areaRegistryProvider, registry)});
        signIn();
        // The catalogue has to be downloaded before the rows can appear: seven gins and the rum
        // make the eight rows awaited below.
        await(container->notifier(productsProvider).downloadAll());
        window.resize(1200, 800);
        window.show();
        screen = new PricingScreen(*container, &window);
        screen->resize(window.size());
        screen->show();
        ASSERT_TRUE(processUntil([&] { return screen->filtered().size() == 8; }));
    }

    void TearDown() override
    {
        // The screen refers to the container, so it goes before the base class takes the store
        // down. Deleting it also takes it out of its parent window, and a null pointer is harmless
        // if open() was not reached.
        delete screen;
        SignedInStore::TearDown();
    }

    void tickAll()
    {
        // Ticks through the model's check state, as the check box in the product column would. All
        // eight rows fit on one page, so the rum is ticked too.
        for (int row = 0; row < screen->model()->rowCount(); ++row)
            screen->model()->setData(
                screen->model()->index(row, PricingTableModel::ProductColumn), Qt::Checked, Qt::CheckStateRole);
    }

    QList<PriceLabelChange> queued() { return await(container->read(priceLabelRepositoryProvider)->getAll()).records; }

    fakes::FakeShopifyStore shop;
    QStringList gins;
    QString rum;
    QWidget window;
    PricingScreen* screen = nullptr;
};

TEST_F(PricingPriceActionsTest, ThirtyPercentListsFiveThenWritesSevenTwoDecimalPricesAndLabelsThem)
{
    open();
    tickAll();
    ASSERT_TRUE(screen->actionBar()->isVisible());
    screen->bulkPriceButton()->click();

    QMessageBox* box = openDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Update prices?");
    // Eight rows are ticked but seven are counted, because the rum has no cost to work a margin
    // from. Five are listed and 7 − 5 = 2 are summed up in the last line.
    EXPECT_EQ(box->text(),
        "Set 7 variants to their 30% margin suggested price?\n\n• Gin 0 → £17.14\n• Gin 1 → £17.14\n"
        "• Gin 2 → £17.14\n• Gin 3 → £17.14\n• Gin 4 → £17.14\n…and 2 more");
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Update")
            button->click();

    ASSERT_TRUE(processUntil([&] { return actionMessages(screen).contains("7 prices updated"); }, 15000));
    for (const QString& gin : gins)
        EXPECT_EQ(shop.variant(gin).price, "17.14");
    // The compare-at price must survive the update, and the rum, though ticked, keeps its price.
    EXPECT_EQ(shop.variant(gins[0]).compareAtPrice, std::optional<QString>("14.00"));
    EXPECT_EQ(shop.variant(rum).price, "25.00");
    const QList<PriceLabelChange> labels = queued();
    ASSERT_EQ(labels.size(), 7);
    // Each label carries the price before and after, which is what a later rejection needs to put
    // the old price back.
    for (const PriceLabelChange& label : labels) {
        EXPECT_EQ(label.newPrice, 17.14);
        EXPECT_EQ(label.oldPrice, 12.0);
    }
    EXPECT_TRUE(screen->selection().isEmpty());
    EXPECT_FALSE(screen->busy());
}

TEST_F(PricingPriceActionsTest, TheCustomDialogAppliesOnlyAValueThatAppliesAndWritesTheTypedPrice)
{
    open();
    tickAll();
    screen->customPriceButton()->click();
    CustomPriceDialog* dialog = openDialog<CustomPriceDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Custom price — 8 variants");
    EXPECT_EQ(dialog->valueField()->text(), "30.0");
    // Here the rum counts as well: five preview lines and three more make the eight ticked
    // variants.
    EXPECT_EQ(dialog->previewLines().size(), 5);
    EXPECT_TRUE(dialog->moreLine()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->moreLine()->text(), "…and 3 more");

    const struct {
        const char* typed;
        bool applies;
        const char* preview;
    } byMargin[] = {{"30", true, "Gin 0 → £17.14"}, {"100", false, "Gin 0 → —"}, {"0", false, "Gin 0 → —"},
        {"abc", false, "Gin 0 → —"}, {"1e3", false, "Gin 0 → —"}, {"nan", false, "Gin 0 → —"}, {"-5", false, "Gin 0 → —"}};
    for (const auto& c : byMargin) {
        dialog->valueField()->clear();
        QTest::keyClicks(dialog->valueField(), QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->applyButton()->isEnabled(), c.applies) << c.typed;
        EXPECT_EQ(dialog->previewLines()[0]->text(), QString::fromUtf8(c.preview)) << c.typed;
    }
    // Changing the mode empties the field, so a margin typed before cannot be taken for a price.
    dialog->manualMode()->click();
    EXPECT_EQ(dialog->valueField()->text(), "");
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
    QTest::keyClicks(dialog->valueField(), "19.5");
    EXPECT_EQ(dialog->previewLines()[0]->text(), "Gin 0 → £19.50");
    dialog->applyButton()->click();

    // A typed price needs no cost, so the rum is written with the gins and the count is 8, not 7.
    ASSERT_TRUE(processUntil([&] { return actionMessages(screen).contains("8 prices updated"); }, 15000));
    for (const QString& gin : gins)
        EXPECT_EQ(shop.variant(gin).price, "19.50");
    EXPECT_EQ(shop.variant(rum).price, "19.50");
    EXPECT_EQ(shop.variant(gins[0]).compareAtPrice, std::optional<QString>("14.00"));
    EXPECT_EQ(queued().size(), 8);
}

TEST_F(PricingPriceActionsTest, AStoreRefusingPartWayKeepsTheSelectionAndSaysHowManyWereWritten)
{
    open();
    tickAll();
    fakes::FakeShopifyStore::Fault refused;
    refused.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors;
    refused.match = "BulkUpdatePrices";
    refused.messages = {"Price is too big"};
    // The first two matching requests pass and the third is refused, so gins 0 and 1 are written
    // and gin 2 is the first to keep 12.00.
    refused.skip = 2;
    shop.inject(refused);
    screen->bulkPriceButton()->click();
    QMessageBox* box = openDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Update")
            button->click();

    ASSERT_TRUE(processUntil([&] {
        return actionMessages(screen).contains(
            "Update failed: Price update failed: Price is too big (2 of 7 prices updated, their labels queued)");
    }, 15000));
    EXPECT_EQ(shop.variant(gins[1]).price, "17.14");
    EXPECT_EQ(shop.variant(gins[2]).price, "12.00");
    // Labels are queued for the prices that did reach the store, so the queue agrees with the shop
    // after a failure.
    EXPECT_EQ(queued().size(), 2);
    // All eight ticks stay, including those of the two gins already written, so the user can try
    // again.
    EXPECT_EQ(screen->selection().size(), 8);
    EXPECT_FALSE(screen->busy());
}

TEST_F(PricingPriceActionsTest, NoCostForAMarginWritesNothing)
{
    open();
    // Row 7 is the rum, after the seven gins in rows 0 to 6.
    screen->model()->setData(screen->model()->index(7, PricingTableModel::ProductColumn), Qt::Checked, Qt::CheckStateRole);
    ASSERT_EQ(screen->selection().size(), 1);
    screen->bulkPriceButton()->click();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible());
    screen->customPriceButton()->click();
    CustomPriceDialog* dialog = openDialog<CustomPriceDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->previewLines()[0]->text(), "Rum → no cost data");
    // The default margin of 30.0 is a valid value, so the dialog can be applied; the missing cost
    // is found per variant and ends in a message instead of a write.
    dialog->applyButton()->click();
    ASSERT_TRUE(processUntil(
        [&] { return actionMessages(screen).contains("No items updated — missing cost data for margin calculation"); }));
    EXPECT_EQ(shop.variant(rum).price, "25.00");
    EXPECT_EQ(screen->selection().size(), 1);
}

} // namespace
} // namespace ravelin::test
