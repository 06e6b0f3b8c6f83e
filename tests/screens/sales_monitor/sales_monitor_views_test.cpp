/*
 * Checks what the sales monitor shows: the texts for times, stock and rows, the banner, the full
 * screen, a single card, the move dialog, the VAT receipt and the settings. The text functions are
 * tested alone; the rest run on a device whose monitor has finished its first poll. Most tests
 * then hand alerts straight to the monitor or change a setting, and read the result from widgets
 * that are already open. Several of them also compare this with the unread count, which ignores
 * the filters the views apply.
 */
#include "providers/accounts/accounts_settings.h"
#include "providers/kernel_settings.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/sales/sales_settings.h"
#include "screens/sales_monitor/alert_card.h"
#include "screens/sales_monitor/alert_texts.h"
#include "screens/sales_monitor/sales_alert_actions.h"
#include "screens/sales_monitor/sales_alert_banner.h"
#include "screens/sales_monitor/sales_alert_widgets.h"
#include "screens/sales_monitor/sales_monitor_screen.h"
#include "screens/sales_monitor/sales_monitor_settings.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/wait.h"
#include "widgets/plain_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace ravelin::test {
namespace {

using namespace sales;

// Builds one line of a sale. Passing {} for the variant makes a custom line, one that is no
// product of the shop, and a stock of -1 means that the stock is not known.
SaleAlertItem sold(const QString& title, qint64 quantity = 1, qint64 stock = 2, std::optional<QString> variantTitle = std::nullopt,
    std::optional<QString> variant = QStringLiteral("gid://shopify/ProductVariant/1"))
{
    return {title, std::move(variantTitle), std::move(variant), quantity, stock};
}

// The number gives the alert its ids and its order name, so 1 becomes "alert-1" and "#1001". The
// creation time is fixed at 09:50, ten minutes before the "now" that the card test uses.
SaleAlert alertOf(int n, QList<SaleAlertItem> items, bool online = true, bool dismissed = false)
{
    return SaleAlert{.id = QStringLiteral("alert-%1").arg(n), .orderId = QStringLiteral("gid://shopify/Order/%1").arg(n),
        .orderName = QStringLiteral("#%1").arg(1000 + n), .items = std::move(items), .isOnline = online,
        .createdAt = QDateTime(QDate(2025, 6, 2), QTime(9, 50)), .total = 21.5, .isDismissed = dismissed};
}

TEST(SalesMonitorTexts, TimesIntervalsRowsAndChips)
{
    const QDateTime now(QDate(2025, 6, 2), QTime(10, 0));
    EXPECT_EQ(formatAgo(59, now), "just now");
    // Times are rounded down to the whole unit: 61 minutes is one hour, and 310 seconds below is
    // five minutes.
    EXPECT_EQ(formatAgo(61 * 60, now), "1 hr ago");
    EXPECT_EQ(formatAgo(5 * 60 + 10, now), "5 min ago");
    // Past a day the text changes to the date itself: 25 hours before 10:00 on 2 June is 09:00 on
    // 1 June.
    EXPECT_EQ(formatAgo(25 * 3600, now), "1 Jun 09:00");
    // One second short of an hour still rounds down to 59 minutes.
    EXPECT_EQ(formatInterval(3599), "59 min");
    EXPECT_EQ(formatInterval(3600), "1 hr");
    EXPECT_EQ(formatInterval(45), "45s");
    // Several lines are summed up under the order's name by quantity, 1 + 2 + 1 = 4, whereas the
    // single line below is shown by its own title and variant.
    EXPECT_EQ(alertRowText("#1001", {sold("Gin", 1), sold("Rum", 2), sold("Vodka", 1)}), QString::fromUtf8("#1001 \u00b7 4 bottles"));
    EXPECT_EQ(alertRowText("#1001", {sold("Gin", 1, 2, "70cl")}), QString::fromUtf8("Gin \u00b7 70cl"));
    // The engraving has a quantity of 0 and adds nothing, so the total is 1 and the word is
    // singular.
    EXPECT_EQ(alertRowText("#1001", {sold("Gin", 1), sold("Engraving", 0, -1, {}, {})}), QString::fromUtf8("#1001 \u00b7 1 bottle"));
    // The unknown stock of -1 does not count as the lowest: among -1, 3 and 0 the worst is 0. Only
    // when no stock is known, as in the next case, does the chip show a question mark.
    EXPECT_EQ(stockChipText(worstStock({sold("Gin", 1, -1), sold("Rum", 1, 3), sold("Vodka", 1, 0)})), "OOS");
    EXPECT_EQ(stockChipText(worstStock({sold("Gin", 1, -1), sold("Rum", 1, -1)})), "? at shop");
    EXPECT_EQ(stockChipText(1), "1 left");
    EXPECT_EQ(stockChipText(4), "4 left");
    EXPECT_EQ(worstItem({sold("Custom", 1, 0, {}, {}), sold("Gin", 1, 3), sold("Rum", 1, 1), sold("Vodka", 1, 1)}), 2)
        << "the lowest known stock with a variant, the first on a tie";
    // With no known stock to compare, the line that has a variant is still chosen over the custom
    // one, although the custom one shows 0.
    EXPECT_EQ(worstItem({sold("Custom", 1, 0, {}, {}), sold("Gin", 1, -1)}), 1);
    EXPECT_EQ(worstItem({sold("Custom", 1, 0, {}, {})}), std::nullopt);
    EXPECT_EQ(newSalesText(1), "1 new sale");
    EXPECT_EQ(moreAlertsText(2), QString::fromUtf8("+ 2 more \u2014 tap to view all"));
}

// A device of the shop with the monitor on (its first poll done, nothing found) and the
// alerts the test gives it.
class SalesMonitorViews : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        startWith({});
        container->notifier(salesMonitorEnabledProvider).set(true);
        // Waits for the first poll to end, so that it cannot come in later and disturb the alerts
        // a test has set.
        ASSERT_TRUE(processUntil([&] { return monitor().state().lastChecked.has_value(); }, 10'000));
    }
    SalesMonitorNotifier& monitor() { return container->notifier(salesMonitorProvider); }
    template <typename W>
    W* place(W* widget)
    {
        // Setting a parent hides a widget in Qt, so show() has to come after it. The window then
        // owns the widget, and tests do not delete it.
        widget->setParent(&window);
        widget->show();
        return widget;
    }
    static QStringList texts(QWidget* under)
    {
        QStringList found;
        // Visibility is judged relative to the given widget, so the texts are found even if
        // something above it is hidden.
        for (QLabel* label : under->findChildren<QLabel*>())
            if (label->isVisibleTo(under))
                found.append(label->text());
        return found;
    }
};

TEST_F(SalesMonitorViews, TheBannerShowsUnreadOnlineSalesWithAVisibleLineWhileTheBadgeCountsEveryUnreadAlert)
{
    auto* banner = place(new ui::SalesAlertBanner(*container));
    // One alert for each case: online and unread, sold in the shop, online with only a miniature,
    // and already dismissed. The banner counts the first and third, which gives 2, and hiding
    // miniatures leaves 1.
    monitor().setAlerts({alertOf(1, {sold("<b>Kestrel Gin</b>")}), alertOf(2, {sold("Spiced Rum")}, false),
        alertOf(3, {sold("Estuary Vodka 5cl")}), alertOf(4, {sold("Old Tom")}, true, true)});
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->countLabel()->text(), "2 new sales");
    container->notifier(salesMonitorHide5clProvider).set(true);
    EXPECT_EQ(banner->countLabel()->text(), "1 new sale");
    ASSERT_EQ(banner->rows().size(), 1u);
    EXPECT_EQ(banner->rows()[0]->text()->text(), "<b>Kestrel Gin</b>") << "a title is plain text";
    EXPECT_EQ(banner->rows()[0]->text()->textFormat(), Qt::PlainText);
    // Qt's tooltips also turn text that looks like markup into formatted text, so the title needs
    // protecting there as well as in the label.
    EXPECT_EQ(banner->rows()[0]->text()->toolTip(), ui::plainToolTip("<b>Kestrel Gin</b>"));
    // The first three alerts are unread; neither the sale's channel nor the miniature setting
    // lowers this number.
    EXPECT_EQ(container->read(unreadAlertCountProvider), 3);
    EXPECT_FALSE(banner->rows()[0]->moveButton()->isVisibleTo(banner)) << "no bar location set";

