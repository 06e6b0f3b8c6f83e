/*
 * Takes the stock take report from a counted session to corrected stock, against a fake online
 * store. The fixture tests add their variants first, then openWith makes a session, counts it
 * through the engine and opens the report. From there a test either reconciles and applies the
 * counts, or closes the session and zeroes what was left uncounted. Outcomes are read from the
 * fake store, the repository and the screen, so a message alone does not pass for a change of
 * stock. The clock is set by hand, which lets sales fall between counting and reconciling. The
 * last test needs none of this and builds the two dialogs on their own.
 */
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_settings.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "screens/stock_take/reconcile_dialogs.h"
#include "screens/stock_take/stock_take_report_screen.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/clipped_texts.h"
#include "support/wait.h"
#include "utils/export_service/document_output.h"
#include "widgets/elided_label.h"
#include "widgets/literal_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using stock_take::ReconciliationDialog;
using stock_take::StockTakeReportScreen;
using stock_take::ZeroReviewSheet;

class ReportTest : public StockTakeScreenFixture {
protected:
    // Adds a product and stocks its first variant at the shop. The variant id returned is what
    // counts, sales and atShop all go by.
    QString addVariant(const QString& title, qint64 atShop)
    {
        const QString variant = online.product(online.addProduct(title)).variantIds[0];
        online.stock(online.variant(variant).itemId, shop, atShop);
        return variant;
    }
    // Reads the fake store itself rather than the engine or the screen, so it shows what really
    // reached the store.
    qint64 atShop(const QString& variant) { return online.item(online.variant(variant).itemId).levels.value(shop).available; }
    // Records the sale both as an order with its time and lines, and against the item at the shop.
    // The time given is local and is written in UTC, as the trailing Z says.
    void sell(const QString& variantId, qint64 quantity, const QDateTime& when)
    {
        fakes::FakeShopifyStore::Order order;
        order.createdAt = when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        order.lines = {{{}, "Sold", variantId, quantity}};
        online.addOrder(order, shop);
        online.createOrder(online.variant(variantId).itemId, shop, quantity);
    }
    // A session at the shop with the counts given, made at 09:00 and counted just after.
    void openWith(const QList<std::pair<QString, qint64>>& counts, bool zeroUncounted = false,
        std::vector<state::ProviderOverride> extra = {}, const QString& locationName = QStringLiteral("Shop Floor"))
    {
        startWith(onlineCatalogue(), std::move(extra));
        // The day's times matter in order: made at 09:00:00, counted at 09:00:01, sales at 09:30
        // and 09:40, report opened at 10:00. A sale counts as "since counting" only if it falls
        // after the count.
        now = QDateTime(QDate(2025, 6, 2), QTime(9, 0));
        sessionId = await(engine().createSession({}, shop, locationName, StockTakeType::full, 20, zeroUncounted));
        // Counted a second later: a late delivery of the items as made must read as older
        // than the counts, as it would on a running clock.
        now = now.addSecs(1);
        for (const auto& [variant, quantity] : counts)
            await(engine().updateCount(variant, quantity));
        // The session's own delivery of its items may still follow the counts: the
        // report starts once the engine holds every count.
        ASSERT_TRUE(processUntil([&] {
            const StockTakeActiveState* held = engine().held();
            if (!held)
                return false;
            // Only the items in counts are looked at. Items a test leaves uncounted stay pending
            // for good, and waiting for them would never end.
            for (const StockTakeItemRecord& item : held->items.records()) {
                for (const auto& [variant, quantity] : counts) {
                    if (item->variantId == variant && item->status == StockTakeItemStatus::pending)
                        return false;
                }
            }
            return true;
        }));
        now = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
        // The window is the parent and owns the screen, so the tests do not delete it.
        screen = new StockTakeReportScreen(*container, sessionId, &window);
        screen->resize(900, 800);
        screen->show();
        ASSERT_TRUE(processUntil([&] { return text("reportTitle") == "Report \u2014 " + locationName; }));
    }
    // A missing label gives an empty string, so this can be polled before the label exists.
    QString text(const QString& name)
    {
        auto* label = window.findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }
    // Looked up on each call rather than kept, as the same button name serves for "Reconcile" and
    // "Apply to Shopify".
    QPushButton* footer() { return window.findChild<QPushButton*>(QStringLiteral("footerAction")); }
    // Compares the text as shown, because Qt takes a single & in a button's text as a shortcut
    // mark and needs && to show one, as in "Confirm & Apply". It returns with the first visible
    // match, so at most one button is clicked.
    static void click(QWidget* in, const QString& label)
    {
        for (QPushButton* button : in->findChildren<QPushButton*>())
            if (ui::shownText(button->text()) == label && button->isVisible())
                return button->click();
        ADD_FAILURE() << "no button " << label.toStdString();
    }
    // Reads the repository, not the session the engine holds, so a status seen here has been
    // saved. A session that is not found comes back as a default one.
    StockTakeSession stored()
    {
        return await(container->read(stockTakeRepositoryProvider)->getSession(sessionId)).value_or(StockTakeSession());
    }
    // A visible message "Apply failed: …" ending as given, once there is one.
    bool applyFailedShown(const QString& ending = {})
    {
        return processUntil([&] {
            for (QLabel* label : window.findChildren<QLabel*>())
                if (label->text().startsWith("Apply failed: ") && label->text().endsWith(ending) && label->isVisible())
                    return true;
            return false;
        });
    }
    // Confirming the review sends nothing to the store; it only turns the footer into "Apply to
    // Shopify". Being enabled is part of the condition, since a click on a disabled button does
    // nothing.
    bool reconciled() { return processUntil([&] { return footer()->text() == "Apply to Shopify" && footer()->isEnabled(); }); }

