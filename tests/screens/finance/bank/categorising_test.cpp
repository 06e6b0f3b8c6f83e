/*
 * Runs the dialogs that book bank lines to a category, one line at a time or in bulk, and checks
 * what they leave behind. A test puts lines, rules, cards or an invoice in place, opens a dialog
 * on the window, drives its widgets as a user would, and then compares the dialog's own state, the
 * state held by the providers and the documents in the fake cloud store. Saving runs through the
 * event loop, so results are polled with a time limit before they are compared. The rules have to
 * be loaded before a single-line dialog is built, which the shared opening helper sees to.
 */
#include "screens/finance/bank/bulk_categorise_dialog.h"
#include "screens/finance/bank/categorising_dialog.h"
#include "screens/finance/bank/credit_card_picker.h"
#include "screens/finance/bank/grouped_category_picker.h"
#include "screens/finance/bank/linked_invoice_card.h"
#include "screens/finance/bank/supplier_dropdown.h"
#include "screens/finance/bank/vat_input_section.h"
#include "screens/finance/invoices/invoice_detail_screen.h"

#include "bank_screen_fixture.h"
#include "models/payables/credit_card.h"
#include "providers/payables/credit_card_providers.h"
#include "widgets/busy_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

using namespace ravelin;
using namespace ravelin::payables;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

class Categorising : public test::BankScreenFixture {
protected:
    // Loads the rules before building the dialog, because tests look at the matched rule and the
    // tick box as soon as this returns. The dialog is a child of the fixture's window, which owns
    // it.
    CategorisingDialog* openOn(const BankLedgerEntry& line)
    {
        await(container().notifier(bankCategoryRulesProvider).ensureLoaded());
        auto* dialog = new CategorisingDialog(container(), line, &window);
        dialog->show();
        return dialog;
    }
    // Saves and waits for the dialog to close.
    void saved(CategorisingDialog* dialog)
    {
        // ASSERT macros return from the function they stand in and so need one that returns void;
        // that is why this helper hands nothing back. The enabled check comes first because a
        // click on a disabled button does nothing, and the wait below would then run its full ten
        // seconds.
        ASSERT_TRUE(dialog->saveButton()->isEnabled());
        dialog->saveButton()->click();
        ASSERT_TRUE(processUntil([&] { return !dialog->isVisible(); }, 10000));
    }
    // Reads the document from the cloud side, so a test can tell what was written apart from what
    // the app holds in memory.
    QVariantMap storedLine(const QString& id) { return cloudDocument("bank_ledger", id); }
    QList<BankCategoryRule> rules() { return container().read(bankCategoryRulesProvider); }
    // Polls the labels under the window until a visible one begins with the given text and returns
    // its whole text. If none turns up before the wait ends the result is empty, so a comparison
    // with the expected message fails instead of hanging.
    QString visibleText(const QString& start)
    {
        QString text;
        processUntil([&] {
            for (const QLabel* label : window.findChildren<QLabel*>()) {
                if (label->isVisible() && label->text().startsWith(start))
                    text = label->text();
            }
            return !text.isEmpty();
        });
        return text;
    }
};

