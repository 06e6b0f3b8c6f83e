/*
 * Drives the picking list screen against a fake online store, from stepper clicks through the
 * confirmation to the transfer report, and checks the stock levels left behind. The fixture puts
 * the same two lines, gin and rum, 2 of each from Bar to Shop Floor, into the transfer state, the
 * stored session and the local draft. Tests click the screen's own controls, read the lines back
 * from the transfer notifier and read the stock from the fake store. Stock has to be added before
 * the catalogue is loaded, since the lines copy their levels from it.
 */
#include "models/stock/restock_session.h"
#include "providers/stock/picking_session_sync.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/transfer_provider.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "screens/restock/int_stepper.h"
#include "screens/restock/picking_list_screen.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/clipped_texts.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using restock::PickingListScreen;

class PickingListScreenTest : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        // Opened first, because the set-up ends by saving a draft.
        for (const char* name : {"transfer_log", "restock_draft", "operation_journal"})
            await(boxes.open(QString::fromLatin1(name)));
        // Bar holds 5 gin and 2 rum. The shop's rum starts at -3, so that a move there also shows
        // what becomes of a negative level.
        gin = addStocked("Kestrel Gin", 5, 1);
        rum = addStocked("Spiced Rum", 2, -3);
        startWith(onlineCatalogue());
        QList<TransferItem> items;
        QVariantList entries;
        for (const ProductRecord& product : onlineCatalogue()) {
            const ProductVariant& variant = product->variants[0];
            // Each line asks for 2 and starts with the found stock equal to the level at Bar, so
            // nothing needs correcting until a test changes it.
            items.append({*product, variant, 2, variant.availableAt(bar), variant.availableAt(shop), variant.availableAt(bar)});
            entries.append(QVariantMap{{RestockSession::kVariantId, variant.id}, {RestockSession::kQuantity, qint64(2)},
                {RestockSession::kFoundStock, variant.availableAt(bar)}});
        }
        TransferNotifier& transfer = container->notifier(transferProvider);
        transfer.setFromLocation({bar, QStringLiteral("Bar")});
        transfer.setToLocation({shop, QStringLiteral("Shop Floor")});
        transfer.setItems(items);
        // The session and the draft below get the same entries, so a test can see what a submit
        // does to the saved copies.
        await(container->read(restockRepositoryProvider)->saveSession({{RestockSession::kItems, entries}}));
        saveRestockDraft(*container, {{RestockSession::kItems, entries}});
    }
    QString addStocked(const char* title, qint64 inStorage, qint64 inShop)
    {
        const QString product = online.addProduct(QString::fromUtf8(title), {QStringLiteral("20.00")});
        const QString variant = online.product(product).variantIds[0];
        online.stock(online.variant(variant).itemId, bar, inStorage);
        online.stock(online.variant(variant).itemId, shop, inShop);
        return variant;
    }
    PickingListScreen* open()
    {
        auto* screen = new PickingListScreen(*container, &window);
        // The tests delete the screen themselves after it has closed; with this attribute on, that
        // would be a second delete.
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        screen->show();
        return screen;
    }
    // Reads the notifier's current state on each call, so a check after a click sees the edited
    // line. The index is the line's place in the list: 0 is the gin, 1 the rum.
    const TransferItem& line(int i) { return container->notifier(transferProvider).state().items[i]; }
    qint64 at(const QString& variant, const QString& location)
    {
        return online.item(online.variant(variant).itemId).levels.value(location).available;
    }

    QString gin;
    QString rum;
};

