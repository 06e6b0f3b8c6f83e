/*
 * Drives the advent set screens as a user would, by typing into found fields and clicking found
 * buttons, then checks both the widgets and the sets held by the provider. Tests start from a
 * catalogue of four products; some fill a set through the picker, others save one straight to the
 * store and open it. Edits reach the builder at once and the store later, so a check on stored
 * data waits in processUntil while a check on the editor or summary often does not. Dialogs are
 * found by being visible under the shared window, so one has to be closed before the next is
 * looked up.
 */
#include "bar_screen_fixture.h"

#include "providers/bar/advent_set_editor.h"
#include "providers/pricing/advent_sets_notifier.h"
#include "screens/bar/advent_builder_screen.h"
#include "screens/bar/advent_commit_dialog.h"
#include "screens/bar/advent_sets_screen.h"
#include "widgets/clamped_label.h"
#include "widgets/price_range_filter.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimeZone>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

// The products are chosen to differ: only the Glen has a recorded cost, and only the Cheap one is
// priced under £30. Tests refer to them by the ids 1 to 4, so changing a price, cost or title here
// changes the expected figures below.
class AdventScreens : public BarScreenFixture {
protected:
    void SetUp() override
    {
        BarScreenFixture::SetUp();
        startWith({product("1", "Glen Example 70cl", {"45.00"}, 26.0), product("2", "Dram Example 50cl", {"38.00"}),
            product("3", "Big Example 1L", {"52.00"}), product("4", "Cheap Example 70cl", {"12.00"})});
    }

