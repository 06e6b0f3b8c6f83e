/*
 * Tests the tabs of the settings screen one behaviour at a time, from the typed confirmation for
 * test mode to shop hours and signing out. A typical test opens the screen, acts on a control,
 * then compares the container's providers and the device preferences with what the control shows.
 * Preferences that must exist from the start are written before open; values set on a provider
 * afterwards play the part of updates arriving while the screen is up. Where work finishes later,
 * the tests settle or poll before they look.
 */
#include "settings_fixture.h"

#include "providers/auth_provider.h"
#include "providers/kernel_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/stock/stock_settings.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/people/shop_hours_provider.h"
#include "screens/finance/accounting/accounting_settings_body.h"
#include "screens/settings/account_tab.h"
#include "screens/settings/accounting_tab.h"
#include "screens/settings/business_tab.h"
#include "screens/settings/dangerous_toggle_confirm.h"
#include "screens/settings/location_roles_section.h"
#include "screens/settings/pos_bar_tab.h"
#include "screens/settings/receipt_printer_section.h"
#include "screens/settings/stock_tab.h"
#include "screens/staff/shop_hours_editor.h"
#include "screens/staff/staff_time_picker.h"
#include "support/wait.h"
#include "widgets/form_field.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using settings::DangerousToggleDialog;

namespace {

using SettingsTabsTest = SettingsFixture;

// One active and one inactive location. The inactive one tells a field that offers every location
// from one that leaves inactive ones out.
const QList<ShopifyLocation> kTabsLocations{{"gid://L/1", "Shop floor", true}, {"gid://L/2", "Old bar", false}};

TEST(DangerousToggleDialog, TheWordIsComparedTrimmedAndInCapitals)
{
    const struct {
        const char* typed;
        bool confirms;
    } cases[] = {{"test", true}, {"Test", true}, {"  TEST \t", true}, {"TESTS", false}, {"", false},
        {"T EST", false}};
    // Only outer whitespace and letter case are forgiven: "  TEST \t" becomes TEST and matches,
    // while "T EST" keeps its inner space and does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new dialog for each row, so the state of the button cannot carry over from the row
        // before.
        DangerousToggleDialog dialog("Title", "Body", "TEST");
        dialog.typed()->setText(c.typed);
        EXPECT_EQ(dialog.turnOn()->isEnabled(), c.confirms);
    }
}

