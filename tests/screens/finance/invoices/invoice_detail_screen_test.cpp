/*
 * Checks the invoice sheet together with its payment history, the payment dialog, the ledger
 * picker, the tab that finds an invoice by id and the supplier row that opens the sheet. Tests put
 * invoices and payments in the store, open a sheet or dialog on them, and compare the stored
 * documents with what the widgets showed. Saving and confirming are awaited before anything is
 * read back. An open sheet follows the store and works the status out from the payments it sees,
 * so a test has to keep payments and status in step or the sheet rewrites the status.
 */
#include "screens/finance/invoices/invoice_detail_screen.h"

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/credit_card_ledger_entry.h"
#include "models/payables/expense_payee.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/credit_card_providers.h"
#include "providers/area_registry.h"
#include "providers/payables/expense_payees_provider.h"
#include "providers/payables/supplier_payables_service.h"
#include "registry/application_areas.h"
#include "screens/auth/auth_test_helpers.h"
#include "screens/finance/invoices/add_payment_dialog.h"
#include "screens/finance/invoices/invoice_detail_by_id.h"
#include "screens/finance/invoices/invoice_form_widgets.h"
#include "screens/finance/invoices/invoice_sheet_fixture.h"
#include "screens/finance/invoices/ledger_picker_dialog.h"
#include "screens/suppliers/supplier_invoice_row.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using payables::AddPaymentDialog;
using payables::FinanceInvoiceDetailScreen;
using payables::PickerLine;

namespace {

// Starts a device for each test and counts in closed how often its sheets ask to be closed.
// Several sheets can be open in one test, and they all add to the same counter.
class InvoiceDetailScreenTest : public InvoiceSheetFixture {
protected:
    void SetUp() override
    {
        InvoiceSheetFixture::SetUp();
        startDevice();
    }
    // The type serves a new record; an invoice that is passed in brings its own. The connection
    // has the sheet as its context, so it ends with the sheet, which the window owns.
    FinanceInvoiceDetailScreen* sheetFor(std::optional<Invoice> invoice, InvoiceType type = InvoiceType::supplierInvoice)
    {
        auto* sheet = new FinanceInvoiceDetailScreen(*container, std::move(invoice), type, &window);
        sheet->resize(900, 760);
        sheet->show();
        QObject::connect(sheet, &FinanceInvoiceDetailScreen::closeRequested, sheet, [this] { ++closed; });
        return sheet;
    }
    // Key events make a line edit emit textEdited, which setText does not, so the field reacts as
    // it does to a user.
    static void retype(ui::FormField* field, const QString& text)
    {
        field->edit()->clear();
        QTest::keyClicks(field->edit(), text);
    }
    // Whether the sheet has drawn the payments.
    static bool historyShows(FinanceInvoiceDetailScreen* sheet, int rows)
    {
        // Zero rows also holds before any payment has been drawn, so a test that waits for 0 has
        // to see a row first.
        return processUntil([&] { return sheet->history()->findChildren<QWidget*>("paymentRow").size() == rows; });
    }
    static QStringList menuOf(FinanceInvoiceDetailScreen* sheet, int row = 0)
    {
        QStringList values;
        // The row must have been drawn before this: value(row) gives a null pointer past the last
        // button. Wait with historyShows first.
        QToolButton* options = sheet->history()->findChildren<QToolButton*>("paymentOptions").value(row);
        for (QAction* action : options->menu()->actions()) {
            if (!action->isSeparator())
                values << action->text();
        }
        return values;
    }
    AddPaymentDialog* paymentDialog() { return window.findChild<AddPaymentDialog*>(); }

    int closed = 0;
};

} // namespace

