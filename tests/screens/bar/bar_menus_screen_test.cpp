/*
 * Checks the bar menus screen: how products are placed in menu sections by their type, what the
 * preview shows, how types are categorised and how the menu PDF is made. Most tests fill the
 * catalogue with startWith, then call open(), which creates the screen and waits for the menu
 * configuration to load. They read the preview through labels found by object name. Changes to the
 * configuration pass through the provider to the preview and the document store, and each is
 * polled for on its own. The static helpers of the screen and the dialog are also checked
 * directly, without any window.
 */
#include "screens/bar/bar_menus_screen.h"

#include "bar_screen_fixture.h"
#include "platform/deployment_settings.h"
#include "platform/document_store/local_document_store.h"
#include "providers/platform_providers.h"
#include "providers/bar/bar_menu_config_provider.h"
#include "screens/bar/add_category_dialog.h"
#include "screens/bar/categorise_types_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using bar::BarMenusScreen;
using bar::CategoriseTypesDialog;

namespace {

// Call open() before labels(), which reads the preview through the screen pointer that open()
// sets. The window owns the screen, so the pointer dangles once the window's children are deleted,
// until open() is called again.
class BarMenusScreenTest : public BarScreenFixture {
protected:
    QString configPath() const { return collection("bar_menu_config/config"); }
    BarMenusScreen* open()
    {
        screen = new BarMenusScreen(*container, &window);
        screen->resize(800, 800);
        screen->show();
        // Showing the screen does not mean its configuration is there; without this wait the
        // preview could be read before there are sections to place products in.
        EXPECT_TRUE(processUntil(
            [&] { return container->read(barMenuConfigProvider).load == BarMenuConfigState::Load::loaded; }));
        return screen;
    }
    // Texts come in the order of the preview's child widgets, and the tests compare them as
    // ordered lists.
    QStringList labels(const QString& name) const
    {
        QStringList texts;
        for (QLabel* label : screen->preview()->findChildren<QLabel*>(name))
            texts.append(label->text());
        return texts;
    }

