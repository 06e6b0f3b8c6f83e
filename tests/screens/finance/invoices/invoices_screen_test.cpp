/*
 * Drives the invoices list screen on one device: its tabs and filters, the bank link banner, bulk
 * payment and deletion, and the aged report and import pages it opens. Most tests seed records
 * through listed(), which waits until the device shows them, then open the screen and compare tab
 * labels, banner texts and messages. Dates matter throughout, as the device's today is 2 June 2025
 * and decides what is overdue and how old a debt is. The bulk payment dialog is tested alone,
 * without a device.
 */
#include "models/payables/bank_account_config.h"
#include "screens/finance/invoices/ap_aging_screen.h"
#include "screens/finance/invoices/bulk_payment_dialog.h"
#include "screens/finance/invoices/invoice_import_screen.h"
#include "screens/finance/invoices/invoice_list_view.h"
#include "screens/finance/invoices/invoice_sheet_fixture.h"
#include "screens/finance/invoices/invoices_screen.h"
#include "widgets/busy_button.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using payables::FinanceInvoicesScreen;

namespace {

// The first day the bank account covers. Paid invoices dated earlier are not expected to have a
// bank line.
const QDate kAccountFrom(2025, 4, 1);

// Starts the device with a bank account already configured, and adds helpers that seed varied
// invoices and read the screen's texts.
class InvoicesListScreenTest : public test::InvoiceSheetFixture {
protected:
    void SetUp() override
    {
        InvoiceSheetFixture::SetUp();
        BankAccountConfig config;
        config.accountFromDate = QDateTime(kAccountFrom, QTime(0, 0));
        // Stored before the device starts, so the account's start date is there when the providers
        // first read it.
        await(store->set(collection("config/bank_account"), config.toMap()));
        startDevice();
    }
    // Seeds one record and returns the local copy, which a test can change and store again.
    // Without a due date the field is left as Invoice::create() made it.
    Invoice listed(const QString& id, const QString& supplier, double amount, QDate dated,
        InvoiceStatus status = InvoiceStatus::outstanding, std::optional<QDate> due = std::nullopt,
        InvoiceType type = InvoiceType::supplierInvoice, std::optional<QString> number = std::nullopt)
    {
        Invoice invoice = Invoice::create({.invoiceDate = QDateTime(dated, QTime(0, 0)), .supplierId = "s1",
            .supplierName = supplier, .amount = amount, .invoiceNumber = std::move(number)});
        invoice.id = id;
        invoice.invoiceType = type;
        invoice.status = status;
        if (due)
            invoice.dueDate = QDateTime(*due, QTime(0, 0));
        // A paid record takes noon on its own invoice date as the time of payment.
        if (status == InvoiceStatus::paid)
            invoice.paidAt = QDateTime(dated, QTime(12, 0));
        await(store->set(collection("invoices/") + id, invoice.toMap()));
        EXPECT_TRUE(processUntil([&] { return listedInvoice(id).has_value(); }));
        return invoice;
    }
    // The caller owns the screen although the window is its parent; it is destroyed at the end of
    // the test, before the window.
    std::unique_ptr<FinanceInvoicesScreen> openScreen()
    {
        auto screen = std::make_unique<FinanceInvoicesScreen>(*container, &window);
        screen->resize(1000, 700);
        screen->show();
        return screen;
    }
    // Gives the labels in tab order: Outstanding, Overdue, Paid.
    static QStringList tabLabels(const FinanceInvoicesScreen& screen)
    {
        QStringList labels;
        for (int i = 0; i < 3; ++i)
            labels.append(screen.tabBar()->tabText(i));
        return labels;
    }
    // Messages appear as labels inside the window, so they are found by how their text begins.
    // Several can match, hence a list.
    QStringList messages(const QString& prefix)
    {
        QStringList texts;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text().startsWith(prefix))
                texts.append(label->text());
        }
        return texts;
    }
    // Checks that the invoice is listed before reading its status, and returns false if the status
    // does not arrive in time.
    bool waitForStatus(const QString& id, InvoiceStatus status)
    {
        return processUntil([&] {
            const auto invoice = listedInvoice(id);
            return invoice && invoice->status == status;
        });
    }
};