    // Set by openWith. It stays with the first session even when a test opens another one on the
    // engine.
    QString sessionId;
    StockTakeReportScreen* screen = nullptr;
};

TEST_F(ReportTest, ReconcilesWithTheSalesSinceCountingAppliesAndOpensTheMailDraft)
{
    const QString gin = addVariant("Gin", 10);
    const QString rum = addVariant("Rum", 5);
    const QString malt = addVariant("Malt", 0);
    // The three counts lead to the three kinds of result: a plain subtraction, one that would fall
    // below zero, and one above the largest quantity.
    openWith({{gin, 10}, {rum, 1}, {malt, 250000}});
    container->notifier(stockTakeNotificationEmailsProvider).set("shop@kestrel.example,ops+stock@kestrel.example");
    sell(gin, 2, QDateTime(QDate(2025, 6, 2), QTime(9, 30)));
    sell(rum, 3, QDateTime(QDate(2025, 6, 2), QTime(9, 40)));
    ASSERT_TRUE(processUntil([&] { return text("selectedCount") == "3 items selected"; }));

    click(screen, "Reconcile");
    auto* review = dialog<ReconciliationDialog>();
    ASSERT_TRUE(review);
    // Final is the count less what was sold since: gin 10 - 2 = 8; rum 1 - 3 = -2, held at 0; malt
    // 250000, held at 99999.
    const QMap<QString, qint64> expected{{gin, 8}, {rum, 0}, {malt, 99999}};
    EXPECT_EQ(review->quantities(), expected);
    const QList<QLabel*> sold = review->findChildren<QLabel*>(QStringLiteral("sold"));
    ASSERT_EQ(sold.size(), 3);
    EXPECT_EQ(sold[0]->text(), "2");
    // The colour marks a row with sales. Gin sold 2 and has it; malt sold none and does not.
    EXPECT_TRUE(sold[0]->styleSheet().contains("#FF9800"));
    EXPECT_FALSE(sold[2]->styleSheet().contains("#FF9800"));
    const QList<QPushButton*> minus = review->findChildren<QPushButton*>(QStringLiteral("finalMinus"));
    EXPECT_FALSE(minus[1]->isEnabled()); // the rum's final 0
    // Takes the malt from 99999 to 99998, to show that a figure changed by hand in the review is
    // the one applied.
    minus[2]->click();
    click(review, "Confirm & Apply");
    ASSERT_TRUE(reconciled());

    click(screen, "Apply to Shopify");
    ASSERT_TRUE(messageShown("3 corrections applied to Shopify")) << engine().held()->applyError.value_or("").toStdString();
    EXPECT_EQ(atShop(gin), 8);
    EXPECT_EQ(atShop(rum), 0);
    EXPECT_EQ(atShop(malt), 99998);
    ASSERT_EQ(launcher->urls.size(), 1);
    // "was" is the stock the session holds, not the stock after the sales: gin reads 10 to 8, a
    // change of -2. The lines come out by title, with Malt before Rum, unlike the rows of the
    // review.
    QStringList lines = StockTakeReportScreen::applyLines({{gin, 8}, {rum, 0}, {malt, 99998}}, engine().held()->items);
    EXPECT_EQ(lines, QStringList({"- Gin: was 10, set to 8 (-2)", "- Malt: was 0, set to 99998 (+99998)",
                         "- Rum: was 5, set to 0 (-5)"}));
    EXPECT_EQ(launcher->urls[0],
        mailtoUrl("shop@kestrel.example,ops+stock@kestrel.example", "Stock Take applied \u2014 Shop Floor",
            "3 inventory corrections applied to Shopify for Shop Floor.\n\n" + lines.join('\n')));
    // Once applied, the items are no longer ticked and the report is back at its first step.
    EXPECT_TRUE(processUntil([&] { return footer()->text() == "Reconcile"; }));
    EXPECT_EQ(text("selectedCount"), "0 items selected");
}

