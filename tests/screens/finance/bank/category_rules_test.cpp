/*
 * Checks the sheet that lists auto-assign rules and the dialog that adds or edits one. Rules are
 * saved through the rules provider, the sheet picks them up from there as tiles, and the tests
 * compare the tiles, the held rules and the cloud documents. Saving and deleting finish through
 * the event loop, so their outcome is waited for. The fixed ids and creation days given to the
 * rules are what the sorting and the "same rule as before" checks rest on.
 */
#include "screens/finance/bank/category_rules_sheet.h"
#include "screens/finance/bank/grouped_category_picker.h"
#include "screens/finance/bank/rule_edit_dialog.h"
#include "screens/finance/bank/supplier_dropdown.h"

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

class CategoryRules : public test::BankScreenFixture {
protected:
    // Overwrites the id and creation time that create gives, so a test can name the rule's
    // document and decide which rule is newest. The returned copy is the one that was saved, for
    // comparing after an edit.
    BankCategoryRule putRule(const QString& id, const QString& pattern, CategorySelection selection,
        std::optional<QString> supplier = std::nullopt, int day = 1)
    {
        BankCategoryRule rule = BankCategoryRule::create(pattern, selection, std::move(supplier));
        rule.id = id;
        rule.createdAt = QDateTime(QDate(2025, 1, day), QTime(9, 0), Qt::UTC);
        await(container().notifier(bankCategoryRulesProvider).save(rule));
        return rule;
    }
    QList<BankCategoryRule> held() { return container().read(bankCategoryRulesProvider); }
};

TEST_F(CategoryRules, TheSheetSearchesAndSortsAndSaysWhenNothingIsThere)
{
    auto* sheet = new CategoryRulesSheet(container(), &window);
    sheet->show();
    EXPECT_EQ(sheet->windowTitle(), "Auto-assign Rules");
    ASSERT_TRUE(processUntil([&] { return sheet->emptyText()->isVisible(); }));
    EXPECT_EQ(sheet->emptyText()->text(), "No rules yet.\nTap \"Add Rule\" or categorise a transaction\nwith \"Auto-assign\" ticked.");

    putSupplier("s1", "Acme Wines");
    putRule("r1", "apple", {BankCategory::utilities});
    putRule("r2", "Zeta", {BankCategory::supplierPayment}, QStringLiteral("s1"), 2);
    putRule("r3", "gas", {BankCategory::supplierPayment}, QStringLiteral("gone"), 3);
    ASSERT_TRUE(processUntil([&] { return sheet->tiles().size() == 3; }));
    // The first order compares patterns by character code, where capitals come before small
    // letters: Zeta stands ahead of apple and gas.
    EXPECT_EQ(sheet->shownPatterns(), QStringList({"Zeta", "apple", "gas"}));
    QStringList subtitles;
    for (const RuleTile* tile : sheet->tiles())
        subtitles << tile->subtitle()->text();
    // A tile names the supplier when its id can be found; r3 points to an id no supplier has and
    // falls back to the general wording, as does r1 with no supplier.
    EXPECT_EQ(subtitles, QStringList({"Contains — Acme Wines", "Contains — case insensitive", "Contains — case insensitive"}));

    // Place 3 sorts by creation time, newest first: gas was made on day 3, Zeta on day 2 and apple
    // on day 1.
    sheet->sortField()->setCurrentIndex(3);
    EXPECT_EQ(sheet->shownPatterns(), QStringList({"gas", "Zeta", "apple"}));
    // Searching ignores case, so ZET finds Zeta.
    QTest::keyClicks(sheet->searchField(), "ZET");
    EXPECT_EQ(sheet->shownPatterns(), QStringList({"Zeta"}));
    // The search text is not trimmed: "gas " with its trailing space does not occur in the pattern
    // gas, so nothing is left and the message quotes the text as typed.
    sheet->searchField()->setText("gas ");
    EXPECT_TRUE(sheet->emptyText()->isVisible());
    EXPECT_EQ(sheet->emptyText()->text(), "No rules match \"gas \".");
}