    // Dismiss all takes every undismissed alert, the in-store and the hidden ones too.
    banner->dismissAllButton()->click();
    EXPECT_EQ(container->read(unreadAlertCountProvider), 0);
    EXPECT_FALSE(banner->isVisible());
    container->notifier(salesMonitorEnabledProvider).set(false);
    // This alert would appear if the monitor were on, being online, unread and free of miniatures,
    // so only the switch can keep the banner hidden.
    monitor().setAlerts({alertOf(5, {sold("Kestrel Gin")})});
    EXPECT_FALSE(banner->isVisible()) << "nothing while the monitor is off";
}

TEST_F(SalesMonitorViews, SevenAlertsShowFiveRowsAndAFurtherLineAndARiseOfTheCountOpensTheBanner)
{
    // Set before the banner is built, because the move button needs a bar location to move to.
    container->notifier(barLocationIdProvider).set(bar);
    auto* banner = place(new ui::SalesAlertBanner(*container));
    QList<SaleAlert> seven;
    for (int i = 0; i < 7; ++i)
        seven.append(alertOf(i, {sold("Gin", 1, 3), sold("Rum", 2, -1), sold("Vodka", 1, 0)}));
    // Each alert holds 1 + 2 + 1 = 4 bottles with stocks of 3, unknown and 0, so the row says 4
    // bottles and its chip shows the 0 as out of stock. Seven alerts fill five rows and leave 2
    // for the further line.
    monitor().setAlerts(seven);
    ASSERT_EQ(banner->rows().size(), 5u);
    ASSERT_NE(banner->moreLine(), nullptr);
    EXPECT_EQ(banner->moreLine()->text(), moreAlertsText(2));
    EXPECT_EQ(banner->rows()[0]->text()->text(), QString::fromUtf8("#1000 \u00b7 4 bottles"));
    EXPECT_EQ(banner->rows()[0]->chip()->text(), "OOS");
    EXPECT_TRUE(banner->rows()[0]->chip()->isTappable());
    EXPECT_TRUE(banner->rows()[0]->moveButton()->isVisibleTo(banner));

    banner->collapseButton()->click();
    EXPECT_FALSE(banner->isExpanded());
    EXPECT_EQ(banner->collapseButton()->toolTip(), "Expand");
    // Takes the count from 7 to 6 while the banner is collapsed.
    monitor().dismissAlert("alert-0");
    EXPECT_FALSE(banner->isExpanded()) << "it never opens on a fall";
    // The local list still has alert-0 as not dismissed, so setting it with one more alert raises
    // the count from 6 to 8.
    seven.append(alertOf(8, {sold("Gin")}));
    monitor().setAlerts(seven);
    EXPECT_TRUE(banner->isExpanded());
}

