/*
 * Follows a bottle from the shop's side to the bar's in the transfer dialog: the search, the
 * preview, the choice of a bar product and the failure of a transfer. SetUp starts the device once
 * for each test with three shop products and two bar products, told apart by their title prefix.
 * The tests then open a dialog, choose through the same search fields a user types in, and read
 * the preview by row label.
 */
#include "screens/bar/transfer_to_bar_dialog.h"

#include "bar_screen_fixture.h"
#include "platform/detached_task.h"
#include "providers/bar/bar_transfer_controller.h"
#include "screens/bar/product_search_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using bar::TransferToBarDialog;

namespace {

class TransferToBar : public BarScreenFixture {
protected:
    void SetUp() override
    {
        BarScreenFixture::SetUp();
        startWith({product("1", "Glen Example 12 Year Old Speyside 70cl", {"54.99"}),
            product("2", "Kestrel Gin 50cl", {"40.00"}),
            product("3", "Sampler Set", {"10.00", "12.00"}),
            product("4", "Brindle's Bar - Glen Example 12 Year Old 2.5cl", {"5.50"}),
            product("5", "Brindle's Bar - Kestrel Gin 2.5cl", {"4.00", "4.50"})});
    }

    // The list is captured by value, so the dialog can ask for the cart after this call has
    // returned. Opening again makes a second dialog and points the member at it; the window owns
    // both until TearDown.
    TransferToBarDialog* open(QStringList inCart = {})
    {
        dialog = new TransferToBarDialog(*container, {[inCart] { return inCart; }, nullptr}, &window);
        dialog->show();
        return dialog;
    }
    // Types into a search field as the user does and takes the option with that title.
    void pick(bar::ProductSearchField* field, const QString& query, const QString& title)
    {
        // The old text is cleared first, as a choice leaves its title in the field and the new
        // query would be typed onto it.
        field->edit()->setFocus();
        field->edit()->clear();
        QTest::keyClicks(field->edit(), query);
        const QList<QListWidgetItem*> found = field->options()->findItems(title, Qt::MatchExactly);
        // An assertion that fails here leaves only this helper, and the test carries on without a
        // choice made.
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        field->choose(field->options()->row(found.first()));
    }
    QStringList options(bar::ProductSearchField* field)
    {
        QStringList texts;
        for (int i = 0; i < field->options()->count(); ++i)
            texts.append(field->options()->item(i)->text());
        return texts;
    }