    QDialog* openDialog(const QString& name) const { return window.findChild<QDialog*>(name); }
    // Returns the first visible dialog, or null when there is none. With two open at once the
    // answer would depend on child order. It is called straight after the click that opens a
    // dialog, which works only while the screens show their dialogs without blocking in a nested
    // event loop.
    QDialog* visibleDialog() const
    {
        for (QDialog* dialog : window.findChildren<QDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    // Matches the whole text exactly, and returns null when no button has it, so a changed caption
    // makes the click that follows fail on a null pointer.
    static QPushButton* button(QWidget* in, const QString& text)
    {
        for (QPushButton* b : in->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    // A set saved straight to the store, with a shop line of each product given.
    AdventSet savedSet(const QString& name, qint64 targetSize, const QStringList& productIds,
        AdventSetStatus status = AdventSetStatus::draft)
    {
        // The creation time is fixed because a tile prints it: the tiles test expects "Created 2
        // Nov 2026".
        AdventSet set = AdventSet::create(name, AdventPreset::advent25, std::nullopt, targetSize,
            QDateTime(QDate(2026, 11, 2), QTime(9, 0), QTimeZone::utc()));
        for (const QString& id : productIds) {
            AdventSetLine line;
            // The id has to match a variant of the catalogue for the line to pick up live figures.
            // For product 1 it ends in "1-0"; without a match the line would keep the stored cost
            // of £13.00.
            line.variantId = QStringLiteral("gid://shopify/ProductVariant/%1-0").arg(id);
            line.productTitle = QStringLiteral("Product ") + id;
            line.sizeCl = 70;
            line.costExVatAtAdd = 13.0;
            set.lines.append(line);
        }
        // Set on the local copy before the save, so a committed set is stored as such without
        // going through the commit dialog. The returned copy gives the test the id to open.
        set.status = status;
        await(container->notifier(adventSetsProvider).save(set));
        return set;
    }
    static QLabel* named(QWidget* in, const QString& name) { return in->findChild<QLabel*>(name); }
    // Gives the first label's text of each row. Items without a widget are skipped, so an index
    // into the result equals the list's own index only while every item has one.
    static QStringList rows(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            if (QWidget* row = list->itemWidget(list->item(i)))
                out.append(row->findChild<QLabel*>()->text());
        }
        return out;
    }
};

TEST_F(AdventScreens, ANewSetIsFilledFromThePickerAndCarriesItsOwnMargin)
{
    auto* screen = new bar::AdventSetsScreen(*container, &window);
    screen->show();
    EXPECT_TRUE(screen->empty()->isVisible());

    screen->newSet();
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    // The spaces around the name are deliberate: the builder's title is expected without them.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(), "  Whisky Advent 2026 ");
    button(dialog, "Create")->click();
    ASSERT_TRUE(processUntil([&] { return screen->builder() != nullptr; }));
    bar::AdventBuilderScreen* builder = screen->builder();
    // The builder exists before its set has loaded, so the editor is waited for separately;
    // shown() is an empty optional until then.
    ASSERT_TRUE(processUntil([&] { return builder->editor().shown().has_value(); }));
    EXPECT_EQ(builder->title()->text(), "Whisky Advent 2026");

    builder->openPicker();
    QDialog* picker = visibleDialog();
    ASSERT_NE(picker, nullptr);
    auto* band = picker->findChild<ui::PriceRangeFilter*>();
    QLineEdit* minimum = band->findChildren<QLineEdit*>().first();
    QTest::keyClicks(minimum, "30");
    auto* list = picker->findChild<QListWidget*>();
    // Filtering takes effect after the typing, so the list is polled until it settles. The £12.00
    // product falls below the minimum of 30. The 50cl Dram at £38.00 is above it and still not
    // offered, so price alone does not decide what is listed.
    ASSERT_TRUE(processUntil([&] { return rows(list).size() == 2; }));
    const QStringList offered = rows(list);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0], "Big Example 1L — Variant 0\n0 in stock  ·  £52.00 retail  ·  no cost recorded  ·  100cl");
    EXPECT_TRUE(offered[1].startsWith("Glen Example 70cl"));
    for (int i = 0; i < 2; ++i)
        list->itemWidget(list->item(i))->findChild<QToolButton*>()->click();
    EXPECT_EQ(builder->editor().shown()->lines.size(), 2);
    // The editor holds both lines at once but saves them later. Reading the provider before the
    // pending save is done could still give the set without its lines.
    ASSERT_TRUE(processUntil([&] { return !builder->editor().hasPending(); }));
    const QList<AdventSet> sets = container->read(adventSetsProvider);
    ASSERT_EQ(sets.size(), 1);
    ASSERT_TRUE(processUntil([&] { return container->read(adventSetsProvider).first().lines.size() == 2; }));
    picker->close();

    builder->openOverrides();
    QDialog* overrides = visibleDialog();
    ASSERT_NE(overrides, nullptr);
    QTest::keyClicks(overrides->findChild<QLineEdit*>("marginOverride"), "42.5");
    button(overrides, "Apply")->click();
    EXPECT_EQ(builder->summaryValue("Margin"), "42.5%");
    // Opened a second time to show that the dialog starts from the margin already applied and not
    // from an empty field.
    builder->openOverrides();
    EXPECT_EQ(visibleDialog()->findChild<QLineEdit*>("marginOverride")->text(), "42.5");
    visibleDialog()->close();
    ASSERT_TRUE(processUntil([&] { return container->read(adventSetsProvider).first().marginPct == 42.5; }));

    EXPECT_EQ(builder->lines()->rowCount(), 2);
    // Row 1 is the Glen, picked second: its cost of £26.00 over 26 samples is £1.00 a sample.
    EXPECT_EQ(builder->lines()->item(1, 4)->text(), "£1.00");
}

TEST_F(AdventScreens, TheSummaryFollowsTheLiveFiguresAndAFullSetTakesNoMore)
{
    // Stored at £13.00 a bottle; the catalogue holds the Glen at £26.00 and no cost of the 1L.
    const AdventSet set = savedSet("Full set", 2, {"1", "3"});
    auto* screen = new bar::AdventSetsScreen(*container, &window);
    screen->show();
    screen->openSet(set.id);
    bar::AdventBuilderScreen* builder = screen->builder();
    // Waits for the stored set to reach the editor before any figure is read from the summary.
    ASSERT_TRUE(processUntil([&] { return builder->editor().shown().has_value(); }));
    // £26.00 over 26 samples once the live figures are made, and £13.00 over 26 as stored.
    ASSERT_TRUE(processUntil([&] { return builder->summaryValue("Spirit per set") == "£1.50"; }));
    // The target size of 2 is the number of lines the set takes; how many sets can be built comes
    // from the samples in a bottle, 26 for a 70cl one.
    EXPECT_EQ(builder->summaryValue("Sets you can build"), "26");
    EXPECT_EQ(builder->summaryValue("Donated bottles"), "");
    QWidget* bottle = builder->lines()->cellWidget(0, 0);
    // The title is the one stored on the line, although the catalogue calls the same product "Glen
    // Example 70cl". Only the figures follow the catalogue here.
    EXPECT_EQ(bottle->findChild<ui::ClampedLabel*>()->fullText(), "Product 1");
    EXPECT_EQ(bottle->findChildren<QLabel*>().last()->text(), "Shop bottle · 70cl · 26 samples");
    EXPECT_TRUE(builder->fullMark()->isVisible());
    EXPECT_EQ(builder->addButton()->text(), "Full (2)");
    EXPECT_FALSE(builder->addButton()->isEnabled());

    builder->openPicker();
    QDialog* picker = visibleDialog();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->objectName(), "pickerSheet");
    auto* list = picker->findChild<QListWidget*>();
    ASSERT_TRUE(processUntil([&] { return !rows(list).isEmpty(); }));
    for (int i = 0; i < list->count(); ++i) {
        auto* pick = list->itemWidget(list->item(i))->findChild<QToolButton*>();
        // Products in the set show a tick and the others a plus. Both kinds are disabled in a full
        // set, but the tooltip giving the reason is expected only on those that could otherwise be
        // added.
        const bool held = rows(list)[i].startsWith("Glen") || rows(list)[i].startsWith("Big");
        EXPECT_EQ(pick->text(), held ? "✓" : "+") << rows(list)[i].toStdString();
        EXPECT_FALSE(pick->isEnabled());
        if (!held) {
            EXPECT_EQ(pick->toolTip(), "Set is full");
        }
    }
    picker->findChild<QToolButton*>("closeSheet")->click();
    EXPECT_TRUE(processUntil([&] { return visibleDialog() == nullptr; }));