TEST_F(SalesMonitorViews, ABannerFollowingChangesShowsWhatANewOneWould)
{
    auto* banner = place(new ui::SalesAlertBanner(*container));
    // Reduces a banner to the text and chip of each row, so that two banners can be compared as
    // plain lists.
    const auto shownBy = [](const ui::SalesAlertBanner* b) {
        QStringList rows;
        for (const sales::AlertRow* row : b->rows())
            rows.append(row->text()->text() + " | " + row->chip()->text());
        return rows;
    };
    QList<SaleAlert> alerts;
    for (int i = 0; i < 3; ++i)
        alerts.append(alertOf(i, {sold("Gin", 1, 3), sold("Vodka 5cl", 1, 0)}));
    monitor().setAlerts(alerts);
    const QStringList first = shownBy(banner);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"one alert's stock", [&] {
             // The lowest stock of this alert goes from 0 to 1, so its chip has to change although
             // its title and quantities stay the same.
             alerts[1] = alertOf(1, {sold("Gin", 1, 1), sold("Vodka 5cl", 1, 4)});
             monitor().setAlerts(alerts);
         }},
        {"miniatures hidden", [&] { container->notifier(salesMonitorHide5clProvider).set(true); }},
        {"an alert dismissed", [&] { monitor().dismissAlert("alert-0"); }},
    };
    // The steps build on each other: each change is made on top of the ones before, with the same
    // banner open throughout.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QStringList before = shownBy(banner);
        step.change();
        // Built after the change, so it reads the current state from scratch and serves as the
        // reference for the banner that had to update itself.
        const ui::SalesAlertBanner fresh(*container);
        EXPECT_EQ(shownBy(banner), shownBy(&fresh));
        // Guards the comparison above, which would also hold if a step changed nothing at all.
        EXPECT_NE(shownBy(banner), before);
    }
    EXPECT_NE(shownBy(banner), first);
}

