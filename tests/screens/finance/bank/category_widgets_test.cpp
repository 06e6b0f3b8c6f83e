/*
 * Checks the smaller widgets that categorising is built from: the grouped picker and its dialog
 * for a new category, the category chip, the supplier drop-down, the VAT section, the date and
 * preset filters and the uncategorised banner. They report user actions through callbacks, which
 * the tests capture in local variables and compare with what the widget shows. Custom categories
 * and suppliers are saved before a widget is built, because the widgets look up names by id. Many
 * widgets live on the stack and are destroyed before the window that is their parent.
 */
#include "screens/finance/bank/add_custom_category_dialog.h"
#include "screens/finance/bank/finance_category_widgets.h"

#include "bank_screen_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotimer.h>

#include "widgets/busy_button.h"

using namespace ravelin;
using namespace ravelin::payables;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

class CategoryWidgets : public test::BankScreenFixture {
protected:
    // Stores the category through its provider and waits, so a picker or chip built next can
    // already resolve the id to a name.
    void putCustom(const QString& id, const QString& name, CustomCategoryGroup group)
    {
        const BankCustomCategory category{id, name, group, std::nullopt};
        await(container().notifier(bankCustomCategoriesProvider).save(category));
    }
    // The label shown on the transient message over the window, once one shows.
    QString transientText()
    {
        QString text;
        processUntil([&] {
            for (const QLabel* label : window.findChildren<QLabel*>(QString(), Qt::FindChildrenRecursively)) {
                // The space before "categorised" matters: the banner's own "4 transactions
                // uncategorised" holds the word without that space and must not be taken for the
                // outcome message.
                if (label->isVisible() && (label->text().contains(" categorised") || label->text().startsWith("No matches")))
                    text = label->text();
            }
            return !text.isEmpty();
        });
        return text;
    }
};

QString label(BankCategory category) { return bankCategoryLabel(category); }

// A re-apply that categorises one line once the test lets it.
QCoro::Task<int> oneOnceReleased(std::shared_ptr<bool> release)
{
    // Sleeping between looks gives the event loop its turn, so the test can go on and set the
    // flag. The shared pointer is taken by value and stays alive in the coroutine for as long as
    // it is suspended.
    while (!*release)
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    co_return 1;
}