TEST_F(InvoicesListScreenTest, WithoutRecordsOfTheModeOnlyTheEmptyTabsShow)
{
    listed("e1", "Water Co", 30, QDate(2025, 5, 1), InvoiceStatus::outstanding, std::nullopt, InvoiceType::expenseReceipt);
    const auto screen = openScreen();
    // The only record is an expense, so in supplier mode there is nothing to search or manage, yet
    // the summary banner still shows.
    EXPECT_FALSE(screen->searchField()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->managementBar()->isVisibleTo(screen.get()));
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Outstanding (0)", "Overdue (0)", "Paid (0)"}));
    EXPECT_EQ(screen->tabList(FinanceInvoicesScreen::outstandingTab)->emptyText(), "No outstanding invoices");
    EXPECT_EQ(screen->newButton()->text(), "+ New Invoice");
    EXPECT_TRUE(screen->summaryBanner()->isVisibleTo(screen.get()));

    // Now the one record belongs to the mode, so the search field appears, while the summary
    // banner and the aged report button are hidden for expenses.
    screen->setMode(InvoiceType::expenseReceipt);
    EXPECT_TRUE(screen->searchField()->isVisibleTo(screen.get()));
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Outstanding (1)", "Overdue (0)", "Paid (0)"}));
    EXPECT_FALSE(screen->summaryBanner()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->agingButton()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->newButton()->text(), "+ New Expense");
}

TEST_F(InvoicesListScreenTest, TabsCountTheFilteredListsAndTheModeSwitchKeepsTheDates)
{
    // With today at 2 June, the first is past its due date of 1 April, the second is not due until
    // 1 July and the third is paid.
    listed("over", "acme", 100, QDate(2025, 3, 1), InvoiceStatus::outstanding, QDate(2025, 4, 1), InvoiceType::supplierInvoice, "INV-2041");
    listed("open", "Bramble", 50, QDate(2025, 5, 20), InvoiceStatus::outstanding, QDate(2025, 7, 1));
    listed("done", "Acme", 20, QDate(2025, 5, 2), InvoiceStatus::paid);
    const auto screen = openScreen();
    // An overdue record counts under Outstanding and Overdue.
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Outstanding (2)", "Overdue (1)", "Paid (1)"}));
    EXPECT_TRUE(screen->letterButton(1)->isEnabled()); // "a" listed under A
    // Button 1 is A, so button 3 is C, and no supplier here begins with C.
    EXPECT_FALSE(screen->letterButton(3)->isEnabled());

    // The search also covers the invoice number and ignores case: inv-204 finds INV-2041 alone.
    screen->searchField()->setText("inv-204");
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Outstanding (1)", "Overdue (1)", "Paid (0)"}));
    screen->searchField()->clear();
    // Both acme and Acme match, one outstanding and overdue, the other paid, so each tab counts 1.
    screen->chooseLetter("A");
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Outstanding (1)", "Overdue (1)", "Paid (1)"}));
    // Choosing the letter already chosen clears the filter.
    screen->chooseLetter("A");
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Outstanding (2)", "Overdue (1)", "Paid (1)"}));

    // Drops the invoice dated 1 March, which was the overdue one, and keeps those of 20 May and 2
    // May.
    screen->setFromDate(QDate(2025, 5, 1));
    EXPECT_EQ(screen->fromChip()->text(), "From 01/05/25");
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Outstanding (1)", "Overdue (0)", "Paid (1)"}));
    // Select mode, a selection and a search are all set up first, so that the mode switch has
    // something to clear.
    screen->toggleSelectMode();
    screen->setSelected("open", true);
    screen->searchField()->setText("bram");
    // Switching there and back leaves the date filter in place but clears the search, the
    // selection and select mode.
    screen->setMode(InvoiceType::expenseReceipt);
    screen->setMode(InvoiceType::supplierInvoice);
    EXPECT_EQ(screen->fromChip()->text(), "From 01/05/25");
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_TRUE(screen->selectedIds().isEmpty());
    EXPECT_FALSE(screen->selectMode());
    EXPECT_EQ(tabLabels(*screen), (QStringList{"Outstanding (1)", "Overdue (0)", "Paid (1)"}));
}