    BarMenusScreen* screen = nullptr;
};

TEST_F(BarMenusScreenTest, TheBannerCountsWhatNoSectionTakes)
{
    // The arguments are the number of types and the number of items, and each noun takes its own
    // singular: 1 and 1 give "1 product type (1 item)", 2 and 4 give "2 product types (4 items)".
    EXPECT_EQ(BarMenusScreen::unassignedText(1, 1),
        "1 product type (1 item) not on a menu yet \u2014 tap \"Categorise types\" to place them.");
    EXPECT_TRUE(BarMenusScreen::unassignedText(2, 4).startsWith("2 product types (4 items)"));
    EXPECT_TRUE(BarMenusScreen::unassignedText(3, 7).startsWith("3 product types (7 items) not on a menu yet"));

    startWith({product("1", "Brindle's Bar - Peat Bog 2.5cl", {"5.50"}, std::nullopt, QString("Whisky - Islay")),
        product("2", "Brindle's Bar - Mystery", {"3.00"}), product("3", "Brindle's Bar - House", {"3.00"}, std::nullopt, QString("Whisky"))});
    open();
    EXPECT_TRUE(screen->banner()->isVisibleTo(screen));
    // The two are the product with no type at all, which counts as a type of its own here, and the
    // one typed plain "Whisky", which no section takes.
    EXPECT_TRUE(screen->banner()->text().startsWith("2 product types (2 items)"));
    // The default menus have many more sections, but one without products gets no heading.
    EXPECT_EQ(labels("sectionHeading"), QStringList{"Islay"});
    EXPECT_EQ(labels("linePrice"), QStringList{"£5.50"});
}

TEST_F(BarMenusScreenTest, AGroupHeadingShowsWhereItChangesAndTheSelectionFollowsTheMenus)
{
    BarMenuConfig config;
    const QStringList noTypes;
    // The groups run A, A, none, A. The heading is expected once: Gin does not repeat it, and
    // neither does Beer after the ungrouped Wine.
    config.menus = {{"one", "One Menu", "", "", {{QString("A"), "Rum", {"Rum"}}, {QString("A"), "Gin", {"Gin"}},
                                                     {std::nullopt, "Wine", {"Wine"}}, {QString("A"), "Beer", {"Beer"}}}},
        {"two", "Two Menu", "", "", {}}};
    // Stored before the catalogue starts and the screen opens, so the first load finds these menus
    // and not the defaults.
    await(store->set(configPath(), config.toMap()));
    startWith({product("1", "Brindle's Bar - Dark", {"3.00"}, std::nullopt, QString("Rum")),
        product("2", "Brindle's Bar - Dry", {"3.00"}, std::nullopt, QString("Gin")),
        product("3", "Brindle's Bar - Red", {}, std::nullopt, QString("Wine")),
        product("4", "Brindle's Bar - Ale", {"3.00"}, std::nullopt, QString("Beer"))});
    open();
    EXPECT_EQ(labels("groupHeading"), QStringList{"A"});
    EXPECT_EQ(labels("sectionHeading"), (QStringList{"Rum", "Gin", "Wine", "Beer"}));
    EXPECT_TRUE(labels("linePrice").contains("\u2014")) << "a line without a price";
    EXPECT_TRUE(screen->menuSelector()->isVisibleTo(screen));

    // The second menu is selected so that removing it leaves the selection past the end: index 1
    // with one menu left has to become 0.
    screen->selectMenu(1);
    EXPECT_EQ(screen->selectedMenu(), 1);
    EXPECT_TRUE(labels("sectionHeading").isEmpty());
    config.menus.removeLast();
    await(store->set(configPath(), config.toMap()));
    // The document was written straight to the store, so the provider is told to read it again.
    container->invalidate(barMenuConfigProvider);
    ASSERT_TRUE(processUntil([&] { return container->read(barMenuConfigProvider).config.menus.size() == 1; }));
    EXPECT_EQ(screen->selectedMenu(), 0) << "the selection moves to the new last menu";
    EXPECT_FALSE(screen->menuSelector()->isVisibleTo(screen)) << "one menu needs no selector";
    EXPECT_TRUE(screen->pdfButton()->isEnabled());
    EXPECT_TRUE(screen->printButton()->isEnabled());
}

TEST_F(BarMenusScreenTest, ATypeGivenANewCategoryTheMenuHasInAnotherCaseGoesToThatSection)
{
    startWith({product("1", "Brindle's Bar - Peat Bog", {"5.50"}, std::nullopt, QString("Whisky - Peated")),
        product("2", "Brindle's Bar - Nameless", {"3.00"})});
    open();
    screen->openCategorise();
    auto* dialog = window.findChild<CategoriseTypesDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->choiceFor("Whisky - Peated"), nullptr);
    EXPECT_EQ(dialog->choiceFor("Whisky - Peated")->currentText(), "Unassigned");
    EXPECT_NE(dialog->findChild<QWidget*>("noTypePanel"), nullptr);

    // The last entry of the choice does not name a section; it opens the dialog for a new
    // category.
    dialog->choose("Whisky - Peated", dialog->choiceFor("Whisky - Peated")->count() - 1);
    auto* add = dialog->findChild<bar::AddCategoryDialog*>();
    ASSERT_NE(add, nullptr);
    // Tried with the heading still empty, and the dialog has to stay open.
    add->add();
    EXPECT_TRUE(add->isVisible()) << "no heading, no category";
    add->menuChoice()->setCurrentIndex(0);
    // Differs from the existing "Islay" in case and in the spaces around it. The type must land in
    // that section, and no second one may appear in the preview.
    add->headingField()->setText(" islay ");
    add->add();
    ASSERT_TRUE(processUntil([&] {
        const BarMenuConfigState held = container->read(barMenuConfigProvider);
        return CategoriseTypesDialog::sectionOf(held.config, "Whisky - Peated")
            == CategoriseTypesDialog::SectionRef{"whisky", "Islay"};
    }));
    ASSERT_TRUE(processUntil([&] { return labels("sectionHeading") == QStringList{"Islay"}; }));
    // The provider shows the change before the store is known to hold it, so the stored document
    // is waited for separately.
    EXPECT_TRUE(processUntil([&] { return await(store->get(configPath())).exists; })) << "and the change is stored";
}

