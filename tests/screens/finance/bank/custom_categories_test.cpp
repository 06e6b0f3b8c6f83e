/*
 * Drives the custom category widgets by click and key press and checks the result in three places:
 * the list held by the provider, the open widgets and the cloud documents. A category enters
 * either through the dialog opened from the sheet or through a direct save on the notifier, and
 * the chip, pickers and sheet built on the same container must follow later changes by themselves.
 * Cloud documents are mostly polled with their own wait, because a widget can show a change before
 * the cloud copy has it.
 */
#include "screens/finance/bank/add_custom_category_dialog.h"
#include "screens/finance/bank/category_chip.h"
#include "screens/finance/bank/custom_categories_sheet.h"
#include "screens/finance/bank/grouped_category_picker.h"

#include "bank_screen_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include "widgets/busy_button.h"

using namespace ravelin;
using namespace ravelin::payables;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

class CustomCategories : public test::BankScreenFixture {
protected:
    void putCustom(const BankCustomCategory& category)
    {
        await(container().notifier(bankCustomCategoriesProvider).save(category));
    }
    QList<BankCustomCategory> held() { return container().read(bankCustomCategoriesProvider); }
};

TEST_F(CustomCategories, AddingStoresTheNameTrimmedAndANameOfSpacesCannotBeSaved)
{
    // The sheet is a child of the fixture's window, so Qt's parent ownership frees it and the test
    // holds a plain pointer.
    auto* sheet = new CustomCategoriesSheet(container(), &window);
    sheet->show();
    EXPECT_EQ(sheet->windowTitle(), "Custom Categories");
    ASSERT_TRUE(sheet->emptyText()->isVisible());
    EXPECT_EQ(sheet->emptyText()->text(), "No custom categories yet.\nTap \"Add\" to create one.");

    sheet->addButton()->click();
    auto* dialog = openDialog<AddCustomCategoryDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add category");
    EXPECT_EQ(dialog->groupField()->currentText(), "Expense");
    // Three spaces trim to nothing, so both ways of saving are tried: the button has to be
    // disabled, and Return has to leave the dialog open with nothing stored.
    QTest::keyClicks(dialog->nameField(), "   ");
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(held().isEmpty());

    dialog->nameField()->setText("  Petty cash  ");
    // Index 2 is the entry stored as "both". Moving off the default "Expense" shows that the
    // chosen group is what gets saved.
    dialog->groupField()->setCurrentIndex(2);
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    ASSERT_TRUE(processUntil([&] { return sheet->tiles().size() == 1; }, 10000));
    // The test does not supply an id for the new category, so it is read back from the stored one
    // to find the cloud document.
    const BankCustomCategory made = held().first();
    EXPECT_EQ(made.name, "Petty cash");
    EXPECT_EQ(made.group, CustomCategoryGroup::both);
    EXPECT_TRUE(processUntil([&] { return cloudDocument("bank_custom_categories", made.id).value("name") == "Petty cash"; }, 10000));
    EXPECT_EQ(cloudDocument("bank_custom_categories", made.id).value("group").toString(), "both");
    // Tests for the key itself, since value() gives an invalid QVariant for a missing key and
    // would not tell it from an empty one.
    EXPECT_FALSE(cloudDocument("bank_custom_categories", made.id).contains("accountCode"));
    EXPECT_FALSE(sheet->emptyText()->isVisible());
}