TEST_F(InvoiceDetailScreenTest, TitlesFollowTheKindAndWhetherTheRecordIsNew)
{
    const Invoice invoice = putInvoice("i1", 10);
    const Invoice receipt = putInvoice("r1", 10, InvoiceStatus::outstanding, InvoiceType::expenseReceipt);
    EXPECT_EQ(sheetFor(std::nullopt)->title(), "New Invoice");
    EXPECT_EQ(sheetFor(std::nullopt, InvoiceType::expenseReceipt)->title(), "New Expense Receipt");
    EXPECT_EQ(sheetFor(invoice)->title(), "Invoice Detail");
    // The record's type wins over the default.
    EXPECT_EQ(sheetFor(receipt, InvoiceType::supplierInvoice)->title(), "Expense Receipt");
}

TEST_F(InvoiceDetailScreenTest, ANewInvoiceChecksItsAmountAndKeepsATypedSupplierWithoutAnId)
{
    FinanceInvoiceDetailScreen* sheet = sheetFor(std::nullopt);
    EXPECT_FALSE(sheet->addPaymentButton()->isVisible());
    QTest::keyClicks(sheet->nameField(), "  Corner Shop  ");
    retype(sheet->amountField(), "12,50");
    // A comma is not taken as a decimal point. The save ends with an error on the field, stores
    // nothing and leaves the sheet ready for another try.
    await(sheet->save());
    EXPECT_EQ(sheet->amountField()->error(), "Invalid amount");
    EXPECT_TRUE(container->read(invoicesProvider).isEmpty());
    retype(sheet->amountField(), "");
    await(sheet->save());
    EXPECT_EQ(sheet->amountField()->error(), "Required");

    retype(sheet->amountField(), "12.5");
    await(sheet->save());
    ASSERT_EQ(container->read(invoicesProvider).size(), 1);
    const Invoice saved = container->read(invoicesProvider).first();
    EXPECT_EQ(saved.supplierId, QString(""));
    // The spaces typed around the name are trimmed before it is stored.
    EXPECT_EQ(saved.supplierName, "Corner Shop");
    EXPECT_DOUBLE_EQ(saved.invoiceAmount, 12.5);
    // The two refused saves asked for no close, so the count is 1 and not 3.
    EXPECT_EQ(closed, 1);

    // A name is required.
    FinanceInvoiceDetailScreen* empty = sheetFor(std::nullopt);
    retype(empty->amountField(), "5");
    await(empty->save());
    EXPECT_EQ(transientMessages(&window).last(), "Supplier name required");
    EXPECT_EQ(container->read(invoicesProvider).size(), 1);
}

TEST_F(InvoiceDetailScreenTest, APayeesDefaultCategoryIsTakenOnlyWhenNoneIsChosen)
{
    for (const auto& [id, name] : {std::pair{"p1", "British Gas"}, std::pair{"p2", "Royal Mail"}}) {
        // id is a plain char pointer here, so it is compared through a QString: that compares the
        // text, where == on two pointers would compare addresses.
        const QVariantMap payee{{"id", id}, {"name", name},
            {"defaultCategory", id == QString("p1") ? "utilities" : "postage"}, {"active", true}};
        await(store->set(collection("expense_payees/") + id, payee));
    }
    // Both payees must have arrived before the suggestions are compared below.
    ASSERT_TRUE(processUntil([&] { return container->notifier(expensePayeesProvider).active().size() == 2; }));
    FinanceInvoiceDetailScreen* sheet = sheetFor(std::nullopt, InvoiceType::expenseReceipt);
    EXPECT_EQ(sheet->nameField()->suggestionsFor(""), (QStringList{"British Gas", "Royal Mail"}));
    // The search ignores case and looks inside the name: MAIL finds Royal Mail although the name
    // starts with another word.
    EXPECT_EQ(sheet->nameField()->suggestionsFor("MAIL"), QStringList{"Royal Mail"});
    sheet->nameField()->choose("British Gas");
    EXPECT_EQ(sheet->expenseCategory(), BankCategory::utilities);
    EXPECT_EQ(sheet->categoryChoice()->currentText(), "Utilities");

    FinanceInvoiceDetailScreen* chosenFirst = sheetFor(std::nullopt, InvoiceType::expenseReceipt);
    chosenFirst->categoryChoice()->setCurrentIndex(chosenFirst->categoryChoice()->findText("Rent & Rates"));
    // setCurrentIndex does not emit activated, which Qt sends only when the user picks an entry.
    // It is emitted by hand so that Rent & Rates counts as chosen.
    emit chosenFirst->categoryChoice()->activated(chosenFirst->categoryChoice()->currentIndex());
    // British Gas would bring utilities, as it did on the first sheet, but the rent chosen before
    // it stays.
    chosenFirst->nameField()->choose("British Gas");
    EXPECT_EQ(chosenFirst->expenseCategory(), BankCategory::rent);

    // Without a category a receipt is not saved.
    FinanceInvoiceDetailScreen* none = sheetFor(std::nullopt, InvoiceType::expenseReceipt);
    QTest::keyClicks(none->nameField(), "Window cleaner");
    retype(none->amountField(), "20");
    await(none->save());
    EXPECT_TRUE(none->categoryError()->isVisibleTo(none));
    EXPECT_TRUE(container->read(invoicesProvider).isEmpty());
    // Back to the first sheet, which still holds British Gas and utilities from above. With an
    // amount it can be saved, and the receipt keeps the payee's id as well as the category.
    sheet->amountField()->setText("42");
    await(sheet->save());
    ASSERT_EQ(container->read(invoicesProvider).size(), 1);
    EXPECT_EQ(container->read(invoicesProvider).first().payeeId, QString("p1"));
    EXPECT_EQ(container->read(invoicesProvider).first().expenseCategory, BankCategory::utilities);
}