TEST_F(InvoicesListScreenTest, TheBankLinkBannerCountsPaidInvoicesFromTheAccountStart)
{
    // Three paid invoices around the start of 1 April: one dated 31 March falls before it, one on
    // the day counts, and one on the day is already linked. That leaves 1 for the banner.
    listed("before", "Acme", 10, kAccountFrom.addDays(-1), InvoiceStatus::paid);
    listed("onDay", "Acme", 10, kAccountFrom, InvoiceStatus::paid);
    Invoice linked = listed("linked", "Acme", 10, kAccountFrom, InvoiceStatus::paid);
    linked.bankLinked = true;
    // The flag is set by storing the record again, since listed() has no argument for it.
    await(store->set(collection("invoices/linked"), linked.toMap()));
    EXPECT_TRUE(processUntil([&] { return listedInvoice("linked")->bankLinked; }));
    const auto screen = openScreen();
    EXPECT_TRUE(processUntil([&] { return screen->tabs().missingBankLink == 1; }));
    EXPECT_EQ(screen->missingBankLinkBanner()->text(),
        "⚠ 1 paid invoice has no confirmed bank transaction — open invoice to link");
    // The banner must stay in expense mode too, unlike the summary banner.
    screen->setMode(InvoiceType::expenseReceipt);
    EXPECT_FALSE(screen->missingBankLinkBanner()->isHidden());
}

TEST_F(InvoicesListScreenTest, BulkControlsActOnTheSelectedRecordsShown)
{
    // Due on 10 May and so overdue on 2 June, this one appears under both Outstanding and Overdue.
    listed("a", "Acme", 10, QDate(2025, 5, 1), InvoiceStatus::outstanding, QDate(2025, 5, 10));
    listed("b", "Bramble", 20, QDate(2025, 5, 1));
    listed("c", "Corvid", 30, QDate(2025, 5, 1));
    listed("p", "Dram", 5, QDate(2025, 5, 1), InvoiceStatus::paid);
    const auto screen = openScreen();
    screen->toggleSelectMode();
    screen->selectAll();
    // Every tab's records, the overdue one counted once.
    EXPECT_EQ(screen->selectedCountLabel()->text(), "4 selected");
    EXPECT_EQ(screen->selectAllButton()->text(), "Deselect all");
    // Clears the selection only; select mode is left by other routes.
    screen->deselectAll();
    EXPECT_TRUE(screen->selectMode());
    for (const char* id : {"a", "b", "c"})
        screen->setSelected(id, true);
    // The paid invoice is left out this time, so all three selected can be paid.
    EXPECT_EQ(screen->payButton()->text(), "Pay 3");

    // The search hides two of the three selected. The label and the button count only what is both
    // selected and shown, because that is what the action will touch.
    screen->setSearch("bram");
    EXPECT_EQ(screen->selectedCountLabel()->text(), "1 selected");
    EXPECT_EQ(screen->payButton()->text(), "Pay 1");
    // Passes the payment details directly, which skips the dialog.
    await(screen->payVisibleSelected({QDateTime(QDate(2025, 6, 1), QTime(0, 0)), PaymentMethod::cheque, "CHQ"}));
    EXPECT_TRUE(messages("1 invoice").contains("1 invoice marked as paid"));
    EXPECT_TRUE(waitForStatus("b", InvoiceStatus::paid));
    EXPECT_EQ(listedInvoice("a")->status, InvoiceStatus::outstanding);
    EXPECT_EQ(listedInvoice("c")->status, InvoiceStatus::outstanding);
    // The hidden ones stay selected, untouched.
    EXPECT_EQ(screen->selectedIds(), (QSet<QString>{"a", "c"}));
    // Two ids are still selected, so select mode goes on. Compare the deletion below, which
    // empties the selection.
    EXPECT_TRUE(screen->selectMode());

    // With the search cleared both hidden ones are shown again, and taking out the first leaves
    // one to delete.
    screen->setSearch("");
    screen->setSelected("a", false);
    EXPECT_EQ(screen->deleteButton()->text(), "Delete 1");
    await(screen->deleteVisibleSelected());
    EXPECT_TRUE(messages("Deleted").contains("Deleted 1 invoices"));
    EXPECT_TRUE(processUntil([&] { return !listedInvoice("c"); }));
    // The record is checked in the store as well, since a list could drop it while the document
    // remained.
    EXPECT_FALSE(document("invoices/c").contains("id"));
    EXPECT_TRUE(listedInvoice("a").has_value());
    // Nothing is selected after this, so the screen leaves select mode by itself.
    EXPECT_FALSE(screen->selectMode());
}