TEST_F(ReportTest, WithoutTheOnlineStoreReconcilingFailsAndCanBeTriedAgain)
{
    const QString gin = addVariant("Gin", 10);
    // The null override stands for a store that is not connected. It has to go in before the
    // container starts, hence openWith's extra argument.
    openWith({{gin, 4}}, false,
        {state::overrideWithValue<std::shared_ptr<ShopifyInventoryApi>>(shopifyInventoryApiProvider, nullptr)});
    ASSERT_TRUE(processUntil([&] { return text("selectedCount") == "1 item selected"; }));
    click(screen, "Reconcile");
    EXPECT_TRUE(messageShown("Reconciliation failed: Exception: Shopify service not available"));
    // The footer must be enabled again, or a failed attempt would leave the report stuck.
    EXPECT_TRUE(processUntil([&] { return footer()->text() == "Reconcile" && footer()->isEnabled(); }));
}

TEST_F(ReportTest, TheShortBannerAndTickingARowDropsTheReconciliation)
{
    const QString a = addVariant("A", 5);
    const QString b = addVariant("B", 5);
    const QString c = addVariant("C", 5);
    const QString d = addVariant("D", 5);
    const QString e = addVariant("E", 5);
    // E is in the catalogue but not counted, so the share is taken of four items, not five. A is
    // one short; D is one over, which is not short.
    openWith({{a, 4}, {b, 5}, {c, 5}, {d, 6}});
    // One short of four ready: 25% is over the threshold of 20.
    auto* banner = window.findChild<QWidget*>(QStringLiteral("shortBanner"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(text("shortBannerText"), "25% of counted items are short \u2014 exceeds the 20% warning threshold.");
    await(engine().updateCount(e, 5));
    // One of five: exactly 20%, not over it.
    EXPECT_TRUE(processUntil([&] { return !banner->isVisible(); }));

    click(screen, "Reconcile");
    auto* review = dialog<ReconciliationDialog>();
    ASSERT_TRUE(review);
    click(review, "Confirm & Apply");
    ASSERT_TRUE(reconciled());
    auto* list = window.findChild<QListView*>(QStringLiteral("reportList"));
    const QRect first = list->visualRect(list->model()->index(0, 0));
    // The click lands 22 pixels in from the row's left edge, on its tick box. visualRect gives
    // viewport coordinates, so the click goes to the viewport and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 22, first.center().y()));
    EXPECT_TRUE(processUntil([&] { return footer()->text() == "Reconcile"; }));
    // All five counted items started out ticked, those without a difference too, so unticking one
    // leaves four.
    EXPECT_EQ(text("selectedCount"), "4 items selected");
}

TEST_F(ReportTest, ClosingOffersToZeroTheUncountedItems)
{
    const QString counted = addVariant("Counted", 5);
    const QString left = addVariant("Left", 4);
    const QString kept = addVariant("Kept", 3);
    openWith({{counted, 5}}, true);

    click(screen, "Close Session");
    // A QPointer turns null when the sheet is destroyed, which is how the test sees that Cancel
    // has closed it.
    QPointer<ZeroReviewSheet> sheet = dialog<ZeroReviewSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("zeroTotal"))->text(), "2 of 2 items will be zeroed");
    click(sheet, "Cancel");
    ASSERT_TRUE(processUntil([&] { return !sheet; }));
    EXPECT_EQ(stored().status, StockTakeStatus::inProgress);

    // Makes the store turn down the quantities. The session must then stay open, so that closing
    // can be tried again with nothing lost.
    online.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors,
        .match = "inventorySetQuantities",
        .messages = {"The quantity could not be set"}});
    click(screen, "Close Session");
    sheet = dialog<ZeroReviewSheet>();
    ASSERT_TRUE(sheet);
    click(sheet, "Apply & Close");
    ASSERT_TRUE(applyFailedShown());
    EXPECT_EQ(stored().status, StockTakeStatus::inProgress);
    online.clearFaults();

    click(screen, "Close Session");
    sheet = dialog<ZeroReviewSheet>();
    ASSERT_TRUE(sheet);
    // None clears both ticks, and one is then set by hand, so the stock at the end shows that the
    // sheet's choice is followed: Left goes to 0 and Kept stays at 3.
    click(sheet, "None");
    sheet->findChildren<QCheckBox*>()[0]->click(); // "Left" only
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("zeroTotal"))->text(), "1 of 2 items will be zeroed");
    click(sheet, "Apply & Close");
    ASSERT_TRUE(processUntil([&] { return stored().status == StockTakeStatus::completed; }));
    EXPECT_EQ(atShop(left), 0);
    EXPECT_EQ(atShop(kept), 3);
    // The engine lets go of the session once it is closed, so nothing is held any more.
    EXPECT_TRUE(processUntil([&] { return !engine().held(); }));
}