    TransferToBarDialog* dialog = nullptr;
};

TEST_F(TransferToBar, ThePreviewShowsWhatTheTransferWillDo)
{
    open();
    EXPECT_FALSE(dialog->preview()->isVisibleTo(dialog));
    // The words match in any order and as parts of words: "spey" finds Speyside.
    pick(dialog->bottleField(), "spey 12 glen", "Glen Example 12 Year Old Speyside 70cl");
    EXPECT_EQ(dialog->sizeField()->text(), "70");
    EXPECT_EQ(dialog->previewValue("Shop stock removed"), "\u22121 bottle(s)");
    // Fewer than plain division gives: 70 / 2.5 is 28, yet 26 shots are expected. Likewise 35 cl
    // gives 13, not 14, and 50 cl gives 18, not 20.
    EXPECT_EQ(dialog->previewValue("Shots per bottle"), "26");
    EXPECT_EQ(dialog->previewValue("Total shots added"), "26");
    EXPECT_EQ(dialog->previewValue("Shot price"), "£5.50");
    // Agrees with the bottle's price shared over its shots: 54.99 / 26 = 2.115, shown as £2.12.
    EXPECT_EQ(dialog->previewValue("Per-shot cost"), "£2.12");

    struct Row {
        const char* size;
        const char* bottles;
        int sizeCl;
        int count;
        const char* shots;
    };
    // Empty fields fall back to 70 cl and one bottle. A typed size of 0 stays 0 but still gives 26
    // shots, a count of 0 becomes 1, and 250000 bottles are held to 100000.
    const Row rows[] = {
        {"", "", 70, 1, "26"},
        {"0", "0", 0, 1, "26"},
        {"35", "250000", 35, 100000, "13"},
        {"50", "2", 50, 2, "18"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        dialog->sizeField()->setText(row.size);
        dialog->bottlesField()->setText(row.bottles);
        EXPECT_EQ(dialog->sizeCl(), row.sizeCl);
        EXPECT_EQ(dialog->bottles(), row.count);
        EXPECT_EQ(dialog->previewValue("Shots per bottle"), row.shots);
    }
    pick(dialog->bottleField(), "kestrel", "Kestrel Gin 50cl");
    EXPECT_EQ(dialog->sizeField()->text(), "50");
    EXPECT_EQ(dialog->previewValue("Shots per bottle"), "18");
}

TEST_F(TransferToBar, TheBarSideIsChosenOrMadeNewBeforeTransferIsOffered)
{
    open();
    EXPECT_FALSE(dialog->transferButton()->isEnabled());
    dialog->barField()->edit()->setFocus();
    EXPECT_FALSE(options(dialog->barField()).first().startsWith("\u2795")) << "no new product before a bottle";

    pick(dialog->bottleField(), "glen", "Glen Example 12 Year Old Speyside 70cl");
    EXPECT_FALSE(dialog->transferButton()->isEnabled());
    EXPECT_FALSE(dialog->bottleVariants()->isVisibleTo(dialog)) << "one variant needs no choice";

    QTest::keyClicks(dialog->barField()->edit(), "Islay Malt");
    // With no title matching, the row for a new product is the only option left, and it is on
    // offer because a bottle has been chosen.
    EXPECT_EQ(options(dialog->barField()), QStringList{"+ New bar product from this bottle"});
    EXPECT_TRUE(dialog->noMatch()->isVisibleTo(dialog));
    // The message quotes the query in lower case, not as it was typed.
    EXPECT_EQ(dialog->noMatch()->text(), "No bar product matches \"islay malt\". Check the spelling, or use \"New bar "
                                         "product from this bottle\" to create one.");
    dialog->barField()->edit()->clear();
    // A blank query is no search, so it must not be reported as one without matches.
    QTest::keyClicks(dialog->barField()->edit(), " ");
    EXPECT_FALSE(dialog->noMatch()->isVisibleTo(dialog));

    // Row 0 is the new product entry; taking it is enough to allow the transfer, with no bar
    // variant to choose.
    dialog->barField()->choose(0);
    EXPECT_TRUE(dialog->newProductNote()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->transferButton()->isEnabled());

    // Choosing an existing product must undo the choice of a new one, so the note goes and the two
    // variants appear.
    pick(dialog->barField(), "kestrel", "Brindle's Bar - Kestrel Gin 2.5cl");
    EXPECT_FALSE(dialog->newProductNote()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->barVariants()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->barVariants()->count(), 2);
    EXPECT_TRUE(dialog->transferButton()->isEnabled());
}

TEST_F(TransferToBar, ProductsInTheTillsCartAreOfferedOnceEach)
{
    // Variants 3-0 and 3-1 belong to one product, "custom:1" is no catalogue variant and 4-0 is a
    // bar product, so four entries come down to one chip.
    open({"gid://shopify/ProductVariant/3-0", "gid://shopify/ProductVariant/3-1", "custom:1", "gid://shopify/ProductVariant/4-0"});
    const QList<QPushButton*> chips = dialog->chips()->findChildren<QPushButton*>("cartChip");
    ASSERT_EQ(chips.size(), 1) << "two variants of one product, and no bar product";
    EXPECT_EQ(chips.first()->text(), "Sampler Set");
    chips.first()->click();
    EXPECT_EQ(dialog->bottleField()->edit()->text(), "Sampler Set");
    EXPECT_TRUE(dialog->bottleVariants()->isVisibleTo(dialog));
}

TEST_F(TransferToBar, TheLastTransfersFailureIsShownWhenTheDialogOpensAgain)
{
    open();
    EXPECT_FALSE(dialog->error()->isVisibleTo(dialog));
    pick(dialog->bottleField(), "glen", "Glen Example 12 Year Old Speyside 70cl");
    pick(dialog->barField(), "glen", "Brindle's Bar - Glen Example 12 Year Old 2.5cl");
    // The device has neither location set, so the transfer fails once the button has been clicked.
    dialog->transferButton()->click();
    ASSERT_TRUE(processUntil([&] { return container->read(barTransferControllerProvider).hasError(); }));
    EXPECT_EQ(container->read(barTransferControllerProvider).error(), "Shop and Bar locations must be set in Settings first.");
    // The new dialog shares only the container with the first, so the message has to reach it
    // through the controller's provider.
    open();
    EXPECT_TRUE(dialog->error()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->error()->text(), "Shop and Bar locations must be set in Settings first.");
}

} // namespace