TEST_F(SettingsTabsTest, TestModeTurnsOnOnlyAfterTheTypedConfirmationAndOffWithoutOne)
{
    open();
    auto* tab = on<settings::PosBarTab>("POS & Bar");
    QCheckBox* toggle = tab->testMode()->toggle();
    // Looked up again on each call, because an answered dialog is gone once the event loop has
    // settled and a kept pointer would dangle.
    const auto dialog = [&] { return tab->findChild<DangerousToggleDialog*>(); };

    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->windowTitle(), "Switch this till to TEST mode?");
    EXPECT_FALSE(toggle->isChecked()) << "the switch waits for the answer";
    // The right word is typed before cancelling, to show that typing it changes nothing until the
    // dialog is confirmed.
    dialog()->typed()->setText("test");
    QTest::mouseClick(dialog()->cancel(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(container->read(stripeTestModeProvider));
    EXPECT_FALSE(toggle->isChecked());

    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_NE(dialog(), nullptr);
    dialog()->typed()->setText(" test ");
    QTest::mouseClick(dialog()->turnOn(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(container->read(stripeTestModeProvider));
    EXPECT_EQ(prefs->getBool("stripe_test_mode"), true);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), "Stripe test mode — ON");

    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    EXPECT_EQ(dialog(), nullptr) << "switching off never asks";
    EXPECT_FALSE(container->read(stripeTestModeProvider));
}

TEST_F(SettingsTabsTest, FieldsFillFromTheirSettingsAndLateValuesNeverReplaceTypedText)
{
    // Has to come before open, so that the value is already stored when the tab fills its field.
    prefs->setString("business_vat_number", "GB123");
    open();
    auto* pos = on<settings::PosBarTab>("POS & Bar");
    // Nothing in this test stores a fee, so these are the values the settings start with.
    EXPECT_EQ(pos->feePercent()->text(), "1.7");
    EXPECT_EQ(pos->perTransactionFee()->text(), "20");
    auto* business = on<settings::BusinessTab>("Business");
    EXPECT_EQ(business->vatNumber()->text(), "GB123");

    business->businessAddress()->setPlainText("Typed by hand");
    // The address was edited before this value arrives, so the field keeps its text. The email
    // field further down is untouched and takes its late value.
    container->notifier(businessAddressProvider).set("From another device");
    EXPECT_EQ(business->businessAddress()->toPlainText(), "Typed by hand");
    auto* stock = on<settings::StockTab>("Stock");
    container->notifier(stockTakeNotificationEmailsProvider).set("a@kestrel.example");
    EXPECT_EQ(stock->notificationEmails()->text(), "a@kestrel.example");
}

TEST_F(SettingsTabsTest, StoredValuesOutsideTheOffersShowTheDefaultEntryAndStayStored)
{
    // 750 is none of the offered pauses, so the field has no entry of its own for it and shows the
    // default one.
    prefs->setInt("pos_scan_pause_ms", 750);
    prefs->setString("supplier_default_receiving_location", "gid://L/2");
    open(kTabsLocations);
    EXPECT_EQ(on<settings::PosBarTab>("POS & Bar")->scanPause()->currentLabel(), "1 second (default)");
    auto* stock = on<settings::StockTab>("Stock");
    EXPECT_EQ(stock->receivingLocation()->currentLabel(), "Always ask") << "an inactive location is not offered";
    EXPECT_EQ(stock->receiptMode()->selectedLabel(), "Split WH + Shop");
    // Showing a fallback must not write it back: both odd values survive, and the receipt mode,
    // shown without ever being chosen, leaves no key behind.
    EXPECT_EQ(prefs->getInt("pos_scan_pause_ms"), 750);
    EXPECT_EQ(prefs->getString("supplier_default_receiving_location"), "gid://L/2");
    EXPECT_FALSE(prefs->contains("invoice_stock_receipt_mode"));
}

TEST_F(SettingsTabsTest, LoyaltyRateNeverGoesBelowOneAndCountsItsPoints)
{
    open();
    auto* tab = on<settings::PosBarTab>("POS & Bar");
    EXPECT_EQ(tab->loyaltyText()->text(), "Loyalty: 1 point per £1 spent");
    // The rate starts at its floor of 1, so minus stays disabled until plus has raised it to 2.
    // The wording changes from point to points at the same step.
    EXPECT_FALSE(tab->loyaltyMinus()->isEnabled());
    QTest::mouseClick(tab->loyaltyPlus(), Qt::LeftButton);
    EXPECT_EQ(tab->loyaltyText()->text(), "Loyalty: 2 points per £1 spent");
    EXPECT_TRUE(tab->loyaltyMinus()->isEnabled());
    EXPECT_EQ(prefs->getInt("loyalty_earn_rate"), 2);
}

TEST_F(SettingsTabsTest, FeesAreStoredOnlyWhenBothFieldsAreNumbers)
{
    open();
    auto* tab = on<settings::PosBarTab>("POS & Bar");
    // The rows run in order on one screen and the one that saves comes last, so each earlier row
    // must leave 1.7 and 20 untouched. In 1.5 / 2.5 the percentage is fine but the pence are not a
    // whole number, and then neither value is stored.
    const struct {
        const char* percent;
        const char* pence;
        bool saved;
    } cases[] = {{"abc", "20", false}, {"1.5", "2.5", false}, {"", "", false}, {"-1.25", "0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.percent) + " / " + c.pence);
        tab->feePercent()->setText(c.percent);
        tab->perTransactionFee()->setText(c.pence);
        QTest::mouseClick(button("POS & Bar", "Save Fee Settings"), Qt::LeftButton);
        EXPECT_EQ(container->read(stripeFeePercentProvider), c.saved ? -1.25 : 1.7);
        EXPECT_EQ(container->read(stripePerTransactionPenceFeeProvider), c.saved ? 0 : 20);
    }
}

TEST_F(SettingsTabsTest, DisplayPairingCanBeResetOnlyWhileOneIsHeld)
{
    open();
    auto* tab = on<settings::PosBarTab>("POS & Bar");
    // The screen opens on the Connection tab, so isVisible would be false here whatever the
    // button's state. isVisibleTo asks whether it would show if the tab did.
    EXPECT_FALSE(tab->resetPairing()->isVisibleTo(tab));
    container->notifier(customerDisplayPairedStoreProvider).set(QString(kStoreId));
    container->notifier(customerDisplayPairedTillProvider).set(QString("till-2"));
    EXPECT_TRUE(tab->resetPairing()->isVisibleTo(tab));
    QTest::mouseClick(tab->resetPairing(), Qt::LeftButton);
    EXPECT_FALSE(tab->resetPairing()->isVisibleTo(tab));
    // A reset has to remove both keys from the device, not just hide the button.
    EXPECT_FALSE(prefs->contains("customer_display_paired_till_id"));
    EXPECT_FALSE(prefs->contains("customer_display_paired_store_id"));
}

TEST_F(SettingsTabsTest, ChoosingABarLocationMakesItTheBarsDefaultAndNotSetClearsOnlyTheSetting)
{
    open(kTabsLocations);
    // Unlike the receiving location on the Stock tab, this field offers inactive locations too.
    auto* field = on<settings::PosBarTab>("POS & Bar")->barLocation();
    field->choose("Old bar");
    EXPECT_EQ(field->currentLabel(), "Old bar") << "an inactive location can be chosen";
    EXPECT_EQ(prefs->getString("bar_location_id"), "gid://L/2");
    // A copy taken before the field is cleared. Comparing with it afterwards shows that clearing
    // drops the bar_location_id key but leaves the role and the default bar as they were.
    const LocationRoleConfig roles = container->read(locationRolesProvider);
    EXPECT_EQ(roles.roleOf("gid://L/2"), LocationRole::bar);
    EXPECT_EQ(roles.defaultBarId(), "gid://L/2");

    field->choose("— not set —");
    EXPECT_FALSE(prefs->contains("bar_location_id"));
    EXPECT_EQ(container->read(locationRolesProvider), roles);
}

TEST_F(SettingsTabsTest, ThePrinterAndLocationSectionsTakeTheirPlacesAndTheRolesMigrateWhenStockIsFirstShown)
{
    // The two location keys are the source of the roles checked at the end, so they are stored
    // before the device starts.
    prefs->setString("shop_location_id", "gid://L/1");
    prefs->setString("bar_location_id", "gid://L/2");
    open(kTabsLocations);
    for (auto* standIn : screen->findChildren<settings::SectionStandIn*>())
        EXPECT_FALSE(standIn->text().startsWith("Receipt printer") || standIn->text().startsWith("Location roles"))
            << standIn->text().toStdString();
    EXPECT_NE(on<settings::PosBarTab>("POS & Bar")->findChild<settings::ReceiptPrinterSection*>(), nullptr);
    EXPECT_NE(on<settings::AccountingTab>("Accounting & Tax")->findChild<finance::AccountingSettingsBody*>(), nullptr);
    switchRow("POS & Bar", "80mm thermal receipts")->toggle()->click();
    EXPECT_TRUE(container->read(posThermalReceiptProvider));

    auto* stock = on<settings::StockTab>("Stock");
    ASSERT_NE(stock->findChild<settings::LocationRolesSection*>(), nullptr);
    // Showing the tab comes before the wait, since that is when the roles are taken over from the
    // stored keys. The index is found by title, so the test does not depend on the order of the
    // tabs.
    screen->tabs()->setCurrentIndex(int(settings::SettingsScreen::tabTitles().indexOf("Stock")));
    EXPECT_TRUE(processUntil([&] { return container->read(locationRolesProvider).defaultBarId() == "gid://L/2"; }));
    // Read only after the wait for the default bar, so that the shop's role is checked in the
    // finished result.
    const LocationRoleConfig roles = container->read(locationRolesProvider);
    EXPECT_EQ(roles.roleOf("gid://L/1"), LocationRole::shop);
    EXPECT_EQ(roles.defaultShopId(), "gid://L/1");
}

TEST_F(SettingsTabsTest, ShopHoursChangesAreWrittenAtOnce)
{
    open();
    screen->tabs()->setCurrentIndex(int(settings::SettingsScreen::tabTitles().indexOf("Business")));
    auto* editor = screen->tab("Business")->findChild<staff::ShopHoursEditor*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(processUntil([&] { return editor->isVisible(); }));
    // Days count from 1 for Monday to 7 for Sunday. The first six start open from nine to five;
    // Sunday starts closed and is checked separately.
    for (int day = 1; day <= 6; ++day) {
        SCOPED_TRACE(day);
        EXPECT_TRUE(editor->row(day).open->isChecked());
        EXPECT_EQ(editor->row(day).start->text() + editor->row(day).dash->text() + editor->row(day).end->text(),
            "09:00–17:00");
        // isHidden looks at the widget's own state, so the answer does not depend on whether its
        // parents are shown.
        EXPECT_TRUE(editor->row(day).closed->isHidden());
    }
    EXPECT_FALSE(editor->row(7).open->isChecked());
    EXPECT_FALSE(editor->row(7).closed->isHidden());
    EXPECT_EQ(editor->row(7).closed->text(), "Closed");
    EXPECT_TRUE(editor->row(7).start->isHidden());
    QTest::mouseClick(editor->row(7).open, Qt::LeftButton);
    EXPECT_TRUE(container->read(shopHoursConfigProvider).days.value(7).isOpen);
    EXPECT_EQ(prefs->getBool(ShopHoursConfigNotifier::openKey(7)), true);
    EXPECT_FALSE(editor->row(7).start->isHidden());
    EXPECT_EQ(editor->row(7).start->text(), "09:00");

    // Wednesday off and on again keeps its times.
    container->notifier(shopHoursConfigProvider).setDayEnd(3, 1080);
    QTest::mouseClick(editor->row(3).open, Qt::LeftButton);
    EXPECT_FALSE(editor->row(3).closed->isHidden());
    EXPECT_TRUE(editor->row(3).end->isHidden());
    QTest::mouseClick(editor->row(3).open, Qt::LeftButton);
    EXPECT_TRUE(editor->row(3).closed->isHidden());
    // 1080 minutes / 60 = 18, the end set above and not the 17:00 the day began with. Switching a
    // day off therefore hides its times without dropping them.
    EXPECT_EQ(editor->row(3).end->text(), "18:00");

    // A picked time is stored as minutes; a cancelled pick changes nothing.
    QTest::mouseClick(editor->row(2).start, Qt::LeftButton);
    // The click returns with the picker still open, so the picker must not block. The test can
    // then set a time and accept it as a user would.
    auto* picker = editor->findChild<staff::StaffTimePicker*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), "Opening time");
    EXPECT_EQ(picker->timeEdit()->time(), QTime(9, 0));
    picker->timeEdit()->setTime(QTime(8, 30));
    picker->accept();
    // 8 × 60 + 30 = 510 minutes after midnight, which the row shows as 08:30.
    EXPECT_EQ(container->read(shopHoursConfigProvider).days.value(2).openMinutes, 510);
    EXPECT_EQ(editor->row(2).start->text(), "08:30");
    // With false, pick asks for the closing time instead of the opening time, as the window title
    // confirms.
    staff::StaffTimePicker* closing = editor->pick(2, false);
    EXPECT_EQ(closing->windowTitle(), "Closing time");
    closing->timeEdit()->setTime(QTime(20, 0));
    closing->reject();
    // 17 × 60 = 1020, the closing time from before; the 20:00 set in the rejected picker would
    // have been 1200.
    EXPECT_EQ(container->read(shopHoursConfigProvider).days.value(2).closeMinutes, 1020);
}

TEST_F(SettingsTabsTest, SignOutAsksFirstAndOnlyYesSignsOut)
{
    open();
    auto* tab = on<settings::AccountTab>("Account");
    QDialog* dialog = tab->askSignOut();
    dialog->reject();
    // Gives a sign-out started by mistake time to take effect, so that the check below could catch
    // it.
    settle();
    EXPECT_EQ(container->read(authNotifierProvider), AuthStatus::loggedIn);
    tab->askSignOut()->accept();
    // Signing out finishes some time after the dialog is accepted, so the status is polled. The
    // test asks only that it is no longer loggedIn, not which status follows.
    EXPECT_TRUE(processUntil([&] { return container->read(authNotifierProvider) != AuthStatus::loggedIn; }));
}

} // namespace