    // Donating the Glen leaves its cost out and counts it.
    builder->lines()->cellWidget(0, 5)->findChild<QCheckBox*>()->click();
    EXPECT_EQ(builder->summaryValue("Donated bottles"), "1");
    // The Glen's £1.00 a sample drops out of the £1.50 and leaves the £0.50 of the other bottle,
    // £13.00 over 26.
    EXPECT_EQ(builder->summaryValue("Spirit per set"), "£0.50");
}

TEST_F(AdventScreens, TilesShowTheirStatusAndDeleteOnlyWhenAsked)
{
    savedSet("Gin Advent", 25, {"4"}, AdventSetStatus::committed);
    auto* screen = new bar::AdventSetsScreen(*container, &window);
    screen->show();
    ASSERT_TRUE(processUntil([&] { return screen->list()->count() == 1; }));
    // The tiles are made again as the figures and the defaults arrive.
    const auto tile = [&] { return screen->list()->itemWidget(screen->list()->item(0)); };
    EXPECT_EQ(named(tile(), "setName")->text(), "Gin Advent");
    ASSERT_NE(named(tile(), "statusChip"), nullptr);
    EXPECT_EQ(named(tile(), "statusChip")->text(), "Committed");
    EXPECT_EQ(named(tile(), "setIcon")->property("iconName").toString(), "inventory_2");
    EXPECT_EQ(named(tile(), "setCreated")->text(), "Created 2 Nov 2026");
    // One line is held out of a target of 25. The amount after the last separator is left open, so
    // the check does not depend on the price worked out.
    EXPECT_TRUE(named(tile(), "setFigures")->text().startsWith("1 of 25  ·  Advent (25)  ·  £"));

    // Cancelled, then closed: nothing goes.
    for (const bool cancel : {true, false}) {
        // Both ways out of the question are tried, the button and closing the window, since either
        // one must leave the set in place.
        tile()->findChild<QToolButton*>("deleteSet")->click();
        QDialog* ask = visibleDialog();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->windowTitle(), "Delete \"Gin Advent\"?");
        EXPECT_TRUE(ask->findChild<QLabel*>()->text().startsWith("This set has been committed."));
        if (cancel)
            button(ask, "Cancel")->click();
        else
            ask->close();
        ASSERT_TRUE(processUntil([&] { return visibleDialog() == nullptr; }));
    }
    EXPECT_EQ(container->read(adventSetsProvider).size(), 1);
    tile()->findChild<QToolButton*>("deleteSet")->click();
    button(visibleDialog(), "Delete")->click();
    EXPECT_TRUE(processUntil([&] { return container->read(adventSetsProvider).isEmpty(); }));
    EXPECT_TRUE(processUntil([&] { return screen->empty()->isVisible(); }));
}