TEST_F(InvoiceDetailScreenTest, SavingARecordWritesOnlyWhatTheFormChanged)
{
    Invoice invoice = putInvoice("i1", 100);
    await(store->update(collection("invoices/i1"), {{"dueDate", "2025-03-20T00:00:00.000"}, {"notes", "old"}}));
    ASSERT_TRUE(processUntil([&] { return listedInvoice("i1")->dueDate.has_value(); }));
    // Opened on the listed copy, because the invoice returned above was made before the due date
    // and notes were stored.
    FinanceInvoiceDetailScreen* sheet = sheetFor(*listedInvoice("i1"));
    EXPECT_EQ(sheet->dueDateField()->shownText(), "20 Mar 2025");
    EXPECT_EQ(sheet->amountField()->text(), "100.00");
    // Paid on another device while the sheet is open: its payment, then the status it
    // brings (the sheet works the status out from the payments it is shown, so a status
    // without its payment would be put back).
    putPayment("i1", paymentOf("p1", 100));
    await(store->update(collection("invoices/i1"), {{"status", "paid"}, {"paidAt", "2025-03-05T00:00:00.000"}}));
    sheet->dueDateField()->clearButton()->click();
    EXPECT_EQ(sheet->dueDateField()->shownText(), "\u2014");
    sheet->notesField()->setPlainText("");
    // The sheet was opened before the payment came in. A save that wrote the whole record from
    // that copy would put the old status back and drop paidAt.
    await(sheet->save());
    const QVariantMap stored = document("invoices/i1");
    // A cleared field is removed from the document, not kept there with a blank value.
    EXPECT_FALSE(stored.contains("dueDate") || stored.contains("notes"));
    EXPECT_EQ(stored.value("status").toString(), "paid");
    EXPECT_TRUE(stored.contains("paidAt"));
    EXPECT_EQ(closed, 1);
}