TEST_F(InvoicesListScreenTest, AFailedPaymentKeepsTheSelection)
{
    listed("a", "Acme", 10, QDate(2025, 5, 1));
    const auto screen = openScreen();
    screen->toggleSelectMode();
    screen->setSelected("a", true);
    // Set after seeding and before the payment, so the first write refused is the screen's own.
    refusing->refuse("invoices/");
    await(screen->payVisibleSelected({QDateTime(QDate(2025, 6, 1), QTime(0, 0)), PaymentMethod::bacs, std::nullopt}));
    EXPECT_TRUE(messages("Payment failed").contains("Payment failed: " + test::RefusingStore::kRefused));
    // The selection and an enabled button let the user try again without choosing the invoices
    // anew.
    EXPECT_EQ(screen->selectedIds(), QSet<QString>{"a"});
    EXPECT_TRUE(screen->payButton()->isEnabled());
}

// Needs no store or device: the count and the date are given to the dialog, and details() reads
// its fields back.
TEST(InvoicesBulkPaymentDialog, AnswersTheDateMethodAndTrimmedReference)
{
    payables::BulkPaymentDialog dialog(1, QDateTime(QDate(2025, 6, 2), QTime(10, 0)));
    EXPECT_EQ(dialog.windowTitle(), "Pay 1 invoice");
    EXPECT_EQ(dialog.payButton()->text(), "Pay 1 invoice");
    // The date is shown day first and the time of day is left out.
    EXPECT_EQ(dialog.dateField()->text(), "02/06/2025");
    QStringList methods;
    for (int i = 0; i < dialog.methodChoice()->count(); ++i)
        methods.append(dialog.methodChoice()->itemText(i));
    EXPECT_EQ(methods, (QStringList{"BACS", "CARD", "CHEQUE", "OTHER"}));
    // Untouched, the dialog answers BACS and no reference at all, rather than an empty one.
    EXPECT_EQ(dialog.details().method, PaymentMethod::bacs);
    EXPECT_EQ(dialog.details().reference, std::nullopt);
    // The outer spaces go and the one inside stays: REF 7.
    dialog.referenceField()->setText("  REF 7 ");
    // Index 2 is CHEQUE in the order checked above.
    dialog.methodChoice()->setCurrentIndex(2);
    EXPECT_EQ(dialog.details().reference, QStringLiteral("REF 7"));
    EXPECT_EQ(dialog.details().method, PaymentMethod::cheque);
    EXPECT_EQ(payables::BulkPaymentDialog(3, QDateTime::currentDateTime()).windowTitle(), "Pay 3 invoices");
}