TEST_F(CategoryWidgets, ThePickersSectionsFollowTheDirectionAndItsCollapsibleSectionOpensOnTheSelection)
{
    putCustom("c-both", "Petty cash", CustomCategoryGroup::both);
    putCustom("c-in", "Grants", CustomCategoryGroup::income);
    // One picker to build, with the order of sections, the state of the section that can be
    // closed, and the marked rows expected from it.
    struct Row {
        const char* name;
        std::optional<MoneyDirection> direction;
        CategorySelection selection;
        QStringList headers;
        bool collapsibleOpen;
        QStringList marked;
    };
    // With a direction, its own section leads, the shared one follows and the opposite one comes
    // last and can be closed. It starts open when the selection lies in it: utilities on money in
    // opens Expense, a payout on money in leaves it closed. A custom id marks its own row and not
    // Other, and an id that no longer exists marks none.
    const Row rows[] = {
        {"money in on utilities", MoneyDirection::in, {BankCategory::utilities}, {"INCOME", "BOTH", "EXPENSE"}, true,
            {label(BankCategory::utilities)}},
        {"money in on income", MoneyDirection::in, {BankCategory::shopifyPayout}, {"INCOME", "BOTH", "EXPENSE"}, false,
            {label(BankCategory::shopifyPayout)}},
        {"money out on a payout", MoneyDirection::out, {BankCategory::shopifyPayout}, {"EXPENSE", "BOTH", "INCOME"}, true,
            {label(BankCategory::shopifyPayout)}},
        {"cash banked is offered as income", MoneyDirection::out, {BankCategory::cashDeposit}, {"EXPENSE", "BOTH", "INCOME"},
            true, {label(BankCategory::cashDeposit)}},
        {"money out on an income custom category", MoneyDirection::out, {BankCategory::other, "c-in"},
            {"EXPENSE", "BOTH", "INCOME"}, true, {"Grants"}},
        {"uncategorised marks nothing", std::nullopt, {BankCategory::uncategorised}, {"INCOME", "EXPENSE", "BOTH"}, false, {}},
        {"a both custom category marks only itself", std::nullopt, {BankCategory::other, "c-both"},
            {"INCOME", "EXPENSE", "BOTH"}, false, {"Petty cash"}},
        {"a deleted custom id marks nothing", std::nullopt, {BankCategory::other, "gone"}, {"INCOME", "EXPENSE", "BOTH"}, false,
            {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GroupedCategoryPicker picker(container(), row.selection, row.direction, {}, &window);
        EXPECT_EQ(picker.headers(), row.headers);
        // Without a direction there is no opposite section to look at, so the open state is
        // checked just for the rows that have one.
        if (row.direction) {
            const QString collapsible = *row.direction == MoneyDirection::in ? "Expense" : "Income";
            EXPECT_EQ(picker.isOpen(collapsible), row.collapsibleOpen);
        }
        EXPECT_EQ(picker.markedRows(), row.marked);
    }

    // The both section: its built-ins, then its custom categories.
    GroupedCategoryPicker all(container(), {BankCategory::other, "c-both"}, std::nullopt, {}, &window);
    // With no direction the shared section comes last, so everything from its first built-in row
    // to the end of the list belongs to it. The custom category must close that list.
    const QStringList shown = all.shownRows();
    EXPECT_EQ(shown.mid(shown.indexOf(label(BankCategory::shopifyCapital))),
        QStringList({label(BankCategory::shopifyCapital), label(BankCategory::directorsLoan), label(BankCategory::other),
            "Petty cash"}));
    EXPECT_EQ(shown.first(), label(BankCategory::shopifyPayout));
    EXPECT_EQ(shown[1], label(BankCategory::cashDeposit));
    EXPECT_EQ(shown[2], "Grants");
    // Uncategorised is a state a line starts in and not something the picker offers.
    EXPECT_FALSE(shown.contains(label(BankCategory::uncategorised)));
}

TEST_F(CategoryWidgets, TappingARowGivesItsSelectionAndTheUsersOpeningOfTheSectionIsKept)
{
    putCustom("c-both", "Petty cash", CustomCategoryGroup::both);
    std::optional<CategorySelection> given;
    GroupedCategoryPicker picker(container(), {BankCategory::shopifyPayout}, MoneyDirection::in,
        [&](const CategorySelection& selection) { given = selection; }, &window);
    // The selection is income on an income line, so Expense starts closed and its rows are missing
    // from the shown ones until it is toggled.
    EXPECT_FALSE(picker.isOpen("Expense"));
    EXPECT_FALSE(picker.shownRows().contains(label(BankCategory::postage)));
    picker.toggleSection("Expense");
    picker.tapRow(label(BankCategory::postage));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->category, BankCategory::postage);
    EXPECT_FALSE(given->customCategoryId);
    picker.tapRow("Petty cash");
    // A custom category is reported as Other together with its id; a built-in one comes without an
    // id, as postage did above.
    EXPECT_EQ(given->category, BankCategory::other);
    EXPECT_EQ(given->customCategoryId, "c-both");
    // The owner gives the selection back; the section stays as the user left it.
    picker.setSelection(*given);
    // Petty cash belongs to the shared section, so the selection gives no reason to keep Expense
    // open. It stays open because the user opened it.
    EXPECT_TRUE(picker.isOpen("Expense"));
    EXPECT_EQ(picker.markedRows(), QStringList({"Petty cash"}));
}

TEST_F(CategoryWidgets, AddCategoryFromThePickerSelectsTheNewCategoryAndCancellingChangesNothing)
{
    std::optional<CategorySelection> given;
    auto* picker = new GroupedCategoryPicker(container(), {BankCategory::rent}, std::nullopt,
        [&](const CategorySelection& selection) { given = selection; }, &window);
    picker->show();

    picker->addCategoryButton()->click();
    auto* dialog = openDialog<AddCustomCategoryDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    processUntil([&] { return !dialog->isVisible(); });
    // One more turn of the event loop lets work left over from closing run, so a callback that
    // arrived late would still be caught by the next check.
    QTest::qWait(0);
    EXPECT_FALSE(given);

    picker->addCategoryButton()->click();
    dialog = openDialog<AddCustomCategoryDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->nameField(), "Stationery");
    dialog->addButton()->click();
    // The callback comes after the new category has been saved, so it is waited for; its id must
    // lead to the document that bears the typed name.
    ASSERT_TRUE(processUntil([&] { return given.has_value(); }, 10000));
    EXPECT_EQ(given->category, BankCategory::other);
    ASSERT_TRUE(given->customCategoryId);
    EXPECT_EQ(cloudDocument("bank_custom_categories", *given->customCategoryId).value("name").toString(), "Stationery");
}