TEST_F(ReportTest, AnItemCountedWhileTheZeroSheetIsOpenIsNotZeroed)
{
    const QString left = addVariant("Left", 4);
    const QString kept = addVariant("Kept", 3);
    openWith({}, true);
    click(screen, "Close Session");
    QPointer<ZeroReviewSheet> sheet = dialog<ZeroReviewSheet>();
    ASSERT_TRUE(sheet);
    // Both items are on the sheet and ticked before the count comes in.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("zeroTotal"))->text(), "2 of 2 items will be zeroed");
    // Counted meanwhile (on this device's engine, as another device's count arrives).
    await(engine().updateCount(left, 4));
    // Wait until the engine has the count. Clicking earlier would test the sheet as it was opened,
    // not the change behind it.
    ASSERT_TRUE(processUntil([&] { return engine().held()->itemsToZero().size() == 1; }));
    click(sheet, "Apply & Close");
    ASSERT_TRUE(processUntil([&] { return stored().status == StockTakeStatus::completed; }));
    // Left was still ticked, but what is sent is checked against what is uncounted at that moment.
    // Its 4 is the counted stock, untouched.
    EXPECT_EQ(atShop(left), 4);
    EXPECT_EQ(atShop(kept), 0);
}

// Zeroing is switched on for the session, yet an empty choice still closes it, and the uncounted
// item keeps its stock of 4.
TEST_F(ReportTest, ClosingWithNothingTickedSendsNothing)
{
    const QString left = addVariant("Left", 4);
    openWith({}, true);
    click(screen, "Close Session");
    auto* sheet = dialog<ZeroReviewSheet>();
    ASSERT_TRUE(sheet);
    click(sheet, "None");
    click(sheet, "Apply & Close");
    ASSERT_TRUE(processUntil([&] { return stored().status == StockTakeStatus::completed; }));
    EXPECT_EQ(atShop(left), 4);
}