TEST_F(InvoiceDetailScreenTest, AddPaymentFollowsTheLiveStatusAndWaitsForThePayments)
{
    putInvoice("i1", 50, InvoiceStatus::paid);
    const InvoicePayment only = paymentOf("p1", 50);
    putPayment("i1", only);
    FinanceInvoiceDetailScreen* sheet = sheetFor(*listedInvoice("i1"));
    // The button depends on the payments, so the row has to be drawn before the button's absence
    // means anything.
    ASSERT_TRUE(historyShows(sheet, 1));
    EXPECT_FALSE(sheet->addPaymentButton()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->history()->findChild<QLabel*>("totalPaid")->text(), "£50.00");
    EXPECT_EQ(sheet->history()->findChild<QLabel*>("paymentDetails")->text(), "5 Mar 2025  \u2022  BACS  \u2022  Ref: R1");

    // Deleted elsewhere: the sheet works the status out again and offers the button.
    await(store->remove(collection("invoices/i1/payments/p1")));
    ASSERT_TRUE(historyShows(sheet, 0));
    // The button comes back once the status has been worked out again: with p1 gone, 0 of 50 is
    // paid, and the stored status goes from paid to outstanding.
    EXPECT_TRUE(processUntil([&] { return sheet->addPaymentButton()->isVisibleTo(sheet); }));
    EXPECT_TRUE(sheet->addPaymentButton()->isEnabled());
    EXPECT_EQ(document("invoices/i1").value("status").toString(), "outstanding");
    EXPECT_TRUE(sheet->history()->findChildren<QLabel*>().first()->text() == "No payments recorded.");
}

TEST_F(InvoiceDetailScreenTest, APaymentRowOffersTheLinksItLacksAndDeletingNamesTheUnlink)
{
    putInvoice("i1", 100, InvoiceStatus::partiallyPaid);
    // Linked to a card line but to no bank line, so the menu offers to link a bank transaction and
    // to unlink the card one.
    putPayment("i1", paymentOf("card", 25, std::nullopt, "c1"));
    FinanceInvoiceDetailScreen* sheet = sheetFor(*listedInvoice("i1"));
    ASSERT_TRUE(historyShows(sheet, 1));
    // A card link alone is enough for the mark.
    EXPECT_TRUE(sheet->history()->findChild<QLabel*>("confirmedMark"));
    EXPECT_EQ(menuOf(sheet), (QStringList{"Edit payment", "Delete payment", "Link bank transaction", "Unlink CC transaction"}));

    // Runs the delete action directly and returns the question it asks. The action comes back
    // while the box is still open, so the text can be read before the box is rejected. If no box
    // appears the text is empty and the comparison fails.
    const auto deleteText = [&](const InvoicePayment& payment) {
        await(sheet->onPaymentAction("delete", payment, {payment}));
        auto* box = window.findChild<QMessageBox*>("confirmDelete");
        const QString text = box ? box->text() : QString();
        if (box)
            box->reject();
        // The old box has to be gone before the next call, or findChild could return it with the
        // earlier text.
        processUntil([&] { return !window.findChild<QMessageBox*>("confirmDelete"); });
        return text;
    };
    // Neither payment is in the store: the wording follows the payment passed in, and only the one
    // with a bank link gets the words about unlinking.
    EXPECT_EQ(deleteText(paymentOf("plain", 25)), "Remove the £25.00 payment? This cannot be undone.");
    EXPECT_EQ(deleteText(paymentOf("linked", 25, "b1")),
        "Remove the £25.00 payment and unlink its bank/card transaction? This cannot be undone.");
}

