#include "providers/device_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_settings.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "screens/stock_take/reconcile_dialogs.h"
#include "screens/stock_take/scan_dialogs.h"
#include "screens/stock_take/stock_take_count_screen.h"
#include "screens/stock_take/stock_take_list_screen.h"
#include "screens/stock_take/stock_take_report_screen.h"
#include "screens/stock_take/stock_take_routes.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "screens/stock_take/stock_take_setup_screen.h"
#include "support/wait.h"
#include "utils/export_service/document_output.h"
#include "widgets/literal_text.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using stock_take::ConflictDialog;
using stock_take::ReconciliationDialog;
using stock_take::ScanAcknowledgementSheet;

// One full count from setting it up to seeing it completed in the list, on the embedded
// store and the fake online store, with a second device counting beside this one.
class StockTakeWalk : public StockTakeScreenFixture {
protected:
    QString addVariant(const QString& title, const QString& barcode, qint64 atShop)
    {
        const QString variant = online.product(online.addProduct(title)).variantIds[0];
        online.variant(variant).barcode = barcode;
        online.stock(online.variant(variant).itemId, shop, atShop);
        return variant;
    }
    qint64 atShop(const QString& variant) { return online.item(online.variant(variant).itemId).levels.value(shop).available; }
    static void click(QWidget* in, const QString& label)
    {
        for (QPushButton* button : in->findChildren<QPushButton*>())
            if (ui::shownText(button->text()) == label && button->isVisible())
                return button->click();
        ADD_FAILURE() << "no button " << label.toStdString();
    }
    bool countedBy(const QString& variantId, qint64 quantity, const QString& device)
    {
        return processUntil([&] {
            const StockTakeActiveState* state = engine().held();
            const StockTakeItem* item = state ? state->items.find(variantId) : nullptr;
            return item && item->countedQty == quantity && item->countedByDevice == device;
        });
    }
    bool tabOpen(const QString& path)
    {
        return processUntil([&] {
            const QList<AppTab> tabs = container->read(tabManagerProvider).tabs;
            return std::any_of(tabs.begin(), tabs.end(), [&](const AppTab& tab) { return tab.path == path; });
        });
    }
    StockTakeSession stored(const QString& id)
    {
        return await(container->read(stockTakeRepositoryProvider)->getSession(id)).value_or(StockTakeSession());
    }
};