TEST_F(SalesMonitorViews, TheScreenFollowsTheMonitorsStateAndLeavesOutAlertsWithNoVisibleLine)
{
    auto* screen = place(new SalesMonitorScreen(*container));
    container->notifier(salesMonitorHide5clProvider).set(true);
    // Both alerts consist of miniatures only, so with the setting on the screen looks empty and
    // offers nothing to dismiss, while both still count as unread.
    monitor().setAlerts({alertOf(1, {sold("Gin 5cl")}), alertOf(2, {sold("Rum 5cl")})});
    EXPECT_TRUE(texts(screen->body()).contains("No sales detected yet"));
    EXPECT_EQ(screen->dismissAllButton(), nullptr);
    EXPECT_EQ(container->read(unreadAlertCountProvider), 2);

    // One unread alert hidden by the setting and one dismissed alert shown: "Dismiss all"
    // counts the hidden one and dismisses it.
    monitor().setAlerts({alertOf(1, {sold("Gin 5cl")}), alertOf(2, {sold("Rum")}, true, true)});
    ASSERT_EQ(screen->cards().size(), 1u);
    // The one card shown belongs to the dismissed alert, which is why it offers an undo.
    ASSERT_NE(screen->cards()[0]->undoButton(), nullptr);
    EXPECT_EQ(screen->cards()[0]->moveButton(), nullptr);
    ASSERT_NE(screen->dismissAllButton(), nullptr);
    screen->dismissAllButton()->click();
    EXPECT_EQ(container->read(unreadAlertCountProvider), 0);
    // Rests on the poll that SetUp waited for; without one there would be no time to show.
    EXPECT_TRUE(screen->statusLine()->text().startsWith("Last checked just now"));
    EXPECT_TRUE(screen->checkNowButton()->isVisible());

    // The same screen stays open while the monitor is switched off: the controls that act on sales
    // go away, but settings and help have to remain within reach.
    container->notifier(salesMonitorEnabledProvider).set(false);
    EXPECT_EQ(screen->statusLine()->text(), "Disabled");
    EXPECT_TRUE(texts(screen->body()).contains("Sales Monitor is disabled"));
    EXPECT_FALSE(screen->checkNowButton()->isVisible());
    EXPECT_FALSE(screen->showHiddenButton()->isVisible());
    EXPECT_TRUE(screen->settingsButton()->isVisible());
    EXPECT_TRUE(screen->helpButton()->isVisible());
}

TEST_F(SalesMonitorViews, ACardShowsItsLinesAndOpensTheCorrectionFromAChipWithAVariant)
{
    container->notifier(barLocationIdProvider).set(bar);
    const QDateTime now(QDate(2025, 6, 2), QTime(10, 0));
    // The current time is passed in, so the age is exact: 09:50 to 10:00 is 10 minutes. The
    // engraving has no variant, so its chip is shown but cannot be tapped.
    auto* card = place(new AlertCard(*container, alertOf(1, {sold("Gin", 1, 3), sold("Engraving", 1, -1, {}, {})}), false, now, nullptr));
    EXPECT_EQ(card->ago()->text(), "10 min ago");
    ASSERT_EQ(card->chips().size(), 2);
    EXPECT_TRUE(card->chips()[0]->isTappable());
    EXPECT_FALSE(card->chips()[1]->isTappable());
    EXPECT_NE(card->moveButton(), nullptr);
    EXPECT_TRUE(texts(card).contains(QString::fromUtf8("\u00a321.50")));
    EXPECT_TRUE(texts(card).contains("ONLINE"));
}