TEST_F(Categorising, TheVatOfALineOpensFromWhatItCarriesAndSavesAsShown)
{
    // One case: the line as it stands before opening, what the user does, and what must be shown
    // and stored. An empty savedVat means the field must be missing from the document, which
    // differs from a stored zero.
    struct Row {
        const char* name;
        double amount;
        BankCategory category;
        std::optional<double> storedVat;
        std::optional<BankCategory> chosen; // a category picked after opening
        std::function<void(VatInputSection&)> edit;
        QString opensWith;
        bool vatShown;
        std::optional<double> savedVat;
        bool savedExempt;
    };
    // Without a stored amount the field opens on one sixth of the line, the tax share of a price
    // that includes 20%: 12.00 / 6 = 2.00, 10.00 / 6 = 1.67 and 59.99 / 6 = 9.998, shown as 10.00.
    // A stored 1.50 wins over that until the category changes: rent works it out afresh as 2.00,
    // while wages saves none.
    const Row rows[] = {
        {"12.00 on utilities", -12, BankCategory::utilities, std::nullopt, std::nullopt, {}, "2.00", true, 2.0, false},
        {"10.00 on utilities", -10, BankCategory::utilities, std::nullopt, std::nullopt, {}, "1.67", true, 1.67, false},
        {"59.99 on utilities", -59.99, BankCategory::utilities, std::nullopt, std::nullopt, {}, "10.00", true, 10.0, false},
        {"reclaimable off is exempt", -12, BankCategory::utilities, std::nullopt, std::nullopt,
            [](VatInputSection& vat) { vat.reclaimableBox()->click(); }, "2.00", true, std::nullopt, true},
        {"a stored amount is shown", -12, BankCategory::utilities, 1.5, std::nullopt, {}, "1.50", true, 1.5, false},
        {"another rated category replaces it", -12, BankCategory::utilities, 1.5, BankCategory::rent, {}, "1.50", true, 2.0, false},
        {"a category without a rate drops it", -12, BankCategory::utilities, 1.5, BankCategory::wages, {}, "1.50", false,
            std::nullopt, false},
        {"not a number", -12, BankCategory::utilities, std::nullopt, std::nullopt,
            [](VatInputSection& vat) { vat.amountField()->setText(""); }, "2.00", true, std::nullopt, false},
        {"money in keeps its stored amount", 30, BankCategory::shopifyPayout, 5.0, std::nullopt, {}, "5.00", false, 5.0, false},
        {"money in changed loses it", 30, BankCategory::shopifyPayout, 5.0, BankCategory::other, {}, "5.00", false,
            std::nullopt, false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new id per row (l1, l2 and so on) keeps a row from reading the document an earlier row
        // saved.
        BankLedgerEntry line = lineOf(QStringLiteral("l%1").arg(++n), row.amount, row.category);
        line.vatAmount = row.storedVat;
        putLines({line});
        CategorisingDialog* dialog = openOn(*heldLine(line.id));
        EXPECT_EQ(dialog->vatSection()->amountField()->text(), row.opensWith);
        // Choosing comes after the opening text is checked and before the edit, so opensWith
        // describes the stored line and savedVat the result of the change.
        if (row.chosen)
            dialog->choose({*row.chosen, std::nullopt});
        // isVisibleTo asks whether the section itself is hidden inside the dialog, whatever the
        // state of the window around it.
        EXPECT_EQ(dialog->vatSection()->isVisibleTo(dialog), row.vatShown);
        if (row.edit)
            row.edit(*dialog->vatSection());
        saved(dialog);
        // The closing of the dialog is not taken as proof that the write has arrived, so this
        // waits for the final category: the chosen one, or the line's own when none was chosen.
        ASSERT_TRUE(processUntil([&] { return storedLine(line.id).value("categoryId") == bankCategoryName(row.chosen.value_or(row.category)); }, 10000));
        const QVariantMap stored = storedLine(line.id);
        EXPECT_EQ(stored.contains("vatAmount") ? std::optional(stored.value("vatAmount").toDouble()) : std::nullopt, row.savedVat);
        EXPECT_EQ(stored.value("vatExempt").toBool(), row.savedExempt);
        // A save made without the auto-assign box ticked leaves the line unmarked; a missing key
        // also reads as false here.
        EXPECT_FALSE(stored.value("autoAssigned").toBool());
    }
}

// Zero is the edge between the two directions and counts as money in: it gets a plus sign and the
// income section first, and no VAT is offered.
TEST_F(Categorising, ALineOfNothingIsMoneyInWithTheIncomeSectionFirstAndNoVat)
{
    const BankLedgerEntry line = lineOf("zero", 0, BankCategory::uncategorised);
    putLines({line});
    CategorisingDialog* dialog = openOn(line);
    EXPECT_EQ(dialog->amountText()->text(), "+£0.00");
    EXPECT_EQ(dialog->picker()->headers().first(), "INCOME");
    EXPECT_FALSE(dialog->vatSection()->isVisibleTo(dialog));
    // A line may be saved uncategorised.
    saved(dialog);
}

TEST_F(Categorising, AMatchingRuleIsUpdatedAndNoneMadeAndUntickedItIsLeftAlone)
{
    // The pattern is part of the description BRITISH GAS given to g1 below, so the dialog must
    // find this rule when it opens.
    const BankCategoryRule rule = BankCategoryRule::create("GAS", {BankCategory::utilities}, std::nullopt);
    await(container().notifier(bankCategoryRulesProvider).save(rule));
    putLines({lineOf("g1", -40, BankCategory::uncategorised), lineOf("g2", -40, BankCategory::uncategorised)});
    BankLedgerEntry gas = *heldLine("g1");
    gas.description = "BRITISH GAS";
    putLines({gas});

    CategorisingDialog* dialog = openOn(*heldLine("g1"));
    ASSERT_TRUE(dialog->matchedRule());
    EXPECT_TRUE(dialog->autoAssignBox()->isChecked());
    EXPECT_EQ(dialog->autoAssignBox()->text(), "Update auto-assign rule");
    EXPECT_EQ(dialog->patternField()->text(), "GAS");
    dialog->choose({BankCategory::rent, std::nullopt});
    // The spaces round the pattern must be trimmed on save, or the rule would be stored as " GAS "
    // and no longer match a description that ends in GAS.
    dialog->patternField()->setText(" GAS ");
    saved(dialog);
    ASSERT_EQ(rules().size(), 1);
    // The same id and creation time with a new category show that the existing rule was rewritten
    // and not replaced by a fresh one.
    EXPECT_EQ(rules()[0].id, rule.id);
    EXPECT_EQ(rules()[0].categoryId, BankCategory::rent);
    EXPECT_EQ(rules()[0].pattern, "GAS");
    EXPECT_EQ(rules()[0].createdAt, rule.createdAt);
    EXPECT_TRUE(processUntil([&] { return cloudDocument("bank_category_rules", rule.id).value("categoryId") == "rent"; }, 10000));

    // Second pass on the same line: with the box unticked the line goes to postage while the rule
    // has to stay on rent, as the first pass left it.
    CategorisingDialog* again = openOn(*heldLine("g1"));
    again->autoAssignBox()->click();
    EXPECT_EQ(again->autoAssignSubtitle()->text(), "Existing rule: \"GAS\"");
    again->choose({BankCategory::postage, std::nullopt});
    saved(again);
    EXPECT_EQ(rules()[0].categoryId, BankCategory::rent);
}

TEST_F(Categorising, AutoAssignWithoutARuleMakesOneFromThePatternAndKeepsTheSupplierChosen)
{
    putSupplier("s1", "Acme Wines");
    BankLedgerEntry line = lineOf("t1", -9, BankCategory::uncategorised);
    line.description = "ACME WINES LTD 4471";
    putLines({line});
    CategorisingDialog* dialog = openOn(line);
    EXPECT_FALSE(dialog->autoAssignBox()->isChecked());
    EXPECT_EQ(dialog->autoAssignBox()->text(), "Auto-assign all matching transactions");
    EXPECT_EQ(dialog->autoAssignSubtitle()->text(), "Creates a rule that auto-categorises future matching transactions");
    dialog->autoAssignBox()->click();
    // Ticking the box offers the line's whole description as the pattern, which the user can then
    // shorten to the part that recurs.
    EXPECT_EQ(dialog->patternField()->text(), "ACME WINES LTD 4471");
    // A pattern of spaces trims to nothing, so saving is blocked while the box is ticked.
    dialog->patternField()->setText("   ");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    dialog->patternField()->setText("  ACME WINES ");
    dialog->choose({BankCategory::supplierPayment, std::nullopt});
    ASSERT_TRUE(dialog->supplierField()->isVisibleTo(dialog));
    // Setting an index from code does not emit activated, so the test emits it to stand for a
    // user's pick. Place 0 is the "none" entry, which makes 1 the supplier put above.
    dialog->supplierField()->field()->activated(1);
    // Leaving supplier payment hides the supplier field but does not clear it: the rule made below
    // is for utilities and still carries s1. The rule editor behaves differently and drops the
    // supplier.
    dialog->choose({BankCategory::utilities, std::nullopt});
    EXPECT_FALSE(dialog->supplierField()->isVisibleTo(dialog));
    saved(dialog);
    ASSERT_TRUE(processUntil([&] { return rules().size() == 1; }, 10000));
    EXPECT_EQ(rules()[0].pattern, "ACME WINES");
    EXPECT_EQ(rules()[0].matchType, RuleMatchType::contains);
    EXPECT_EQ(rules()[0].categoryId, BankCategory::utilities);
    EXPECT_EQ(rules()[0].supplierId, "s1");
    EXPECT_TRUE(storedLine("t1").value("autoAssigned").toBool());
}

TEST_F(Categorising, OnlyACardRepaymentKeepsItsCardLink)
{
    // Three cards are stored, but the one whose flag is false must not be offered, which leaves
    // two cards and the "not linked" entry: three items.
    for (const CreditCard& card : {CreditCard{"c1", "Amex", true, std::nullopt}, CreditCard{"c0", "Old Visa", false, std::nullopt},
             CreditCard{"c2", "Barclaycard", true, std::nullopt}})
        await(store->set(path("cc_cards", card.id), card.toMap()));
    BankLedgerEntry repayment = lineOf("r1", -300, BankCategory::creditCardPayment);
    repayment.linkedCreditCardId = "c1";
    putLines({repayment, lineOf("r2", -200, BankCategory::uncategorised)});

    CategorisingDialog* dialog = openOn(*heldLine("r2"));
    dialog->choose({BankCategory::creditCardPayment, std::nullopt});
    ASSERT_TRUE(dialog->cardField()->isVisibleTo(dialog));
    // The cards reach the drop-down through the event loop, so its size is waited for before the
    // entries are compared or picked by place.
    ASSERT_TRUE(processUntil([&] { return dialog->cardField()->items().size() == 3; }));
    EXPECT_EQ(dialog->cardField()->items(), QStringList({"— not linked —", "Amex", "Barclaycard"}));
    // Place 2 is Barclaycard, since place 0 is the "not linked" entry; that is why c2 is expected
    // in the stored line.
    dialog->cardField()->field()->activated(2);
    saved(dialog);
    EXPECT_TRUE(processUntil([&] { return storedLine("r2").value("linkedCreditCardId") == "c2"; }, 10000));

    CategorisingDialog* moved = openOn(*heldLine("r1"));
    EXPECT_EQ(moved->cardField()->field()->currentText(), "Amex");
    moved->choose({BankCategory::utilities, std::nullopt});
    EXPECT_FALSE(moved->cardField()->isVisibleTo(moved));
    saved(moved);
    // Moving the repayment to utilities must take the link's key out of the document, and the copy
    // held in the app must lose it too.
    EXPECT_TRUE(processUntil([&] { return !storedLine("r1").contains("linkedCreditCardId"); }, 10000));
    EXPECT_EQ(storedLine("r1").value("categoryId").toString(), "utilities");
    EXPECT_FALSE(heldLine("r1")->linkedCreditCardId);
}

TEST_F(Categorising, ARefusedSaveKeepsTheDialogWithItsValuesAndSaysWhy)
{
    putLines({lineOf("f1", -12, BankCategory::uncategorised)});
    CategorisingDialog* dialog = openOn(*heldLine("f1"));
    dialog->choose({BankCategory::utilities, std::nullopt});
    dialog->vatSection()->amountField()->setText("1.99");
    // Switched on after the line is in place and the dialog is filled in, so the save is the write
    // that gets refused.
    refusing->refuse("bank_ledger");
    dialog->saveButton()->click();
    // This wait comes first because it runs the event loop until the failure is shown; the checks
    // below then see the dialog after the attempt has ended.
    EXPECT_EQ(visibleText("Failed to save category: "), "Failed to save category: " + test::RefusingStore::kRefused);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->saveButton()->isBusy());
    EXPECT_EQ(dialog->vatSection()->amountField()->text(), "1.99");
    EXPECT_EQ(dialog->selection().category, BankCategory::utilities);
    EXPECT_EQ(storedLine("f1").value("categoryId").toString(), "uncategorised");
}