TEST_F(StockTakeWalk, AFullCountIsScannedReconciledAppliedAndClosed)
{
    const QString gin = addVariant("Gin", "5020", 10);
    const QString rum = addVariant("Rum", "5030", 5);
    const QString vodka = addVariant("Vodka", "5040", 7); // left uncounted, so the session stays open after applying
    startWith(onlineCatalogue());
    container->notifier(stockTakeNotificationEmailsProvider).set("shop@kestrel.example");
    navigation::RouterState signedIn;
    signedIn.authStatus = AuthStatus::loggedIn;
    signedIn.hasActiveUser = true;
    router.setState(signedIn);
    const QString thisDevice = container->read(deviceIdProvider);

    // Set up: a full count at the shop.
    auto* setup = new stock_take::StockTakeSetupScreen(*container, router, {}, &window);
    setup->resize(800, 800);
    setup->show();
    auto* location = window.findChild<QComboBox*>(QStringLiteral("locationChoice"));
    ASSERT_TRUE(processUntil([&] { return location->count() == 2; }));
    location->setCurrentIndex(location->findData(shop));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("matchingCard"))->text(), "3 variants will be counted");
    window.findChild<QPushButton*>(QStringLiteral("startCounting"))->click();
    ASSERT_TRUE(processUntil([&] { return router.location().startsWith("/stock-take/count/"); }));
    const QString sessionId = router.location().mid(QStringLiteral("/stock-take/count/").size());
    delete setup;

    // Count: the gin by a scan raised to 10 on the sheet; the rum after the second device
    // counted it, replaced through the question.
    auto* count = new stock_take::StockTakeCountScreen(*container, sessionId, {}, &window);
    count->resize(800, 700);
    count->show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The page opens the session again once shown.
    QCoreApplication::processEvents();
    ASSERT_TRUE(processUntil([&] {
        return engine().held() && QApplication::focusWidget() == window.findChild<QWidget*>(QStringLiteral("wedgeCapture"));
    }));
    wedgeScan("5020");
    auto* sheet = dialog<ScanAcknowledgementSheet>();
    ASSERT_TRUE(sheet);
    for (int i = 0; i < 9; ++i)
        sheet->findChild<QPushButton*>(QStringLiteral("addingPlus"))->click();
    EXPECT_EQ(sheet->total(), 10);
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(countedBy(gin, 10, thisDevice)) << [&] { std::string o; for (const auto& it : engine().held()->items.records()) o += it->variantId.toStdString() + "=" + std::to_string(it->countedQty.value_or(-1)) + " "; return o + " gin " + gin.toStdString(); }();

    StockTakeActiveNotifier& other = secondDevice().notifier(stockTakeActiveProvider);
    await(other.loadSession(sessionId));
    ASSERT_TRUE(processUntil([&] { return other.held() != nullptr; }));
    await(other.updateCount(rum, 3));
    ASSERT_TRUE(countedBy(rum, 3, QStringLiteral("device-2")));
    ASSERT_TRUE(processUntil([&] { return QApplication::focusWidget() == window.findChild<QWidget*>(QStringLiteral("wedgeCapture")); }));
    wedgeScan("5030");
    auto* conflict = dialog<ConflictDialog>();
    ASSERT_TRUE(conflict);
    conflict->findChild<QPushButton*>(QStringLiteral("qtyPlus"))->click();
    click(conflict, "Overwrite");
    ASSERT_TRUE(countedBy(rum, 4, thisDevice));

    window.findChild<QPushButton*>(QStringLiteral("viewReport"))->click();
    ASSERT_TRUE(tabOpen(stock_take::reportRoute(sessionId)));
    delete count;

    // Report: two bottles of gin sold after it was counted.
    fakes::FakeShopifyStore::Order order;
    order.createdAt = now.addSecs(1800).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    order.lines = {{{}, "Sold", gin, 2}};
    online.addOrder(order, shop);
    online.createOrder(online.variant(gin).itemId, shop, 2);
    now = now.addSecs(3600);
    auto* report = new stock_take::StockTakeReportScreen(*container, sessionId, &window);
    report->resize(900, 800);
    report->show();
    ASSERT_TRUE(processUntil([&] {
        auto* selected = window.findChild<QLabel*>(QStringLiteral("selectedCount"));
        return selected && selected->text() == "2 items selected";
    }));
    click(report, "Reconcile");
    auto* review = dialog<ReconciliationDialog>();
    ASSERT_TRUE(review);
    const QMap<QString, qint64> finals{{gin, 8}, {rum, 4}};
    EXPECT_EQ(review->quantities(), finals);
    click(review, "Confirm & Apply");
    auto* footer = window.findChild<QPushButton*>(QStringLiteral("footerAction"));
    ASSERT_TRUE(processUntil([&] { return footer->text() == "Apply to Shopify" && footer->isEnabled(); }));
    click(report, "Apply to Shopify");
    ASSERT_TRUE(messageShown("2 corrections applied to Shopify"));
    EXPECT_EQ(atShop(gin), 8);
    EXPECT_EQ(atShop(rum), 4);
    EXPECT_EQ(atShop(vodka), 7);
    ASSERT_EQ(launcher->urls.size(), 1);
    EXPECT_EQ(launcher->urls[0],
        mailtoUrl("shop@kestrel.example", "Stock Take applied \u2014 Shop Floor",
            "2 inventory corrections applied to Shopify for Shop Floor.\n\n- Gin: was 10, set to 8 (-2)\n- Rum: was 5, set to 4 (-1)"));

    // Close, then the list shows the session completed.
    click(report, "Close Session");
    auto* question = dialog<QDialog>();
    ASSERT_TRUE(question);
    click(question, "Close Session");
    ASSERT_TRUE(processUntil([&] { return stored(sessionId).status == StockTakeStatus::completed; }));
    delete report;
    auto* list = new stock_take::StockTakeScreen(*container, &window);
    list->show();
    ASSERT_TRUE(processUntil([&] {
        for (QWidget* card : window.findChildren<QWidget*>(QStringLiteral("sessionCard")))
            if (card->property("sessionId").toString() == sessionId)
                return card->findChild<QLabel*>(QStringLiteral("statusChip"))->text() == "Completed";
        return false;
    }));
}

} // namespace
} // namespace ravelin::test