TEST_F(SalesMonitorViews, TheMoveDialogNamesHowManyItMoves)
{
    // The boxes start out ticked, hence "Move All". Unticking them one at a time goes through the
    // plural, the singular and finally nothing to move, where the button is disabled.
    MoveToBarDialog dialog({sold("Gin"), sold("Rum"), sold("Vodka")});
    EXPECT_EQ(dialog.confirmButton()->text(), "Move All");
    dialog.boxes()[0]->setChecked(false);
    EXPECT_EQ(dialog.confirmButton()->text(), "Move 2 Items");
    dialog.boxes()[1]->setChecked(false);
    EXPECT_EQ(dialog.confirmButton()->text(), "Move 1 Item");
    dialog.boxes()[2]->setChecked(false);
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    EXPECT_TRUE(movableItems(alertOf(1, {sold("Engraving", 1, -1, {}, {})})).isEmpty()) << "nothing to offer";
}

TEST_F(SalesMonitorViews, WithoutAVatNumberTheReceiptAsksTheStoreNothing)
{
    // Clears what the start and the first poll sent, so any operation found below would come from
    // the receipt.
    online.clearLog();
    container->notifier(vatNumberProvider).set(QString());
    await(showAlertVatReceipt(*container, &window, alertOf(1, {sold("Gin")})));
    EXPECT_TRUE(messageShown(QString::fromUtf8("Please set your VAT number in Settings \u2192 Business Details first.")));
    EXPECT_TRUE(online.operations().isEmpty());
}

TEST_F(SalesMonitorViews, TheSettingsShowTheListsFallbackForAStoredValueItDoesNotOfferAndKeepIt)
{
    // Neither 45 nor 6 is among the choices, and the location is unknown to the store. The lists
    // show a fallback or a placeholder, but opening the dialog must not overwrite what is stored.
    container->notifier(salesMonitorIntervalProvider).set(45);
    container->notifier(salesMonitorLookbackProvider).set(6);
    container->notifier(shopLocationIdProvider).set(QStringLiteral("gid://shopify/Location/999"));
    auto* dialog = place(new SalesMonitorSettingsDialog(*container));
    EXPECT_EQ(dialog->row("During shop hours")->box()->currentText(), "2 minutes");
    EXPECT_EQ(dialog->row("Show Sales Back")->box()->currentText(), "Last 8 hours");
    EXPECT_EQ(container->read(salesMonitorIntervalProvider), 45);
    // The box exists only some time after the dialog opens, so it has to be waited for before it
    // is read.
    ASSERT_TRUE(processUntil([&] { return dialog->shopLocationBox() != nullptr; }, 10'000));
    EXPECT_EQ(dialog->shopLocationBox()->currentIndex(), -1);
    EXPECT_EQ(dialog->shopLocationBox()->placeholderText(), QString::fromUtf8("Select location\u2026"));
    EXPECT_EQ(container->read(shopLocationIdProvider), "gid://shopify/Location/999");

    EXPECT_FALSE(dialog->row("Max reminders")->isVisibleTo(dialog));
    dialog->remindersSwitch()->setChecked(true);
    ASSERT_TRUE(dialog->row("Max reminders")->isVisibleTo(dialog));
    QComboBox* most = dialog->row("Max reminders")->box();
    most->setCurrentIndex(most->findText("Unlimited"));
    // Qt emits activated only when a user picks an entry, not when code sets the index, so the
    // test emits it to stand in for the choice.
    emit most->activated(most->currentIndex());
    // "Unlimited" is stored as 0, so code that reads this setting must not take 0 to mean no
    // reminders.
    EXPECT_EQ(container->read(salesAlertReminderMaxCountProvider), 0);
    dialog->remindersSwitch()->setChecked(false);
    EXPECT_EQ(container->read(salesAlertReminderMaxCountProvider), 0) << "kept while reminders are off";

    // Entries carry the location id as their data, so the shop is found by id and not by its
    // displayed name. This choice, unlike merely opening the dialog, does replace the unknown
    // location.
    dialog->shopLocationBox()->setCurrentIndex(dialog->shopLocationBox()->findData(shop));
    emit dialog->shopLocationBox()->activated(dialog->shopLocationBox()->currentIndex());
    EXPECT_EQ(container->read(shopLocationIdProvider), shop);
}

} // namespace
} // namespace ravelin::test