TEST_F(InvoiceDetailScreenTest, ThePaymentDialogStartsAtWhatIsOwedAndTakesItsLinesAmounts)
{
    const Invoice invoice = putInvoice("i1", 120);
    {
        AddPaymentDialog owed(*container, invoice, {paymentOf("p0", 20)}, std::nullopt);
        EXPECT_EQ(owed.windowTitle(), "Record Payment");
        // 120 less the 20 already paid leaves 100.00 as the proposed amount.
        EXPECT_EQ(owed.amountField()->text(), "100.00");
        AddPaymentDialog covered(*container, invoice, {paymentOf("p0", 120)}, std::nullopt);
        EXPECT_EQ(covered.amountField()->text(), "");
    }
    // The dialog lives on the stack with the window as its parent. It is destroyed when the test
    // body ends, before the fixture's window, and so leaves the window's children before the
    // window would delete them.
    AddPaymentDialog dialog(*container, invoice, {paymentOf("p0", 20)}, std::nullopt, &window);
    dialog.show();
    dialog.referenceField()->setText("typed");
    const PickerLine card{"c1", kMarch1, "Card line", 30, std::nullopt};
    const PickerLine bank{"b1", kMarch5, "Bank line", -80, std::nullopt};
    dialog.applyCardLine(card);
    EXPECT_EQ(dialog.amountField()->text(), "30.00");
    // Both lines are linked from here on. The bank amount is -80 and is taken without its sign,
    // which the field shows once the card line is cleared.
    dialog.applyBankLine(bank);
    EXPECT_EQ(dialog.referenceField()->text(), "typed"); // an empty line reference keeps the typed one
    // Clearing one line falls back on the other: amount and date now come from the bank line.
    dialog.clearCardLine();
    EXPECT_EQ(dialog.amountField()->text(), "80.00");
    EXPECT_EQ(dialog.dateField()->date(), kMarch5);
    EXPECT_FALSE(dialog.cardButton()->isHidden());
    // With no line left the amount returns to what is owed, 120 - 20 = 100.00, and does not keep
    // the last line's 80.00.
    dialog.clearBankLine();
    EXPECT_EQ(dialog.referenceField()->text(), "");
    EXPECT_EQ(dialog.amountField()->text(), "100.00");

    // Nothing above £0: nothing happens, no message.
    for (const QString& typed : {QString("0"), QString("-5")}) {
        dialog.amountField()->setText(typed);
        await(dialog.confirm());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.error()->isHidden());
    }
    EXPECT_EQ(paymentCount("i1"), 0);

    // With a linked line the payment is matched to it.
    BankLedgerEntry line{"b1", kMarch5, "Bank line", -80, "REF-9", "st1", BankCategory::supplierPayment};
    line.importedAt = kMarch5;
    await(store->set(collection("bank_ledger/b1"), line.toMap()));
    // This time the line has a reference, and it goes into the field.
    dialog.applyBankLine({"b1", kMarch5, "Bank line", -80, "REF-9"});
    EXPECT_EQ(dialog.referenceField()->text(), "REF-9");
    await(dialog.confirm());
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(paymentCount("i1"), 1);
    EXPECT_EQ(document("bank_ledger/b1").value("matchedInvoiceId").toString(), "i1");
    // The payment of 80 does not cover 120, even with the 20 of p0, which was handed to the dialog
    // but never stored: 100 is still short.
    EXPECT_EQ(document("invoices/i1").value("status").toString(), "partiallyPaid");
}

TEST_F(InvoiceDetailScreenTest, EditingABankLinkedPaymentKeepsItsLinkAndShowsNoLinkAreas)
{
    const Invoice invoice = putInvoice("i1", 100, InvoiceStatus::partiallyPaid);
    const InvoicePayment linked = paymentOf("p1", 40, "b1");
    putPayment("i1", linked);
    // A payment in the fourth place turns the dialog into an editor for it. The amount then starts
    // at that payment's 40.00 and not at the 100 of the invoice.
    AddPaymentDialog dialog(*container, invoice, {}, linked, &window);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Edit Payment");
    EXPECT_EQ(dialog.confirmButton()->text(), "Save");
    // Both accessors give null when the link areas are not built, so they are tested as pointers
    // and not for visibility.
    EXPECT_FALSE(dialog.bankButton() || dialog.cardButton());
    EXPECT_EQ(dialog.amountField()->text(), "40.00");
    // Raising the payment from 40 to 100 covers the whole invoice, which moves the status below
    // from partiallyPaid to paid.
    dialog.amountField()->setText("100");
    dialog.referenceField()->setText("");
    await(dialog.confirm());
    const QVariantMap stored = document("invoices/i1/payments/p1");
    EXPECT_EQ(stored.value("bankTransactionId").toString(), "b1");
    EXPECT_DOUBLE_EQ(stored.value("amount").toDouble(), 100);
    EXPECT_FALSE(stored.contains("reference"));
    EXPECT_EQ(document("invoices/i1").value("status").toString(), "paid");
}

