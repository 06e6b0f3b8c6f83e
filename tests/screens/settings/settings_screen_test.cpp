/*
 * Checks the settings screen as a whole: changes made on its tabs must be stored on the device
 * and, for shared settings, in the shop's store document, and the tab titles and help must read as
 * expected. The first test walks a table whose rows hold an action, a local key and, for a shared
 * setting, a document field. The local value is compared straight after the action, while the
 * document is polled because its write may finish later.
 */
#include "settings_fixture.h"

#include "screens/settings/business_tab.h"
#include "screens/settings/connection_tab.h"
#include "screens/settings/help/settings_help.h"
#include "screens/settings/pos_bar_tab.h"
#include "support/wait.h"
#include "widgets/form_field.h"
#include "widgets/page_header.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using ravelin::settings::SettingsScreen;

namespace {

using SettingsScreenTest = SettingsFixture;

TEST_F(SettingsScreenTest, OneChangeOnEachTabIsStoredAndSharedKeysReachTheStoreDocument)
{
    open();
    const struct {
        const char* name;
        std::function<void()> change;
        const char* key;
        // Numbers are in the unit of the key: a week is 7 × 24 = 168 hours, two seconds are 2000
        // milliseconds.
        QVariant stored;
        const char* field; // empty: the key stays on this device
    } cases[] = {
        {"connection: auto-refresh",
            [&] { on<settings::ConnectionTab>("Connection")->autoRefresh()->choose("Every week"); },
            "product_auto_refresh_hours", qint64(168), "productAutoRefreshHours"},
        {"business: VAT number",
            [&] {
                auto* tab = on<settings::BusinessTab>("Business");
                // The surrounding spaces must be gone from the stored value, which is expected to
                // be GB999.
                tab->vatNumber()->setText(" GB999 ");
                tab->businessAddress()->setPlainText("1 High Street");
                QTest::mouseClick(button("Business", "Save Business Details"), Qt::LeftButton);
            },
            "business_vat_number", "GB999", "vatNumber"},
        {"POS & Bar: tip prompt", [&] { QTest::mouseClick(switchRow("POS & Bar", "Tip prompt")->toggle(), Qt::LeftButton); },
            "tip_prompt_enabled", false, "tipPromptEnabled"},
        {"POS & Bar: scan pause", [&] { on<settings::PosBarTab>("POS & Bar")->scanPause()->choose("2 seconds"); },
            "pos_scan_pause_ms", qint64(2000), ""},
        {"stock: draft products",
            [&] { QTest::mouseClick(switchRow("Stock", "Include draft products")->toggle(), Qt::LeftButton); },
            "stock_take_show_draft", true, "stockTakeShowDraft"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(stored(c.key), c.stored);
        if (*c.field) {
            // The streamed value is fetched only on failure, so it shows what the document held
            // once the wait had run out.
            EXPECT_TRUE(processUntil([&] { return document().value(c.field) == c.stored; }))
                << document().value(c.field).toString().toStdString();
        } else {
            processFor(100);
            EXPECT_FALSE(document().contains(c.key));
        }
    }
}

TEST_F(SettingsScreenTest, ShowsSixTabsAndItsHelpUnderTheTitleSettings)
{
    open();
    QTabWidget* tabs = screen->tabs();
    QStringList titles;
    // QTabWidget takes a single ampersand as a shortcut mark, so a literal one is doubled in the
    // tab text. "POS && Bar" is turned back into "POS & Bar" before comparing.
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i).replace("&&", "&");
    EXPECT_EQ(titles, (QStringList{"Connection", "Business", "POS & Bar", "Stock", "Accounting & Tax", "Account"}));
    EXPECT_EQ(tabs->currentIndex(), 0);

    QStringList headings;
    for (const HelpSection& section : settings::settingsHelpSections("help@kestrel.example"))
        headings << section.heading;
    EXPECT_EQ(headings,
        (QStringList{"Tabs", "Shop Hours", "Shopify Connection", "Store URL", "API Token", "Data Storage",
            "Business Details", "Point of Sale", "Receipt printer", "Locations (roles)", "Stock Take", "App version",
            "Report a problem", "Crash log", "Cloud Configuration", "Organisation (admins only)", "Sign Out"}));

    QTest::mouseClick(screen->findChild<ui::PageHeader*>()->helpButton(), Qt::LeftButton);
    // The click has already returned here, so the help must open without a blocking exec;
    // otherwise the test would hang on the line above.
    auto* dialog = screen->findChild<QDialog*>();
    ASSERT_NE(dialog, nullptr);
    QStringList dialogTitles;
    for (const QLabel* label : dialog->findChildren<QLabel*>("helpTitle"))
        dialogTitles << label->text();
    EXPECT_EQ(dialogTitles, QStringList{"Settings"});
    dialog->close();
}

} // namespace