TEST_F(CustomCategories, EditingKeepsIdAndAccountCodeAndMovesTheCategoryInEveryPicker)
{
    // The account code is never touched through the dialog below, so finding 6100 afterwards
    // proves that an edit carries it over.
    putCustom({"c1", "Stationery", CustomCategoryGroup::expense, QStringLiteral("6100")});
    // Both pickers and the chip are built before the edit, so they pass only if they refresh
    // themselves. One picker is limited to money going out and marks rent; the other has no
    // direction and marks c1.
    GroupedCategoryPicker money(container(), {BankCategory::rent}, MoneyDirection::out, {}, &window);
    GroupedCategoryPicker plain(container(), {BankCategory::other, "c1"}, std::nullopt, {}, &window);
    CategoryChip chip(container(), BankCategory::other, QStringLiteral("c1"), &window);
    // Gives the title of the first section holding a row with that label, or an empty string when
    // no row has it, so a vanished category fails the comparison.
    const auto sectionOf = [](const GroupedCategoryPicker& picker, const QString& name) {
        for (const CategorySection& section : picker.sections()) {
            for (const CategoryRow& row : section.rows) {
                if (row.label == name)
                    return section.title;
            }
        }
        return QString();
    };
    EXPECT_EQ(sectionOf(money, "Stationery"), "Expense");
    EXPECT_EQ(sectionOf(plain, "Stationery"), "Expense");

    auto* sheet = new CustomCategoriesSheet(container(), &window);
    sheet->show();
    ASSERT_EQ(sheet->tiles().size(), 1);
    sheet->tiles()[0]->editButton()->click();
    auto* dialog = openDialog<AddCustomCategoryDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameField()->text(), "Stationery");
    // The trailing space checks that an edit trims the name just as adding does.
    dialog->nameField()->setText("Office supplies ");
    dialog->groupField()->setCurrentIndex(0);
    dialog->addButton()->click();
    ASSERT_TRUE(processUntil([&] { return chip.text() == "Office supplies"; }, 10000));
    // Comparing the whole list also shows that the edit replaced c1 and did not add a second
    // category.
    EXPECT_EQ(held(), (QList<BankCustomCategory>{{"c1", "Office supplies", CustomCategoryGroup::income, QStringLiteral("6100")}}));
    // The picker for money going out still lists the category once it belongs to the income group.
    EXPECT_EQ(sectionOf(money, "Office supplies"), "Income");
    EXPECT_EQ(sectionOf(plain, "Office supplies"), "Income");
    // The mark follows the id c1, so it survives the change of name.
    EXPECT_EQ(plain.markedRows(), QStringList({"Office supplies"}));
    EXPECT_TRUE(processUntil([&] { return cloudDocument("bank_custom_categories", "c1").value("group") == "income"; }, 10000));
    EXPECT_EQ(cloudDocument("bank_custom_categories", "c1").value("accountCode").toString(), "6100");
}

TEST_F(CustomCategories, DeletingAsksFirstAndLeavesLinesWithTheIdShownAsCustom)
{
    putCustom({"c1", "Petty cash", CustomCategoryGroup::expense, std::nullopt});
    BankLedgerEntry line = lineOf("l1", -4);
    line.categoryId = BankCategory::other;
    line.customCategoryId = "c1";
    putLines({line});
    CategoryChip chip(container(), BankCategory::other, QStringLiteral("c1"), &window);
    GroupedCategoryPicker picker(container(), {BankCategory::other, "c1"}, std::nullopt, {}, &window);
    auto* sheet = new CustomCategoriesSheet(container(), &window);
    sheet->show();
    ASSERT_EQ(sheet->tiles().size(), 1);

    sheet->tiles()[0]->deleteButton()->click();
    auto* ask = openDialog<QMessageBox>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Delete category?");
    EXPECT_EQ(ask->text(), "\"Petty cash\" will be removed. Transactions already assigned this category will retain it.");
    for (QAbstractButton* button : ask->buttons()) {
        if (button->text() == "Delete")
            button->click();
    }
    ASSERT_TRUE(processUntil([&] { return sheet->tiles().isEmpty(); }, 10000));
    // The id c1 no longer resolves to a category, so the chip built before the deletion falls back
    // to a general label.
    EXPECT_EQ(chip.text(), "Custom");
    EXPECT_TRUE(picker.markedRows().isEmpty());
    EXPECT_TRUE(processUntil([&] { return cloudDocument("bank_custom_categories", "c1").isEmpty(); }, 10000));
    // Deleting does not reach into the ledger: the line keeps its id, as the confirmation text
    // promised.
    EXPECT_EQ(cloudDocument("bank_ledger", "l1").value("customCategoryId").toString(), "c1");
}

} // namespace
