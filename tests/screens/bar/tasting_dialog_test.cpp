/*
 * Exercises the tasting dialog from choosing bottles to its money summary and the recording of the
 * event. Each test starts the device with a fixed catalogue, then opens the dialog on that
 * container and works its fields. The summary is read back by row label, so the tests depend on
 * the exact wording of those labels.
 */
#include "screens/bar/tasting_dialog.h"

#include "bar_screen_fixture.h"
#include "providers/accounting_config_provider.h"
#include "screens/bar/product_search_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using bar::TastingDialog;

namespace {

class Tasting : public BarScreenFixture {
protected:
    // Call after startWith, since the dialog takes the container. The window owns the dialog and
    // the fixture's TearDown deletes it.
    TastingDialog* open()
    {
        dialog = new TastingDialog(*container, &window);
        dialog->show();
        return dialog;
    }
    QStringList offered()
    {
        dialog->bottleField()->edit()->setFocus();
        QStringList titles;
        for (const ProductRecord& p : dialog->bottleField()->matches())
            titles.append(p->title);
        return titles;
    }
    // Picks from what the field currently matches and does nothing for a title not among them. It
    // doesn't focus the field itself, so callers do that first, directly or through offered().
    void add(const QString& title)
    {
        // The matches are held in a local because adding a bottle takes it out of what the field
        // offers.
        const Catalogue options = dialog->bottleField()->matches();
        for (const ProductRecord& p : options) {
            if (p->title == title)
                dialog->addBottle(p);
        }
    }

    TastingDialog* dialog = nullptr;
};

TEST_F(Tasting, TheTastingsTakingsAreSetAgainstTheCostOfItsShots)
{
    startWith({product("1", "Brindle's Bar - Peat Bog 2.5cl", {"5.50"}, 2.115),
        product("2", "Brindle's Bar - Dark Rum 2.5cl", {"4.00"}), product("3", "Brindle's Bar - Apple Brandy", {"3.00"})});
    open();
    EXPECT_EQ(offered(), (QStringList{"Brindle's Bar - Apple Brandy", "Brindle's Bar - Dark Rum 2.5cl", "Brindle's Bar - Peat Bog 2.5cl"}));
    add("Brindle's Bar - Peat Bog 2.5cl");
    add("Brindle's Bar - Dark Rum 2.5cl");
    EXPECT_EQ(offered(), QStringList{"Brindle's Bar - Apple Brandy"}) << "a chosen bottle is not offered again";
    dialog->priceField()->setText("15");

    // Six people at 1.5 shots make 9 per bottle, so two bottles take 18.
    EXPECT_EQ(dialog->summaryValue("Shots per bottle"), "6 \u00D7 1.5 \u2192 9");
    EXPECT_EQ(dialog->summaryValue("Bottles"), "2");
    EXPECT_EQ(dialog->summaryValue("Total shots deducted"), "18");
    // 6 x £15 = £90 with VAT, and 90 / 1.2 = £75 without.
    EXPECT_EQ(dialog->summaryValue("Ticket revenue (incl VAT)"), "£90.00");
    EXPECT_EQ(dialog->summaryValue("Ticket revenue (ex VAT)"), "£75.00");
    // Dark Rum has no cost, and the expected total agrees with giving it Peat Bog's ratio of cost
    // to price: 4.00 x 2.115 / 5.50 = 1.538 a shot. Then 9 x 2.115 + 9 x 1.538 = 32.88, which is
    // why the estimate note shows. The 2.115 goes in unrounded, though its label reads £2.12.
    EXPECT_EQ(dialog->summaryValue("Cost of shots (ex VAT)"), "£32.88");
    // 75.00 - 32.88 = 42.12, and 42.12 / 75 is 56%.
    EXPECT_EQ(dialog->summaryValue("Tasting profit (ex VAT)"), "£42.12  (56%)");
    // 9 x 5.50 + 9 x 4.00 = 85.50.
    EXPECT_EQ(dialog->summaryValue("Value at bar prices (incl VAT, for interest)"), "£85.50");
    EXPECT_TRUE(dialog->estimateNote()->isVisibleTo(dialog));
    const QList<QLabel*> figures = dialog->chosenList()->findChildren<QLabel*>("bottleFigures");
    ASSERT_EQ(figures.size(), 2);
    EXPECT_EQ(figures[0]->text(), "bar price £5.50/shot \u00B7 cost £2.12/shot");
    EXPECT_EQ(figures[1]->text(), "bar price £4.00/shot \u00B7 cost not set");
    EXPECT_TRUE(dialog->recordButton()->isEnabled());

    dialog->priceField()->clear();
    EXPECT_EQ(dialog->summaryValue("Ticket revenue (incl VAT)"), "£0.00");
    EXPECT_FALSE(dialog->summaryValue("Tasting profit (ex VAT)").contains("%")) << "no takings, no margin";
    dialog->peopleField()->setText("0");
    EXPECT_FALSE(dialog->recordButton()->isEnabled());
    EXPECT_EQ(dialog->summaryValue("Total shots deducted"), "0");

    dialog->removeBottle("gid://shopify/Product/1");
    EXPECT_EQ(offered(), (QStringList{"Brindle's Bar - Apple Brandy", "Brindle's Bar - Peat Bog 2.5cl"}));
}

TEST_F(Tasting, TheUsualTicketPriceFillsTheEmptyFieldUntilItIsEdited)
{
    // Stored before the device starts, so that the configuration's first load already has the
    // price.
    await(store->set(collection("config/accounting"), {{"tastingPricePerPerson", qint64(15)}}));
    startWith({product("1", "Brindle's Bar - Peat Bog 2.5cl", {"5.50"})});
    ASSERT_TRUE(processUntil([&] { return container->read(accountingConfigProvider).isWhole(); }));
    open();
    EXPECT_EQ(dialog->priceField()->text(), "15");
    dialog->priceField()->selectAll();
    // A key press counts as the user's edit; QLineEdit does not emit textEdited for text set by
    // code, so clearing the field that way would not stand for one.
    QTest::keyClick(dialog->priceField(), Qt::Key_Backspace);
    container->notifier(accountingConfigProvider).reload();
    ASSERT_TRUE(processUntil([&] { return container->read(accountingConfigProvider).isWhole(); }));
    EXPECT_EQ(dialog->priceField()->text(), "") << "once edited, it is not filled again";
    EXPECT_FALSE(dialog->recordButton()->isEnabled()) << "no bottle chosen";
}

TEST_F(Tasting, AFailedTastingKeepsTheDialogOpenWithItsError)
{
    startWith({product("1", "Brindle's Bar - Peat Bog 2.5cl", {"5.50"})});
    open();
    dialog->bottleField()->edit()->setFocus();
    add("Brindle's Bar - Peat Bog 2.5cl");
    // No bar location has been set on this device, which is what makes recording fail. The button
    // must come back enabled so that the user can try again.
    dialog->recordButton()->click();
    ASSERT_TRUE(processUntil([&] { return !dialog->error()->text().isEmpty(); }));
    EXPECT_EQ(dialog->error()->text(), "The Bar location must be set in Settings first.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->recordButton()->isEnabled());
}

} // namespace