TEST_F(InvoiceDetailScreenTest, ARefusedPaymentIsShownAndRecordingAgainWritesOnePayment)
{
    const Invoice invoice = putInvoice("i1", 60);
    AddPaymentDialog dialog(*container, invoice, {}, std::nullopt, &window);
    dialog.show();
    refusing->refuse("/payments/");
    // No amount is typed: the dialog starts at the 60 owed, which is why the invoice ends up paid.
    await(dialog.confirm());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.error()->text(), "Payment failed: " + RefusingStore::kRefused);
    EXPECT_FALSE(dialog.confirmButton()->isBusy());
    EXPECT_EQ(paymentCount("i1"), 0);
    // The payment lands, but the status write is refused: again writes the same payment.
    refusing->refuse("invoices/i1", 1);
    // The payment's path also contains invoices/i1, so it is the one match that the 1 lets
    // through. The write to the invoice itself comes second and is refused.
    await(dialog.confirm());
    EXPECT_TRUE(dialog.isVisible());
    // The rule is spent by now. The count stays at 1 because the retry writes to the same payment
    // document; a fresh id for each attempt would leave 2.
    await(dialog.confirm());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(paymentCount("i1"), 1);
    EXPECT_EQ(document("invoices/i1").value("status").toString(), "paid");
}

TEST_F(InvoiceDetailScreenTest, ThePickerOffersFreeLinesAndSearchesTheirDescriptions)
{
    putInvoice("i1", 100);
    putInvoice("i2", 100);
    // Each entry is copied, since the elements of a braced list are const and importedAt still has
    // to be set.
    for (BankLedgerEntry line : {BankLedgerEntry{"b1", kMarch1, "Acme Wines", -100.004, std::nullopt, "st1"},
             BankLedgerEntry{"b2", kMarch5, "BT Broadband", -99.0, std::nullopt, "st1"},
             BankLedgerEntry{"b3", kMarch5, "Refund", 100.0, std::nullopt, "st1"}}) {
        line.importedAt = kMarch5;
        await(store->set(collection("bank_ledger/") + line.id, line.toMap()));
    }
    // Its amount would match, but the line already belongs to i2, so it is not offered to i1.
    BankLedgerEntry taken{"b4", kMarch5, "Acme again", -100, std::nullopt, "st1"};
    taken.importedAt = kMarch5;
    taken.matchedInvoiceId = "i2";
    await(store->set(collection("bank_ledger/b4"), taken.toMap()));
    await(container->notifier(bankLedgerProvider).reload());
    const QList<PickerLine> candidates = payables::LedgerPickerDialog::candidatesFor(
        payables::LedgerPickerDialog::Ledger::bank, *container, "i1", 100);
    payables::LedgerPickerDialog picker(payables::LedgerPickerDialog::Ledger::bank, candidates, 100, &window);
    EXPECT_EQ(picker.windowTitle(), "Select bank transaction");
    // b1 and b2 remain: b3 is money in and b4 is taken. b2 is offered although its 99.00 is not
    // the 100 sought.
    ASSERT_EQ(picker.lines()->rowCount(), 2);
    // -100.004 is shown without its sign and to the penny, and it counts as a match for 100
    // although 0.004 lies between them.
    EXPECT_EQ(picker.lines()->data(picker.lines()->index(0), Qt::DisplayRole).toString(), "1 Mar 25   Acme Wines   £100.00   Match");
    EXPECT_EQ(picker.lines()->lineAt(1).id, "b2");
    picker.searchField()->setText("zzz");
    EXPECT_TRUE(picker.emptyText()->isVisibleTo(&picker));
    EXPECT_EQ(picker.emptyText()->text(), "No unmatched transactions found.");
    picker.searchField()->setText("bt");
    // Rows are counted in the filtered list: b2 was row 1 before the search and is row 0 now. The
    // search ignores case, so bt finds BT Broadband.
    picker.choose(0);
    EXPECT_EQ(picker.chosen()->id, "b2");
}