TEST_F(CategoryWidgets, TheChipNamesTheCategoryOrCustomAndWarnsWhileUncategorised)
{
    putCustom("c1", "Petty cash", CustomCategoryGroup::expense);
    struct Row {
        const char* name;
        BankCategory category;
        std::optional<QString> custom;
        QString text;
        bool warns;
    };
    // A custom id that cannot be found shows the word Custom in place of a name. The warning
    // belongs to uncategorised lines, so a deleted category does not raise it.
    const Row rows[] = {{"built-in", BankCategory::rent, std::nullopt, label(BankCategory::rent), false},
        {"custom", BankCategory::other, "c1", "Petty cash", false}, {"deleted custom", BankCategory::other, "gone", "Custom", false},
        {"uncategorised", BankCategory::uncategorised, std::nullopt, label(BankCategory::uncategorised), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CategoryChip chip(container(), row.category, row.custom, &window);
        EXPECT_EQ(chip.text(), row.text);
        EXPECT_EQ(chip.warns(), row.warns);
        EXPECT_EQ(chip.font().pointSize(), 10);
    }
}

TEST_F(CategoryWidgets, TheSupplierDropDownListsNoneThenSuppliersInPlainOrder)
{
    putSupplier("s-alpha", "alpha spirits");
    putSupplier("s-zeta", "Zeta Wines");
    // Starts from a value no supplier has, so a callback that reports an id or none is seen as a
    // change.
    std::optional<QString> chosen = QStringLiteral("unset");
    SupplierDropdown dropdown(container(), std::nullopt, [&](const std::optional<QString>& id) { chosen = id; }, &window);
    // Names are ordered by character code, which puts Zeta before alpha even though alpha was
    // stored first.
    EXPECT_EQ(dropdown.items(), QStringList({"— None —", "Zeta Wines", "alpha spirits"}));
    EXPECT_EQ(dropdown.field()->currentIndex(), 0);
    dropdown.field()->activated(2);
    EXPECT_EQ(chosen, "s-alpha");
    dropdown.field()->activated(0);
    EXPECT_EQ(chosen, std::nullopt);

    // An id no supplier has is kept, not dropped.
    SupplierDropdown stale(container(), QStringLiteral("gone"), {}, &window);
    EXPECT_EQ(stale.field()->currentText(), "Unknown supplier");
    // The widget hands back the unknown id unchanged, so opening and saving a form does not lose
    // the link.
    EXPECT_EQ(stale.supplierId(), "gone");
}

TEST_F(CategoryWidgets, TheVatSectionAndTheFilterControls)
{
    std::optional<bool> flag;
    // The line is money out at -12, but the basis is worded with the amount's size, £12.00.
    VatInputSection vat(-12, true, [&](bool on) { flag = on; }, &window);
    vat.show();
    EXPECT_EQ(vat.basis()->text(), "Based on £12.00 gross");
    EXPECT_TRUE(vat.showsAmount());
    vat.amountField()->setText("2.00");
    vat.reclaimableBox()->click();
    EXPECT_EQ(flag, false);
    // Unticking hides the amount without wiping it, so ticking the box again can bring back the
    // same figure.
    EXPECT_FALSE(vat.showsAmount());
    EXPECT_EQ(vat.amountField()->text(), "2.00");
    // The field takes none of these keys: a letter, a minus, and a digit that would make a third
    // decimal, 2.001.
    QTest::keyClicks(vat.amountField(), "x-1");
    EXPECT_EQ(vat.amountField()->text(), "2.00");

    int taps = 0;
    int clears = 0;
    FilterDateField field("From", std::nullopt, [&] { ++taps; }, [&] { ++clears; }, &window);
    field.show();
    EXPECT_EQ(field.dateButton()->text(), "Any");
    EXPECT_FALSE(field.clearButton()->isVisible());
    field.dateButton()->click();
    EXPECT_EQ(taps, 1);
    // A date set from code changes the text to day, month and year and brings up the clear button,
    // which is hidden while the field reads Any.
    field.setDate(QDate(2025, 3, 5));
    EXPECT_EQ(field.dateButton()->text(), "05/03/2025");
    ASSERT_TRUE(field.clearButton()->isVisible());
    field.clearButton()->click();
    EXPECT_EQ(clears, 1);

    int presses = 0;
    FilterPresetChip preset("This month", [&] { ++presses; }, &window);
    preset.click();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(preset.font().pointSize(), 12);
    FilterActiveChip active("Uncategorised", &window);
    EXPECT_EQ(active.font().pointSize(), 11);
}

TEST_F(CategoryWidgets, TheBannerCountsAndTellsWhatReapplyingCategorised)
{
    // The wording depends on the count alone: nothing found explains how to make rules, one is
    // singular and three is plural.
    EXPECT_EQ(UncategorisedBanner::outcomeText(0),
        "No matches found — use the auto-assign option when categorising a transaction to create rules");
    EXPECT_EQ(UncategorisedBanner::outcomeText(1), "1 transaction categorised");
    EXPECT_EQ(UncategorisedBanner::outcomeText(3), "3 transactions categorised");

    // The flag is shared between the test and the running task, so the test decides when the
    // re-apply ends and can look at the button in between.
    auto release = std::make_shared<bool>(false);
    auto* banner = new UncategorisedBanner(1,
        [release] { return oneOnceReleased(release); },
        &window);
    banner->show();
    EXPECT_EQ(banner->text()->text(), "1 transaction uncategorised — tap a row to categorise");
    banner->setCount(4);
    EXPECT_EQ(banner->text()->text(), "4 transactions uncategorised — tap a row to categorise");
    banner->reapplyButton()->click();
    // The task cannot finish before the flag is set, so the busy state is certain to be still
    // there at this point.
    EXPECT_TRUE(banner->reapplyButton()->isBusy());
    *release = true;
    // The message counts what the task returned, 1, and not the 4 lines the banner still shows. By
    // the time it appears the button must be free again, which is why no further wait follows.
    EXPECT_EQ(transientText(), "1 transaction categorised");
    EXPECT_FALSE(banner->reapplyButton()->isBusy());
}

} // namespace