// Applying follows the reconciliation only while it still describes the session: the
// session held, its counts unchanged, the store's stock as read.
TEST_F(ReportTest, ApplyingAStaleReconciliationIsRefusedAndAsksToReconcileAgain)
{
    const QString gin = addVariant("Gin", 10);
    openWith({{gin, 7}});
    // Goes from ticked items to a confirmed review. It returns void because gtest's ASSERT macros
    // need that, and each part of the test calls it for a fresh reconciliation.
    const auto reconcileNow = [&] {
        ASSERT_TRUE(processUntil([&] { return text("selectedCount") == "1 item selected" && footer()->isEnabled(); }));
        footer()->click();
        auto* review = dialog<ReconciliationDialog>();
        ASSERT_TRUE(review);
        click(review, "Confirm & Apply");
        ASSERT_TRUE(reconciled());
    };
    // A refusal has two signs: the message, and the footer falling back to "Reconcile" so that the
    // old figures cannot be sent by a second click.
    const auto refusedWith = [&](const QString& message) {
        return messageShown(message) && processUntil([&] { return footer()->text() == "Reconcile"; });
    };

    // A count changed since reconciling (here, or arriving from another device).
    reconcileNow();
    // The reconciliation was made with a count of 7 and the count is now 6, so its final figure no
    // longer fits.
    await(engine().updateCount(gin, 6));
    footer()->click();
    EXPECT_TRUE(refusedWith("Nothing was applied: 1 count changed since reconciling \u2014 Reconcile again."));
    EXPECT_EQ(atShop(gin), 10);

    // Stock booked in since reconciling: the store refuses, and reconciling again reads it.
    reconcileNow();
    // The reconciliation read 10 at the shop. With 12 there now, the store rejects the change, and
    // the 12 must survive.
    online.stock(online.variant(gin).itemId, shop, 12);
    footer()->click();
    ASSERT_TRUE(applyFailedShown(StockTakeReportScreen::kReconcileAgain));
    EXPECT_TRUE(processUntil([&] { return footer()->text() == "Reconcile"; }));
    EXPECT_EQ(atShop(gin), 12);

    // Another session opened on this device: the report shows it is not open here.
    reconcileNow();
    // The engine holds one session at a time, so making this one takes the report's own session
    // off it.
    const QString other = await(engine().createSession({}, shop, "Shop Floor", StockTakeType::full, 20, false));
    ASSERT_EQ(engine().held()->session.id, other);
    EXPECT_TRUE(shown<QWidget>(QStringLiteral("notOpenHere")));
    footer()->click();
    EXPECT_TRUE(messageShown(StockTakeReportScreen::kApplyNotOpenHere));
    // The session now held also has the gin. The refused click must not mark that item as applied.
    EXPECT_FALSE(engine().held()->items.find(gin)->correctionApplied);
    EXPECT_EQ(atShop(gin), 12);

    // Brings the report's own session back to the engine, after which the same steps go through.
    // The gin ends at 6, the count last given in that session.
    window.findChild<QPushButton*>(QStringLiteral("reopenSession"))->click();
    ASSERT_TRUE(processUntil([&] { return text("reportTitle") == "Report \u2014 Shop Floor" && footer()->isVisible(); }));
    reconcileNow();
    footer()->click();
    EXPECT_TRUE(messageShown("1 correction applied to Shopify"));
    EXPECT_EQ(atShop(gin), 6);
}

TEST_F(ReportTest, TheZeroReviewSendsAgainstTheStockShownAndNeverOverStockBookedInSince)
{
    const QString left = addVariant("Left", 4);
    openWith({}, true);
    online.stock(online.variant(left).itemId, shop, 5); // sold or booked since the session began
    click(screen, "Close Session");
    QPointer<ZeroReviewSheet> sheet = dialog<ZeroReviewSheet>();
    ASSERT_TRUE(sheet);
    // The session began with 4 in stock and the store now has 5, so "Qty: 5" shows that the sheet
    // reads the store and not the session's older figure.
    bool showsStoreFigure = false;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        showsStoreFigure = showsStoreFigure || label->text() == "Qty: 5";
    EXPECT_TRUE(showsStoreFigure);
    // The sheet was opened on 5, and zeroing is sent against that figure. With 11 in the store the
    // two no longer match, so nothing is zeroed and the session stays open.
    online.stock(online.variant(left).itemId, shop, 11); // a delivery booked in while the sheet is open
    click(sheet, "Apply & Close");
    ASSERT_TRUE(applyFailedShown());
    EXPECT_EQ(atShop(left), 11);
    EXPECT_EQ(stored().status, StockTakeStatus::inProgress);

    // Closing again reviews the stock as it now is.
    click(screen, "Close Session");
    sheet = dialog<ZeroReviewSheet>();
    ASSERT_TRUE(sheet);
    click(sheet, "Apply & Close");
    ASSERT_TRUE(processUntil([&] { return stored().status == StockTakeStatus::completed; }));
    // The second sheet was opened on 11, which still holds when it is applied, so the zero goes
    // through.
    EXPECT_EQ(atShop(left), 0);
}

