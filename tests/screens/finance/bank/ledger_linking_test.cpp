/*
 * Checks how a bank line gets tied to an invoice or receipt, from the suggestion on the line to
 * the payment recorded in the cloud. A chip or the reconcile sheet opens the picker, the picker
 * lists candidates for the line, and its Link button writes the match, which the tests then read
 * from the held line and the cloud documents. The line's category decides whether the supplier or
 * the payee suggestion is used. The last test covers the way back, where a match to a missing
 * invoice is cleared and the line can be linked again.
 */
#include "screens/finance/bank/invoice_link_picker_dialog.h"
#include "screens/finance/bank/linked_invoice_card.h"
#include "screens/finance/bank/supplier_link_chip.h"
#include "screens/finance/bank/supplier_payment_reconcile_sheet.h"

#include "bank_screen_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace ravelin;
using namespace ravelin::payables;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

class LedgerLinking : public test::BankScreenFixture {
protected:
    // Joins each candidate's subtitle with " close" when its label has the object name closeMatch,
    // so one list comparison covers order, text and highlighting together.
    QStringList candidateTexts(const InvoiceLinkPickerDialog& picker)
    {
        QStringList texts;
        for (int i = 0; i < picker.candidates().size(); ++i)
            texts << picker.subtitleAt(i)->text() + (picker.subtitleAt(i)->objectName() == "closeMatch" ? " close" : "");
        return texts;
    }
    // Taps the chip, picks the invoice in the picker and links it.
    void linkThroughChip(SupplierLinkChip& chip, const QString& invoiceId)
    {
        // The picker is looked up after the click returns, so the chip has to open it without
        // blocking in a nested event loop.
        QTest::mouseClick(&chip, Qt::LeftButton);
        auto* picker = openDialog<InvoiceLinkPickerDialog>();
        ASSERT_NE(picker, nullptr);
        const QList<LinkCandidate>& candidates = picker->candidates();
        // Searches by invoice id, so callers do not depend on the order of the list; the
        // iterator's distance from the start is the index that select() takes. A failed ASSERT
        // leaves just this helper and not the calling test, which then stops at its own wait for
        // matchedInvoiceId.
        const auto at = std::find_if(candidates.begin(), candidates.end(), [&](const LinkCandidate& c) { return c.invoice.id == invoiceId; });
        ASSERT_NE(at, candidates.end());
        picker->select(int(at - candidates.begin()));
        ASSERT_TRUE(picker->linkButton()->isEnabled());
        picker->linkButton()->click();
    }
};

TEST_F(LedgerLinking, ThePickerListsTheSuggestedSuppliersOpenInvoicesNearestFirstAndShowAllWidensIt)
{
    putSupplier("s1", "Acme Wines");
    // Measured from the line's £120, the amounts are off by 30, 0.01, 0 and 0.03. They are stored
    // out of order so that the sorting has work to do. The paid invoice and the one for s2 should
    // be missing from the filtered list.
    for (const Invoice& invoice : {invoiceOf("i150", 150), invoiceOf("i11999", 119.99), invoiceOf("i120", 120),
             invoiceOf("i12003", 120.03), invoiceOf("paid", 120, "s1", InvoiceStatus::paid), invoiceOf("other", 500, "s2")})
        putInvoice(invoice);
    BankLedgerEntry line = lineOf("l1", -120);
    line.suggestedSupplierId = "s1";

    InvoiceLinkPickerDialog picker(container(), line, &window);
    picker.show();
    EXPECT_EQ(picker.windowTitle(), "Link to Invoice");
    EXPECT_EQ(picker.filterText()->text(), "Showing invoices for Acme Wines");
    EXPECT_EQ(picker.filterButton()->text(), "Show all");
    // A penny's difference still counts as close and three pence does not, so the limit lies
    // between the two.
    EXPECT_EQ(candidateTexts(picker), QStringList({"£120.00  ·  1 Mar 2025 close", "£119.99  ·  1 Mar 2025 close",
                                          "£120.03  ·  1 Mar 2025", "£150.00  ·  1 Mar 2025"}));
    // Even an exact amount is not chosen for the user; Link waits for a selection.
    EXPECT_FALSE(picker.linkButton()->isEnabled());

    // The selection survives flipping the filter, and Link still answers it.
    picker.select(1);
    QTest::mouseClick(picker.filterButton(), Qt::LeftButton);
    EXPECT_EQ(picker.filterText()->text(), "Showing all outstanding invoices");
    EXPECT_EQ(picker.filterButton()->text(), "Filter by supplier");
    // Six invoices were stored. Widening the filter brings in the one for s2, but the paid one
    // stays out, which leaves five.
    EXPECT_EQ(picker.candidates().size(), 5);
    // Compared by invoice id, because a row's position may change when the list is widened.
    EXPECT_EQ(picker.selected()->id, "i11999");
    EXPECT_TRUE(picker.linkButton()->isEnabled());
}