TEST_F(Categorising, ViewingTheLinkedInvoiceClosesTheDialogAndOpensTheInvoice)
{
    putInvoice(invoiceOf("inv1", 20, "s1", InvoiceStatus::outstanding, QStringLiteral("INV-1")));
    BankLedgerEntry line = lineOf("li", -20, BankCategory::supplierPayment);
    line.matchedInvoiceId = "inv1";
    putLines({line});
    CategorisingDialog* dialog = openOn(line);
    ASSERT_NE(dialog->linkedInvoice(), nullptr);
    EXPECT_EQ(dialog->linkedInvoice()->title()->text(), "Linked invoice: INV-1");
    dialog->linkedInvoice()->actionButton()->click();
    // The dialog has to be gone as soon as the click returns, whereas the invoice screen may take
    // some turns of the event loop and is waited for.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(processUntil([&] {
        const QList<FinanceInvoiceDetailScreen*> open = window.findChildren<FinanceInvoiceDetailScreen*>();
        return std::any_of(open.begin(), open.end(), [](const QWidget* screen) { return screen->isVisible(); });
    }));
}

TEST_F(Categorising, TheBulkDialogBooksEveryLineInBatchesOf500)
{
    QList<BankLedgerEntry> lines;
    QStringList ids;
    for (int i = 0; i < 1200; ++i) {
        // Ids are padded to four digits, from b0000 to b1199, and the amounts run from -1 to -7,
        // so all the lines are money out.
        lines.append(lineOf(QStringLiteral("b%1").arg(i, 4, 10, QChar(u'0')), -1 - i % 7, BankCategory::uncategorised));
        ids.append(lines.last().id);
    }
    // The lines are seeded straight into the store, 400 to a batch and so three commits, without
    // going through the ledger provider. The reload afterwards is what makes the provider hold
    // them.
    for (qsizetype at = 0; at < lines.size(); at += 400) {
        platform::WriteBatch batch;
        for (const BankLedgerEntry& line : lines.mid(at, 400))
            batch.set(path("bank_ledger", line.id), line.toMap());
        await(store->commit(batch));
    }
    await(container().notifier(bankLedgerProvider).reload());

    auto* one = new BulkCategoriseDialog(container(), {"b0000"}, &window);
    EXPECT_EQ(one->windowTitle(), "Categorise 1 transaction");
    delete one;

    auto* dialog = new BulkCategoriseDialog(container(), ids, &window);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Categorise 1200 transactions");
    EXPECT_EQ(dialog->picker()->markedRows(), QStringList({bankCategoryLabel(BankCategory::other)}));
    dialog->picker()->tapRow(bankCategoryLabel(BankCategory::postage));
    // The seeding has already produced commits, so their number is noted here and the later ones
    // alone are measured.
    const qsizetype before = cloud->received(fakes::FakeFirestore::Call::Commit).size();
    dialog->applyButton()->click();
    ASSERT_TRUE(processUntil([&] { return !dialog->isVisible(); }, 30000));
    QList<int> sizes;
    const QList<fakes::FakeFirestore::Received> commits = cloud->received(fakes::FakeFirestore::Call::Commit);
    for (qsizetype i = before; i < commits.size(); ++i)
        sizes.append(int(QJsonDocument::fromJson(commits[i].body).object().value("writes").toArray().size()));
    // 1200 lines split at 500 writes give 500, 500 and 200. Raising the limit would break on
    // Firestore's classic cap of 500 writes to a batch.
    EXPECT_EQ(sizes, QList<int>({500, 500, 200}));
    // The last line shows that the short final batch was written, and the first one, read from the
    // app's side, that the held lines follow. Bulk booking marks lines as auto-assigned, unlike a
    // plain save in the single-line dialog.
    EXPECT_EQ(storedLine("b1199").value("categoryId").toString(), "postage");
    EXPECT_TRUE(storedLine("b1199").value("autoAssigned").toBool());
    EXPECT_EQ(heldLine("b0000")->categoryId, BankCategory::postage);
}

} // namespace