TEST_F(ReportTest, ExportsThePdfUnderASafeName)
{
    const QString gin = addVariant("Gin", 10);
    // The slash would split the file name into folders. It and the space each become an
    // underscore, giving Shop_Floor_x.
    openWith({{gin, 9}}, false, {}, "Shop/Floor x");
    window.findChild<QWidget*>(QStringLiteral("exportPdf"))->setFocus();
    static_cast<QAbstractButton*>(window.findChild<QWidget*>(QStringLiteral("exportPdf")))->click();
    // Opening the finished file goes through the launcher, so its first URL is the path the PDF
    // was saved under. Writing it may take a while, hence the longer wait.
    ASSERT_TRUE(processUntil([&] { return !launcher->urls.isEmpty(); }, 20000));
    EXPECT_TRUE(launcher->urls[0].toLocalFile().endsWith("/stock_take_Shop_Floor_x_2025-06-02.pdf"))
        << launcher->urls[0].toString().toStdString();
}


// Two sizes of one product, reviewed at a till's 1280×800: each row names its size,
// the titles are cut with an ellipsis rather than clipped, and the buttons read
// "Confirm & Apply" and "Apply & Close".
TEST(ReconcileDialogs, RowsOfOneProductNameTheirSizeAndEveryTextFits)
{
    // Both gins get the product id "p-gin", so they are two sizes of one product, while the other
    // items each have a product of their own.
    const auto item = [](const QString& variantId, const QString& product, const QString& variant) {
        StockTakeItem made;
        made.variantId = variantId;
        made.productId = product == "Kestrel Dry Gin" ? "p-gin" : "p-" + product;
        made.productTitle = product;
        made.variantTitle = variant;
        made.countedQty = 4;
        return made;
    };
    // "Default Title" is the name Shopify gives the only variant of a product without options, so
    // the rum's row must leave it out. The long malt title is there to overrun its column.
    const QList<StockTakeItem> items{item("v1", "Kestrel Dry Gin", "70cl"), item("v2", "Kestrel Dry Gin", "35cl"),
        item("v3", "Harrier Rum", "Default Title"),
        item("v4", "A Very Long Single Malt Scotch Whisky Aged Twenty One Years In Sherry Casks", "70cl")};
    QWidget window;
    window.resize(1280, 800);
    window.show();
    auto* review = new ReconciliationDialog(items, {}, {{"v1", 4}, {"v2", 4}, {"v3", 4}, {"v4", 4}}, &window);
    review->open();
    ASSERT_TRUE(processUntil([&] { return review->isVisible(); }));
    // Lets the layout settle, as the texts are measured against the final sizes.
    processFor(50);
    QStringList titles;
    // fullText gives the title before it is shortened, so the comparison does not depend on the
    // column's width.
    for (const ui::ElidedLabel* title : review->findChildren<ui::ElidedLabel*>("productTitle"))
        titles.append(title->fullText());
    EXPECT_EQ(titles.mid(0, 3), QStringList({"Kestrel Dry Gin — 70cl", "Kestrel Dry Gin — 35cl", "Harrier Rum"}));
    EXPECT_EQ(clippedTexts(review), QStringList());
    // Takes the first dialog away before the second opens on the same window.
    delete review;

    auto* sheet = new ZeroReviewSheet(items, &window);
    sheet->open();
    ASSERT_TRUE(processUntil([&] { return sheet->isVisible(); }));
    processFor(50);
    EXPECT_EQ(clippedTexts(sheet), QStringList());
    delete sheet;
}

} // namespace
} // namespace ravelin::test