TEST_F(LedgerLinking, TheFilterRowNamesTheSuggestedPartyOrItsFallbackAndIsHiddenWithoutOne)
{
    putPayee("p1", "Royal Mail");
    // The receipt has no supplier and is tied to its party by payeeId alone.
    Invoice receipt = invoiceOf("r1", 9.5, "");
    receipt.invoiceType = InvoiceType::expenseReceipt;
    receipt.payeeId = "p1";
    putInvoice(receipt);
    // Has the same amount as the receipt, so the amount cannot explain which of the two is listed.
    putInvoice(invoiceOf("i1", 9.5));
    struct Row {
        const char* name;
        BankCategory category;
        std::optional<QString> supplier;
        std::optional<QString> payee;
        QString filter; // empty: no filter row
        QStringList listed;
        bool empty;
    };
    // Postage uses the payee and lists receipts, while a supplier payment uses the supplier and
    // lists invoices. A suggested id without a record still filters, so nothing is listed and a
    // fallback name appears. With no suggestion the filter row is hidden and i1 is listed, but r1
    // is not, since it is a receipt.
    const Row rows[] = {
        {"postage with its payee", BankCategory::postage, std::nullopt, "p1", "Showing receipts for Royal Mail", {"r1"}, false},
        {"postage with a payee no record has", BankCategory::postage, std::nullopt, "gone", "Showing receipts for suggested payee",
            {}, true},
        {"a supplier no record has", BankCategory::supplierPayment, "gone", std::nullopt,
            "Showing invoices for suggested supplier", {}, true},
        {"no suggestion", BankCategory::supplierPayment, std::nullopt, std::nullopt, "", {"i1"}, false},
    };
    for (const Row& row : rows) {
        // Adds the case's name to any failure inside the loop, where the line number alone would
        // not tell the rows apart.
        SCOPED_TRACE(row.name);
        BankLedgerEntry line = lineOf("l1", -9.5, row.category);
        line.suggestedSupplierId = row.supplier;
        line.suggestedPayeeId = row.payee;
        InvoiceLinkPickerDialog picker(container(), line, &window);
        picker.show();
        EXPECT_EQ(picker.filterText()->isVisible(), !row.filter.isEmpty());
        if (!row.filter.isEmpty()) {
            EXPECT_EQ(picker.filterText()->text(), row.filter);
        }
        QStringList listed;
        for (const LinkCandidate& candidate : picker.candidates())
            listed << candidate.invoice.id;
        EXPECT_EQ(listed, row.listed);
        EXPECT_EQ(picker.emptyText()->isVisible(), row.empty);
        // The label's text is the same whether or not it is showing, so this holds for each row
        // and visibility is checked separately.
        EXPECT_EQ(picker.emptyText()->text(), "No outstanding invoices found");
    }
}