TEST_F(InvoicesListScreenTest, TheReportAndTheImportOpenAsPagesAndCloseBack)
{
    listed("part", "Acme", 500, QDate(2025, 5, 1), InvoiceStatus::partiallyPaid, QDate(2025, 5, 1));
    putPayment("part", paymentOf("p1", 200));
    // Putting the payment does not wait, so this does: 500 less 200 leaves £300, held as 30000
    // pence.
    EXPECT_TRUE(processUntil([&] { return container->read(openBalancesProvider).owedPence.value("part") == 30000; }));
    const auto screen = openScreen();
    // The banner adds up what is still owed, so it shows 300 and not the invoice's full 500.
    EXPECT_EQ(screen->summaryBanner()->text(), "Total outstanding: £300.00");
    // The page comes back as a general type, and the cast gives null if a different page was
    // opened.
    auto* report = qobject_cast<payables::FinanceApAgingScreen*>(screen->openAgingReport());
    ASSERT_TRUE(report);
    // Part paid: aged at what is still owed.
    EXPECT_EQ(report->report().buckets[2].totalPence, 30000); // 32 days past due on 2 June
    // One supplier owes, so there is one section, and its total agrees with the bucket.
    ASSERT_EQ(report->report().sections.size(), 1);
    EXPECT_EQ(report->report().sections[0].totalPence, 30000);
    // Emitted by hand in place of a click, to return to the list before the next page opens.
    emit report->backRequested();
    auto* wizard = qobject_cast<payables::FinanceInvoiceImportScreen*>(screen->openImport());
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->title(), "Upload CSV");
    wizard->loadFile("");
    EXPECT_EQ(wizard->uploadError()->text(), "The file is empty.");
    emit wizard->closeRequested();
    // isVisible() also needs every parent to be visible, so this shows that the list itself is
    // back after both pages.
    EXPECT_TRUE(screen->tabList(FinanceInvoicesScreen::outstandingTab)->isVisible());
}

} // namespace

namespace {

TEST_F(InvoicesListScreenTest, TheAgedReportLeavesOutReceiptsAndPaidInvoices)
{
    listed("paid", "Acme", 10, QDate(2025, 5, 1), InvoiceStatus::paid);
    listed("receipt", "Water Co", 10, QDate(2025, 5, 1), InvoiceStatus::outstanding, QDate(2025, 5, 1), InvoiceType::expenseReceipt);
    // Neither seeded record belongs in the report, so it has to show its empty state, with the
    // four totals still present at zero.
    payables::FinanceApAgingScreen empty(*container, &window);
    QStringList totals;
    for (const QLabel* label : empty.summaryStrip()->findChildren<QLabel*>("agingBucketTotal"))
        totals.append(label->text());
    EXPECT_EQ(totals, (QStringList{"£0.00", "£0.00", "£0.00", "£0.00"}));
    ASSERT_TRUE(empty.sections()->widget()->findChild<QLabel*>("agingEmpty"));
    EXPECT_EQ(empty.sections()->widget()->findChild<QLabel*>("agingEmpty")->text(), "No outstanding invoices");
    // Without a preset chosen the report is drawn up as at today.
    EXPECT_EQ(empty.asAtLabel()->text(), "As at 02/06/2025");

    // Dated after the as-at day, still listed, by its due date.
    listed("later", "Acme", 25, QDate(2025, 6, 10), InvoiceStatus::outstanding, QDate(2025, 5, 20));
    payables::FinanceApAgingScreen report(*container, &window);
    // From 2 June the end of last month is 31 May. The due date of 20 May is then 11 days past,
    // which puts the £25, or 2500 pence, in the bucket for 1 to 30 days.
    report.choosePreset(AsAtPreset::endLastMonth);
    EXPECT_EQ(report.asAtLabel()->text(), "As at 31/05/2025");
    // The chips act as one choice: picking this preset takes the check off today.
    EXPECT_TRUE(report.presetChip(AsAtPreset::endLastMonth)->isChecked());
    EXPECT_FALSE(report.presetChip(AsAtPreset::today)->isChecked());
    EXPECT_EQ(report.report().buckets[1], (AgingBucketSummary{AgingBucket::days1to30, 2500, 1}));
    // The paid invoice and the receipt stay out here as well, so only the supplier of the later
    // invoice has a section.
    EXPECT_EQ(report.findChildren<QWidget*>("agingSupplierSection").size(), 1);
}

} // namespace