TEST_F(CategoryRules, EditingAwayFromASupplierPaymentDropsTheSupplierAndKeepsWhenTheRuleWasMade)
{
    putSupplier("s1", "Acme Wines");
    const BankCategoryRule rule = putRule("r1", "ACME", {BankCategory::supplierPayment}, QStringLiteral("s1"), 5);
    RuleEditDialog* editor = new RuleEditDialog(container(), rule, &window);
    editor->show();
    EXPECT_EQ(editor->windowTitle(), "Edit Rule");
    EXPECT_TRUE(editor->supplierField()->isVisible());
    EXPECT_EQ(editor->supplierField()->field()->currentText(), "Acme Wines");
    // Tapping another category both hides the supplier field and clears the supplier, so no unseen
    // supplier is saved with the rule.
    editor->picker()->tapRow(bankCategoryLabel(BankCategory::utilities));
    EXPECT_FALSE(editor->supplierField()->isVisible());
    EXPECT_EQ(editor->supplierId(), std::nullopt);
    editor->patternField()->setText("  ACME LTD ");
    QPointer<RuleEditDialog> open(editor);
    editor->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return !open->isVisible(); }, 10000));

    const QVariantMap stored = cloudDocument("bank_category_rules", "r1");
    EXPECT_EQ(stored.value("pattern").toString(), "ACME LTD");
    EXPECT_EQ(stored.value("categoryId").toString(), "utilities");
    // The key itself must be gone from the document, not merely hold an empty value.
    EXPECT_FALSE(stored.contains("supplierId"));
    ASSERT_EQ(held().size(), 1);
    // An edit must carry over the id and the creation time; a new time would move the rule in the
    // newest-first order.
    EXPECT_EQ(held()[0].createdAt, rule.createdAt);
    EXPECT_EQ(held()[0].id, "r1");
}

TEST_F(CategoryRules, SaveNeedsAPatternACategoryAndARegularExpressionThatCompiles)
{
    // Passing no rule puts the dialog in adding mode, with its own title and Contains as the match
    // type.
    RuleEditDialog* editor = new RuleEditDialog(container(), std::nullopt, &window);
    editor->show();
    EXPECT_EQ(editor->windowTitle(), "Add Rule");
    EXPECT_EQ(editor->matchTypeField()->currentText(), "Contains");
    struct Row {
        const char* name;
        QString pattern;
        int matchType; // place in the drop-down
        std::optional<QString> category; // the row tapped; none keeps it uncategorised
        bool saves;
        bool problem;
    };
    // The rows run in turn on one editor, so a tapped category stays for the rows after it. The
    // uncategorised case therefore has to come first. "stripe(" has an unclosed group: it is
    // refused as a regular expression at place 2 but is plain text for Contains at place 0.
    const Row rows[] = {{"still uncategorised", "stripe", 0, std::nullopt, false, false},
        {"spaces only", "   ", 0, bankCategoryLabel(BankCategory::bankCharges), false, false},
        {"a pattern and a category", "stripe", 0, bankCategoryLabel(BankCategory::bankCharges), true, false},
        {"a broken regular expression", "stripe(", 2, bankCategoryLabel(BankCategory::bankCharges), false, true},
        {"the same text as contains", "stripe(", 0, bankCategoryLabel(BankCategory::bankCharges), true, false},
        {"a sound regular expression", "^STRIPE", 2, bankCategoryLabel(BankCategory::bankCharges), true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.category)
            editor->picker()->tapRow(*row.category);
        editor->matchTypeField()->setCurrentIndex(row.matchType);
        editor->patternField()->setText(row.pattern);
        EXPECT_EQ(editor->saveButton()->isEnabled(), row.saves);
        // The problem text is for an expression that does not compile; a missing pattern or
        // category blocks saving without it.
        EXPECT_EQ(editor->patternProblem()->isVisible(), row.problem);
    }
    // Saves what the last row left in the editor, which is why the regular expression ^STRIPE is
    // expected, stored with its capitals. Reordering the rows would change these results.
    editor->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return held().size() == 1; }, 10000));
    EXPECT_EQ(held()[0].matchType, RuleMatchType::regex);
    EXPECT_EQ(held()[0].pattern, "^STRIPE");
    EXPECT_TRUE(held()[0].active);
}

TEST_F(CategoryRules, DeletingTheLastRuleAsksAndShowsTheEmptyTextAgain)
{
    putRule("r1", "stripe", {BankCategory::bankCharges});
    auto* sheet = new CategoryRulesSheet(container(), &window);
    sheet->show();
    ASSERT_TRUE(processUntil([&] { return sheet->tiles().size() == 1; }));
    sheet->tiles()[0]->deleteButton()->click();
    auto* ask = openDialog<QMessageBox>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Delete rule?");
    EXPECT_EQ(ask->text(), "Remove the auto-assign rule for \"stripe\"? Existing categorised transactions will not change.");
    // The button is found by its caption, so the test follows what the user reads and not the
    // order in which the buttons were added.
    for (QAbstractButton* button : ask->buttons()) {
        if (button->text() == "Delete")
            button->click();
    }
    // The tile has to go first, then the empty text returns, and the cloud document is waited for
    // separately because it may be removed later.
    ASSERT_TRUE(processUntil([&] { return sheet->tiles().isEmpty(); }, 10000));
    EXPECT_TRUE(sheet->emptyText()->text().startsWith("No rules yet."));
    EXPECT_TRUE(processUntil([&] { return cloudDocument("bank_category_rules", "r1").isEmpty(); }, 10000));
}

} // namespace