TEST_F(LedgerLinking, TheChipLinksTheLineSoTheInvoiceIsPartPaidOrPaidOnTheLinesDateAndTurnsTeal)
{
    putSupplier("s1", "Acme Wines");
    putInvoice(invoiceOf("half", 100));
    putInvoice(invoiceOf("whole", 100));
    // This line carries both a supplier and a payee suggestion, so the test can see that linking
    // removes the two of them.
    BankLedgerEntry fifty = lineOf("l50", -50);
    fifty.suggestedSupplierId = "s1";
    fifty.suggestedPayeeId = "p9";
    // Without a suggestion, this line's chip opens a picker that is not narrowed to one supplier.
    const BankLedgerEntry hundred = lineOf("l100", -100);
    putLines({fifty, hundred});

    SupplierLinkChip chip(container(), *heldLine("l50"), &window);
    chip.show();
    EXPECT_EQ(chip.look(), (LinkChipLook{"Acme Wines", "link_off", LinkChipLook::Tone::amber, true}));
    linkThroughChip(chip, "half");
    ASSERT_TRUE(processUntil([&] { return heldLine("l50")->matchedInvoiceId.has_value(); }, 10000));
    chip.setLine(*heldLine("l50"));
    // The cloud copy checked below has lost its supplier suggestion, so a linked chip's name has
    // to come from the matched invoice.
    EXPECT_EQ(chip.look(), (LinkChipLook{"Acme Wines", "link", LinkChipLook::Tone::teal, false}));

    SupplierLinkChip plain(container(), *heldLine("l100"), &window);
    plain.show();
    EXPECT_EQ(plain.look().label, "No invoice linked");
    linkThroughChip(plain, "whole");
    ASSERT_TRUE(processUntil([&] { return heldLine("l100")->matchedInvoiceId.has_value(); }, 10000));

    // What the fake cloud database holds.
    const QVariantMap line = cloudDocument("bank_ledger", "l50");
    EXPECT_EQ(line.value("matchedInvoiceId").toString(), "half");
    EXPECT_FALSE(line.contains("suggestedSupplierId"));
    EXPECT_FALSE(line.contains("suggestedPayeeId"));
    // A payment of 50 against 100 leaves the invoice part paid, while 100 against 100 settles it.
    // The invoices are polled separately from the line, since their cloud copies may arrive later.
    EXPECT_TRUE(processUntil([&] { return cloudDocument("invoices", "half").value("status") == "partiallyPaid"; }, 10000));
    EXPECT_TRUE(processUntil([&] { return cloudDocument("invoices", "whole").value("status") == "paid"; }, 10000));
    const QVariantMap whole = cloudDocument("invoices", "whole");
    // The payment date is the bank line's own date, not the moment of linking.
    EXPECT_EQ(whole.value("paidAt").toDateTime(), hundred.date);
    // Payments are documents in a collection beneath the invoice, so they need a query of their
    // own.
    const platform::QuerySnapshot payments = await(cloud->data().get(platform::Query(path("invoices", "half") + "/payments")));
    ASSERT_EQ(payments.documents.size(), 1);
    // The line's amount is -50 but the payment is stored as a positive 50, with the line's id to
    // lead back to it.
    EXPECT_DOUBLE_EQ(payments.documents[0].data.value("amount").toDouble(), 50);
    EXPECT_EQ(payments.documents[0].data.value("bankTransactionId").toString(), "l50");
    EXPECT_FALSE(payments.documents[0].data.contains("method"));
}