TEST_F(AdventScreens, ABlankNameCreatesNothing)
{
    auto* screen = new bar::AdventSetsScreen(*container, &window);
    screen->show();
    screen->newSet();
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(), "   ");
    button(dialog, "Create")->click();
    // Return is tried as well as the button, because a line edit can accept a dialog without any
    // click. The dialog has to stay open after both.
    QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(screen->builder(), nullptr);
    EXPECT_TRUE(container->read(adventSetsProvider).isEmpty());
}

TEST_F(AdventScreens, TheCommitDialogNamesOtherSetsAndTheShotsReallyTaken)
{
    // A bottle held by the set and two other drafts, and one committed set holding it too.
    savedSet("Gin Advent", 25, {"1"});
    savedSet("Rum Advent", 25, {"1"});
    savedSet("Old Advent", 25, {"1"}, AdventSetStatus::committed);
    const AdventSet set = savedSet("Whisky Advent 2026", 25, {"1", "3"});
    auto* screen = new bar::AdventSetsScreen(*container, &window);
    screen->show();
    // All four sets must have arrived before the dialog opens, as it compares this set with the
    // others.
    ASSERT_TRUE(processUntil([&] { return container->read(adventSetsProvider).size() == 4; }));
    screen->openSet(set.id);
    bar::AdventBuilderScreen* builder = screen->builder();
    ASSERT_TRUE(processUntil([&] { return builder->editor().shown().has_value(); }));
    builder->commitButton()->click();
    QDialog* dialog = visibleDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Commit to stock?");
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains("2 whole bottles off SHOP stock, as a £0.00 order tagged \"advent\"."));
    EXPECT_TRUE(texts.contains("Also used elsewhere"));
    const QStringList elsewhere = texts.filter(" is also in ");
    // Only product 1 is shared, so there is one such line; product 3 is in this set alone.
    ASSERT_EQ(elsewhere.size(), 1);
    // One bottle each for this set, Gin Advent and Rum Advent makes 3. Old Advent is already
    // committed and is neither counted nor named.
    EXPECT_TRUE(elsewhere[0].endsWith(" — committing both needs 3 bottles."));
    EXPECT_TRUE(elsewhere[0].contains("Gin Advent") && elsewhere[0].contains("Rum Advent"));
    EXPECT_FALSE(elsewhere[0].contains("Old Advent") || elsewhere[0].contains("Whisky"));
    button(dialog, "Cancel")->click();
    EXPECT_TRUE(processUntil([&] { return visibleDialog() == nullptr; }));
    // Cancelling must leave the stored status alone, so the set is looked up by id among the four
    // and is still a draft.
    for (const AdventSet& stored : container->read(adventSetsProvider)) {
        if (stored.id == set.id) {
            EXPECT_EQ(stored.status, AdventSetStatus::draft);
        }
    }

    // A flight whose bar stock builds no set still takes one shot of each line.
    AdventCommitPlan flight;
    flight.barLines = 3;
    // Built straight from a plan, without a screen or stored set, and read without being shown.
    // Only barLines is filled in, so the text rests on the defaults of the other fields.
    QDialog* shots = bar::adventCommitDialog(&window, flight);
    QStringList shotTexts;
    for (QLabel* label : shots->findChildren<QLabel*>())
        shotTexts.append(label->text());
    EXPECT_TRUE(shotTexts.contains("1 shot of each of 3 bar lines off BRINDLE'S BAR, as a stock adjustment. No order is "
                                   "raised."));
    EXPECT_TRUE(shotTexts.filter("This builds").isEmpty());
    // The dialog is a child of the window, which would otherwise keep it until the window itself
    // is destroyed.
    delete shots;
}

} // namespace