TEST_F(BarMenusScreenTest, TheButtonsWaitForTheirPdfWhetherItIsMadeOrNot)
{
    const QList<ShopifyProduct> products{
        product("1", "Brindle's Bar - Peat Bog", {"5.50"}, std::nullopt, QString("Whisky - Islay"))};
    // Default settings are put in place so that the first PDF does not depend on how the machine
    // is set up.
    startWith(products, {state::overrideWithValue(deploymentSettingsProvider, platform::DeploymentSettings())});
    open();
    screen->pdfButton()->click();
    // The click only starts the work. Both buttons are off while it runs, so neither can start a
    // second PDF.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->pdfButton()->isEnabled());
    EXPECT_FALSE(screen->printButton()->isEnabled());
    ASSERT_TRUE(processUntil([&] { return !screen->isBusy(); }));
    ASSERT_EQ(launcher->urls.size(), 1);
    EXPECT_TRUE(launcher->urls.first().toLocalFile().endsWith("/brindles-bar-whisky-menu.pdf"));
    EXPECT_TRUE(screen->pdfButton()->isEnabled());

    // A web site too long for a QR code: the menu cannot be made, and the buttons come back.
    platform::DeploymentSettings deployment;
    // A QR code holds at most 2,953 bytes, and the 4,000 letters alone exceed that.
    deployment.barWebsite = "https://brindles-bar.example/" + QString(4000, 'a');
    // The old screen was built on the container about to be replaced, so it goes first. Only
    // direct children are listed: each deletes its own children, and a recursive list would delete
    // those twice.
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    restartWith(products, {state::overrideWithValue(deploymentSettingsProvider, deployment)});
    open();
    screen->pdfButton()->click();
    ASSERT_TRUE(processUntil([&] { return !screen->isBusy(); }));
    // Still the one address from the first run, so nothing was opened for the failed menu.
    EXPECT_EQ(launcher->urls.size(), 1);
    EXPECT_TRUE(screen->pdfButton()->isEnabled());
    const QList<QLabel*> said = window.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
        [](const QLabel* l) { return l->text().startsWith("Could not create the menu: "); }));
}

TEST_F(BarMenusScreenTest, TheCategoriseChoicesNameEachSectionByItsMenuAndGroup)
{
    const QList<CategoriseTypesDialog::Choice> choices = CategoriseTypesDialog::choices(BarMenuConfig::defaults());
    EXPECT_EQ(choices.size(), 49);
    // The unassigned entry comes first. A section in a group has three parts, menu, group and
    // heading, as at index 6; one without a group has two, as in the last entry.
    EXPECT_EQ(choices[0].label, "Unassigned");
    EXPECT_EQ(choices[6].label, "Whisky  \u203A  Scottish Whisky  \u203A  Lowlands");
    EXPECT_EQ(choices.last().label, "Everything except Whisky  \u203A  Nibbles");
    const Catalogue products{makeProductRecord(product("1", "Brindle's Bar - z", {}, std::nullopt, QString("gin"))),
        makeProductRecord(product("2", "Brindle's Bar - b", {}, std::nullopt, QString(" Gin "))),
        makeProductRecord(product("3", "Brindle's Bar - Yew 2.5cl", {})), makeProductRecord(product("4", "Brindle's Bar - ash", {}))};
    // Types are trimmed but their case is kept, so " Gin " and "gin" count as two, with the
    // capital first. The two products without a type are left out.
    EXPECT_EQ(CategoriseTypesDialog::typeCounts(products),
        (QList<CategoriseTypesDialog::TypeCount>{{"Gin", 1}, {"gin", 1}}));
    // The bar's prefix and the measure are removed, so "Yew 2.5cl" becomes "Yew". Sorting ignores
    // case; otherwise "Yew" would come before "ash".
    EXPECT_EQ(CategoriseTypesDialog::untypedNames(products), (QStringList{"ash", "Yew"}));
}

} // namespace