TEST_F(LedgerLinking, TheChipOfEachKindOfLine)
{
    putSupplier("s1", "Acme Wines");
    putPayee("p1", "Royal Mail");
    putInvoice(invoiceOf("i1", 10));
    // These lines are not put in the ledger; the chip works from the line passed to it, so sharing
    // one id does no harm.
    const auto line = [](BankCategory category, std::optional<QString> matched, std::optional<QString> supplier,
                          std::optional<QString> payee) {
        BankLedgerEntry entry = lineOf("l", -10, category);
        entry.matchedInvoiceId = std::move(matched);
        entry.suggestedSupplierId = std::move(supplier);
        entry.suggestedPayeeId = std::move(payee);
        return entry;
    };
    struct Row {
        const char* name;
        BankLedgerEntry line;
        LinkChipLook look;
    };
    // A match outranks any suggestion, and when its invoice is gone the chip says "Linked" without
    // using payee p1. For unlinked lines the category picks the suggestion: a supplier payment
    // ignores p1 and utilities ignores s1. The last field of the look is false for the linked rows
    // and true for the others.
    const Row rows[] = {
        {"linked", line(BankCategory::supplierPayment, "i1", "s1", std::nullopt), {"Acme Wines", "link", LinkChipLook::Tone::teal, false}},
        {"linked to a gone invoice", line(BankCategory::postage, "gone", std::nullopt, "p1"), {"Linked", "link", LinkChipLook::Tone::teal, false}},
        {"supplier suggested", line(BankCategory::supplierPayment, std::nullopt, "s1", std::nullopt),
            {"Acme Wines", "link_off", LinkChipLook::Tone::amber, true}},
        {"unknown supplier", line(BankCategory::supplierPayment, std::nullopt, "gone", std::nullopt),
            {"Unlinked", "link_off", LinkChipLook::Tone::amber, true}},
        {"no supplier", line(BankCategory::supplierPayment, std::nullopt, std::nullopt, "p1"),
            {"No invoice linked", "help_outline", LinkChipLook::Tone::grey, true}},
        {"no payee", line(BankCategory::utilities, std::nullopt, "s1", std::nullopt),
            {"No receipt linked", "help_outline", LinkChipLook::Tone::grey, true}},
        {"payee suggested", line(BankCategory::postage, std::nullopt, std::nullopt, "p1"), {"Royal Mail", "link_off", LinkChipLook::Tone::amber, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SupplierLinkChip chip(container(), row.line, &window);
        EXPECT_EQ(chip.look(), row.look);
        EXPECT_EQ(chip.label()->text(), row.look.label);
    }
}

TEST_F(LedgerLinking, TheSheetGroupsByNamedSupplierAndClosesOnceALinkIsRecorded)
{
    putSupplier("s-zeta", "Zeta Wines");
    putSupplier("s-alpha", "alpha spirits");
    putInvoice(invoiceOf("i1", 20, "s-alpha"));
    QList<BankLedgerEntry> lines;
    // The line without a supplier comes first here, so the expected headings cannot simply be the
    // input order.
    for (const auto& [id, supplier] : std::vector<std::pair<QString, std::optional<QString>>>{
             {"l1", std::nullopt}, {"l2", "s-alpha"}, {"l3", "s-zeta"}}) {
        BankLedgerEntry line = lineOf(id, -20);
        line.suggestedSupplierId = supplier;
        lines.append(line);
    }
    putLines(lines);
    auto* sheet = new SupplierPaymentReconcileSheet(container(), lines, &window);
    sheet->show();
    EXPECT_EQ(sheet->windowTitle(), "Unlinked Supplier Payments");
    // Names compare with case, so "Z" sorts before "a". "Unknown supplier" is placed last whatever
    // its letters, as "U" would otherwise come before "Z".
    EXPECT_EQ(sheet->headings(), QStringList({"Zeta Wines", "alpha spirits", "Unknown supplier"}));
    ASSERT_EQ(sheet->linkButtons().size(), 3);

    // The sheet may be deleted when it closes. QPointer then turns null, which the wait below
    // accepts as closed.
    QPointer<SupplierPaymentReconcileSheet> open(sheet);
    // Buttons follow the headings, so index 1 belongs to alpha spirits and line l2. Its picker
    // then holds just i1, the one invoice of that supplier.
    sheet->linkButtons()[1]->click();
    auto* picker = openDialog<InvoiceLinkPickerDialog>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->candidates().size(), 1);
    picker->select(0);
    picker->linkButton()->click();
    EXPECT_TRUE(processUntil([&] { return !open || !open->isVisible(); }, 10000));
    EXPECT_EQ(cloudDocument("bank_ledger", "l2").value("matchedInvoiceId").toString(), "i1");
}

TEST_F(LedgerLinking, TheLinkedInvoiceCardShowsTheInvoiceOrClearsAStaleLink)
{
    Invoice numbered = invoiceOf("n1", 75.5, "s1", InvoiceStatus::outstanding, QStringLiteral("INV-9"));
    Invoice late = invoiceOf("late", 12, "s1", InvoiceStatus::overdue);
    late.dueDate = kNow.addDays(-3);
    putInvoice(numbered);
    putInvoice(late);
    {
        // The counter is captured by reference. It is declared before the card, so it outlives the
        // card when the block ends.
        int viewed = 0;
        LinkedInvoiceCard card(container(), "l1", "n1", [&] { ++viewed; }, &window);
        EXPECT_EQ(card.title()->text(), "Linked invoice: INV-9");
        EXPECT_EQ(card.detail()->text(), "Acme Wines · £75.50");
        card.actionButton()->click();
        EXPECT_EQ(viewed, 1);
        LinkedInvoiceCard overdue(container(), "l1", "late", [] {}, &window);
        // This invoice was given no number, so the title falls back to the supplier's name.
        EXPECT_EQ(overdue.title()->text(), "Linked invoice: Acme Wines");
        EXPECT_EQ(overdue.detail()->text(), "Acme Wines · £12.00 · OVERDUE");
    }

    BankLedgerEntry stale = lineOf("l1", -5);
    stale.matchedInvoiceId = "gone";
    stale.suggestedSupplierId = "s1";
    putLines({stale});
    // Clearing a stale link closes the dialog around the card, so the card needs a real dialog as
    // its host.
    auto* host = new QDialog(&window);
    auto* card = new LinkedInvoiceCard(container(), "l1", "gone", [] {}, host);
    host->show();
    EXPECT_TRUE(card->stale());
    EXPECT_EQ(card->title()->text(), "Linked invoice not found — the link may be stale.");
    EXPECT_EQ(card->actionButton()->text(), "Clear");
    QPointer<QDialog> open(host);
    card->actionButton()->click();
    EXPECT_TRUE(processUntil([&] { return !open->isVisible(); }, 10000));
    EXPECT_TRUE(processUntil([&] { return !cloudDocument("bank_ledger", "l1").contains("matchedInvoiceId"); }, 10000));
    // Clearing removes the match but keeps the suggestion, which lets the line be offered for
    // linking again.
    EXPECT_EQ(cloudDocument("bank_ledger", "l1").value("suggestedSupplierId").toString(), "s1");
    // The chip looks the name up from the supplier record; with s1 unknown it would read
    // "Unlinked" instead.
    putSupplier("s1", "Acme Wines");
    SupplierLinkChip chip(container(), *heldLine("l1"), &window);
    EXPECT_EQ(chip.look().label, "Acme Wines");
}

} // namespace