// The gin's found stock goes from 5 down to 1 and pulls the transfer from 2 to 1, then goes up to
// 2 and leaves the transfer alone. The submit therefore corrects Bar from 5 to 2 and moves 1.
TEST_F(PickingListScreenTest, AWalkOnTheStepsSubmitsReportsAndClosesAccepted)
{
    PickingListScreen* screen = open();
    restock::IntStepper* ginFound = screen->foundStepper(0);
    restock::IntStepper* ginTransfer = screen->transferStepper(0);
    ASSERT_TRUE(ginFound && ginTransfer);
    EXPECT_EQ(ginFound->maximum(), 25);
    ginFound->minusButton()->click();
    ginFound->minusButton()->click();
    ginFound->minusButton()->click();
    ginFound->minusButton()->click(); // found 1: the transfer follows
    EXPECT_EQ(line(0).foundStock, 1);
    EXPECT_EQ(line(0).quantity, 1);
    // With 1 found and 1 to move the line is at its cap, so plus is off.
    EXPECT_FALSE(ginTransfer->plusButton()->isEnabled());
    ginFound->plusButton()->click(); // raising found never raises the transfer
    EXPECT_EQ(line(0).quantity, 1);
    screen->transferStepper(1)->plusButton()->click(); // rum: 3 of 2 is past the cap
    EXPECT_EQ(line(1).quantity, 2);
    EXPECT_TRUE(screen->sync()->savePending());

    bool accepted = false;
    QObject::connect(screen, &QDialog::accepted, [&] { accepted = true; });
    screen->submitButton()->click();
    ASSERT_TRUE(press(QStringLiteral("Confirm")));
    // The report opens some time after Confirm, once the moves are done, so it is polled for by
    // object name.
    ASSERT_TRUE(processUntil([&] { return window.findChild<QDialog*>(QStringLiteral("transferReport")) != nullptr; }, 15000));
    QDialog* report = window.findChild<QDialog*>(QStringLiteral("transferReport"));
    QStringList texts;
    for (QLabel* label : report->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Bar  →  Shop Floor"));
    EXPECT_TRUE(texts.contains("Transferred (2)"));
    EXPECT_TRUE(texts.contains("• Kestrel Gin  ×1\n• Spiced Rum  ×2"));
    EXPECT_TRUE(texts.contains("Stock corrections at Bar (1)"));
    EXPECT_TRUE(texts.contains("• Kestrel Gin: system 5 → found 2"));
    ASSERT_TRUE(press(QStringLiteral("Done")));
    // The screen is accepted only after Done on the report, not at the submit.
    ASSERT_TRUE(processUntil([&] { return accepted; }));

    // Bar was corrected to 2 and gave 1, which leaves 1; the shop had 1 and now has 2.
    EXPECT_EQ(at(gin, bar), 1);
    EXPECT_EQ(at(gin, shop), 2);
    EXPECT_EQ(at(rum, bar), 0);
    // The shop's rum ends at 2, not at -3 + 2 = -1: the negative level is brought to 0 before the
    // 2 arrive.
    EXPECT_EQ(at(rum, shop), 2);
    EXPECT_EQ(readLastRestockDate(*container), now);
    EXPECT_TRUE(processUntil([&] { return !readRestockDraft(*container); }));
    EXPECT_TRUE(container->notifier(transferProvider).state().items.isEmpty());
    delete screen;
}

// The fake store answers the move with a user error. Its text must reach both the passing message
// and the strip, and the submit button must be free for another try.
TEST_F(PickingListScreenTest, ARefusedMoveShowsTheErrorStripAndTheMessage)
{
    PickingListScreen* screen = open();
    fakes::FakeShopifyStore::Fault refused;
    refused.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors;
    refused.match = "MoveInventory";
    refused.messages = {"Not now."};
    online.inject(refused);
    screen->submitButton()->click();
    ASSERT_TRUE(press(QStringLiteral("Confirm")));
    EXPECT_TRUE(messageShown(QStringLiteral("Transfer failed: Not now.")));
    EXPECT_EQ(screen->errorStrip()->text(), "Transfer failed: Not now.");
    EXPECT_TRUE(screen->errorStrip()->isVisible());
    EXPECT_FALSE(screen->submitButton()->isBusy());
    // Cancelling the confirmation sends nothing.
    screen->submitButton()->click();
    ASSERT_TRUE(press(QStringLiteral("Cancel")));
    // Still the 1 it started with, after a refused move and a cancelled one.
    EXPECT_EQ(at(gin, shop), 1);
    delete screen;
}


// A line whose product the shop has never stocked: named, offered to be stocked there,
// then moved, the report saying so. Laid out at a till's 1280×800, nothing is cut.
TEST_F(PickingListScreenTest, ALineTheShopDoesNotStockIsNamedAndStockedThereOnRequest)
{
    const QString product = online.addProduct(QStringLiteral("Kestrel Dry Gin"), {QStringLiteral("25.00")});
    const QString dry = online.product(product).variantIds[0];
    // Only Bar gets a level. The shop has no level for this product at all, which is not the same
    // as a level of 0.
    online.stock(online.variant(dry).itemId, bar, 3);
    QList<TransferItem> items = container->notifier(transferProvider).state().items;
    // The catalogue is read again because the product was added after set-up. Its line asks for 2,
    // with 3 at Bar and none at the shop.
    for (const ProductRecord& p : onlineCatalogue())
        if (p->variants[0].id == dry)
            items.append({*p, p->variants[0], 2, 3, 0, 3});
    container->notifier(transferProvider).setItems(items);

    window.resize(1280, 800);
    window.show();
    PickingListScreen* screen = open();
    screen->resize(1280, 760);
    // The third line must be laid out before the texts are measured, or a cut one could be missed.
    ASSERT_TRUE(processUntil([&] { return screen->transferStepper(2) != nullptr; }));
    EXPECT_EQ(clippedTexts(screen), QStringList());
    // The line can be left out: its quantity goes down to 0.
    restock::IntStepper* quantity = screen->transferStepper(2);
    quantity->minusButton()->click();
    quantity->minusButton()->click();
    EXPECT_EQ(line(2).quantity, 0);
    EXPECT_FALSE(quantity->minusButton()->isEnabled());
    // Back to 2, so that the submit below has something to move.
    quantity->plusButton()->click();
    quantity->plusButton()->click();

    screen->submitButton()->click();
    ASSERT_TRUE(press(QStringLiteral("Confirm")));
    // The first submit stops at the unstocked line and names it; the offered button then stocks
    // the product at the shop and submits.
    EXPECT_TRUE(messageShown(QStringLiteral("Transfer failed: Kestrel Dry Gin is not stocked at Shop Floor.")));
    ASSERT_TRUE(press(QStringLiteral("Stock and submit")));
    ASSERT_TRUE(processUntil([&] { return window.findChild<QDialog*>(QStringLiteral("transferReport")) != nullptr; }, 15000));
    QStringList texts;
    for (QLabel* label : window.findChild<QDialog*>(QStringLiteral("transferReport"))->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Stocked at Shop Floor first (1)")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("• Kestrel Dry Gin"));
    ASSERT_TRUE(press(QStringLiteral("Done")));
    // The shop goes from nothing to 2, and Bar from 3 to 1.
    EXPECT_EQ(at(dry, shop), 2);
    EXPECT_EQ(at(dry, bar), 1);
    delete screen;
}

} // namespace
} // namespace ravelin::test
