/*
 * Follows one invoices list on device B while device A pays in bulk, then deletes from B and looks
 * at A. The tab labels serve as the measure: they carry the counts, so each step is done when the
 * three labels match. Four invoices are made so that one, the spare, shows that neither step
 * touches a record it was not given.
 */
#include "providers/payables/invoices_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/platform_providers.h"
#include "screens/finance/invoices/invoice_two_devices.h"
#include "screens/finance/invoices/invoices_screen.h"
#include "widgets/busy_button.h"
#include "support/wait.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using payables::FinanceInvoicesScreen;

namespace {

const QDateTime kListPaidOn(QDate(2025, 3, 5), QTime(0, 0));

// Device B shows the invoices list.
class InvoicesListTwoDevices : public test::InvoiceTwoDevices {
protected:
    // The list uses B's container, so it is deleted before the devices stop.
    void closeScreens() override { delete list; }

    FinanceInvoicesScreen* list = nullptr;
};

TEST_P(InvoicesListTwoDevices, ABulkPaymentMovesTheOtherListsTabsAndItsDeleteReachesTheFirst)
{
    const Invoice one = created("INV-1", 10);
    const Invoice two = created("INV-2", 20);
    const Invoice three = created("INV-3", 30);
    const Invoice spare = created("INV-4", 40);
    list = new FinanceInvoicesScreen(b.container(), &window);
    list->show();
    // Reads the labels at each call, so a wait sees them change.
    const auto tabsOf = [&] {
        return QStringList{list->tabBar()->tabText(0), list->tabBar()->tabText(1), list->tabBar()->tabText(2)};
    };
    // B has to show all four before A pays, or the later counts would not prove a move between
    // tabs.
    ASSERT_TRUE(processUntil([&] { return tabsOf() == QStringList{"Outstanding (4)", "Overdue (0)", "Paid (0)"}; }, 10000));

    // A pays three in one go while B shows the list.
    await(invoices(a).bulkRecordPayment({one.id, two.id, three.id}, PaymentMethod::bacs, kListPaidOn, QStringLiteral("RUN-1")));
    // Three of the four move from Outstanding to Paid and the spare stays behind.
    EXPECT_TRUE(processUntil([&] { return tabsOf() == QStringList{"Outstanding (1)", "Overdue (0)", "Paid (3)"}; }, 10000))
        << tabsOf().join(", ").toStdString();

    // B deletes one of the paid ones; it goes from A's list with its payment.
    list->toggleSelectMode();
    list->setSelected(two.id, true);
    EXPECT_EQ(list->deleteButton()->text(), "Delete 1");
    await(list->deleteVisibleSelected());
    // The deletion is made on B and awaited on A, the opposite direction to the payment.
    EXPECT_TRUE(processUntil([&] { return !listed(a, two.id).has_value(); }, 10000));
    EXPECT_TRUE(listed(a, one.id).has_value());
    EXPECT_TRUE(listed(a, spare.id).has_value());
    // The payment lives in a record of its own, so it is checked apart from the invoice.
    EXPECT_TRUE(await(a.container().read(invoiceRepositoryProvider)->getPayments(two.id)).isEmpty());
    // B's own counts follow too: Paid falls from 3 to 2 and Outstanding keeps the spare.
    EXPECT_TRUE(processUntil([&] { return tabsOf() == QStringList{"Outstanding (1)", "Overdue (0)", "Paid (2)"}; }, 10000));
}

// Repeats the test for the shared file and for the fake cloud database.
INSTANTIATE_TEST_SUITE_P(Backends, InvoicesListTwoDevices,
    ::testing::Values(test::InvoiceBackend::Local, test::InvoiceBackend::Cloud), test::invoiceBackendName);

} // namespace