TEST_F(InvoiceDetailScreenTest, TheTabByIdWaitsForTheListedInvoice)
{
    payables::FinanceInvoiceDetailById tab(*container, "later");
    tab.show();
    EXPECT_EQ(tab.notFound()->text(), "Invoice not found \u2014 it may still be loading or has been deleted.");
    EXPECT_FALSE(tab.screen());
    // The tab was opened before the invoice existed. It builds the sheet when the id turns up in
    // the list, and drops it for the text again when the invoice is removed.
    putInvoice("later", 10);
    ASSERT_TRUE(processUntil([&] { return tab.screen() != nullptr; }));
    EXPECT_EQ(tab.screen()->title(), "Invoice Detail");
    await(container->notifier(invoicesProvider).remove("later"));
    EXPECT_TRUE(processUntil([&] { return !tab.screen() && tab.notFound()->isVisibleTo(&tab); }));
}

namespace {

// A device with the application's areas, so that the supplier screens find the invoice
// editor.
class SupplierInvoiceRowEditor : public InvoiceSheetFixture {
protected:
    void SetUp() override
    {
        InvoiceSheetFixture::SetUp();
        startDevice({state::overrideWithValue(areaRegistryProvider, applicationAreas())});
    }
};

} // namespace

TEST_F(SupplierInvoiceRowEditor, ASuppliersInvoiceRowOpensTheInvoiceSheet)
{
    const Invoice invoice = putInvoice("i1", 40);
    suppliers::SupplierInvoiceRow row(*container, supplierInvoiceOf(invoice), &window);
    ASSERT_TRUE(row.openButton());
    row.openButton()->click();
    // The click hands nothing back, so the opened sheet is looked up below the window, which is
    // the row's parent.
    auto* sheet = window.findChild<FinanceInvoiceDetailScreen*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Invoice Detail");
    EXPECT_EQ(sheet->amountField()->text(), "40.00");
}

TEST_F(InvoiceDetailScreenTest, ADueDateBeforeTheInvoiceDateIsRefusedAndTheCalendarIconPicksADay)
{
    FinanceInvoiceDetailScreen* sheet = sheetFor(std::nullopt);
    QTest::keyClicks(sheet->nameField(), "Ward Wines");
    retype(sheet->amountField(), "444");
    sheet->invoiceDateField()->setDate(QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    // One day before the invoice date is enough for the save to be refused.
    sheet->dueDateField()->setDate(QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    await(sheet->save());
    EXPECT_EQ(transientMessages(&window).last(), "The due date is before the invoice date");
    EXPECT_TRUE(container->read(invoicesProvider).isEmpty());

    sheet->dueDateField()->setDate(std::nullopt);
    QToolButton* calendar = sheet->dueDateField()->calendarButton();
    ASSERT_TRUE(calendar->isVisibleTo(sheet));
    calendar->click();
    QCalendarWidget* picker = nullptr;
    // The search starts at the top-level window and not at the sheet. The assignment inside the
    // condition keeps the pointer that ended the wait.
    ASSERT_TRUE(processUntil([&] { return (picker = sheet->window()->findChild<QCalendarWidget*>()) != nullptr; }));
    // Emitting activated stands for the user choosing a day. 9 April lies after the invoice date
    // of 10 March, so this save goes through.
    emit picker->activated(QDate(2026, 4, 9));
    // Asserted first, because the next line dereferences the optional.
    ASSERT_TRUE(sheet->dueDateField()->date());
    EXPECT_EQ(sheet->dueDateField()->date()->date(), QDate(2026, 4, 9));
    await(sheet->save());
    ASSERT_EQ(container->read(invoicesProvider).size(), 1);
    EXPECT_EQ(container->read(invoicesProvider).first().dueDate->date(), QDate(2026, 4, 9));
}
