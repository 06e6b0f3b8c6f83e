#include "models/payables/bank_ledger_entry.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "screens/finance/invoices/invoices_screen.h"
#include "widgets/busy_button.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/wait.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;
using payables::FinanceInvoicesScreen;

namespace {

enum class ListBackend { Local, Cloud };

const QDateTime kListPaidOn(QDate(2025, 3, 5), QTime(0, 0));

// Two devices of the shop, on two instances of the embedded store over one file or on
// the fake cloud database; device B shows the invoices list.
class InvoicesListTwoDevices : public ::testing::TestWithParam<ListBackend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        if (GetParam() == ListBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.filePath("cloud"));
        start(a, "device-a");
        start(b, "device-b");
        window.resize(1000, 800);
        window.show();
    }
    void TearDown() override
    {
        delete list;
        b.stop();
        a.stop();
    }
    void start(test::SecondDevice& slot, const QString& name)
    {
        const auto store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
        slot.start({store, kStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(
                    authServiceProvider, std::make_shared<platform::EmbeddedAuthService>(dir.filePath(name + ".sqlite"), name))}});
    }
    static InvoicesNotifier& invoices(test::SecondDevice& slot) { return slot.container().notifier(invoicesProvider); }
    static std::optional<Invoice> listed(test::SecondDevice& slot, const QString& id)
    {
        for (const Invoice& invoice : slot.container().read(invoicesProvider)) {
            if (invoice.id == id)
                return invoice;
        }
        return std::nullopt;
    }
    Invoice created(const QString& number, double amount)
    {
        Invoice invoice = Invoice::create({.invoiceDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0)), .supplierId = "s1",
            .supplierName = "Acme", .amount = amount, .invoiceNumber = number});
        await(invoices(a).create(invoice));
        EXPECT_TRUE(processUntil([&] { return listed(b, invoice.id).has_value(); }, 10000));
        return invoice;
    }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::SecondDevice a;
    test::SecondDevice b;
    QWidget window;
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
    const auto tabsOf = [&] {
        return QStringList{list->tabBar()->tabText(0), list->tabBar()->tabText(1), list->tabBar()->tabText(2)};
    };
    ASSERT_TRUE(processUntil([&] { return tabsOf() == QStringList{"Outstanding (4)", "Overdue (0)", "Paid (0)"}; }, 10000));

    // A pays three in one go while B shows the list.
    await(invoices(a).bulkRecordPayment({one.id, two.id, three.id}, PaymentMethod::bacs, kListPaidOn, QStringLiteral("RUN-1")));
    EXPECT_TRUE(processUntil([&] { return tabsOf() == QStringList{"Outstanding (1)", "Overdue (0)", "Paid (3)"}; }, 10000))
        << tabsOf().join(", ").toStdString();

    // B deletes one of the paid ones; it goes from A's list with its payment.
    list->toggleSelectMode();
    list->setSelected(two.id, true);
    EXPECT_EQ(list->deleteButton()->text(), "Delete 1");
    await(list->deleteVisibleSelected());
    EXPECT_TRUE(processUntil([&] { return !listed(a, two.id).has_value(); }, 10000));
    EXPECT_TRUE(listed(a, one.id).has_value());
    EXPECT_TRUE(listed(a, spare.id).has_value());
    EXPECT_TRUE(await(a.container().read(invoiceRepositoryProvider)->getPayments(two.id)).isEmpty());
    EXPECT_TRUE(processUntil([&] { return tabsOf() == QStringList{"Outstanding (1)", "Overdue (0)", "Paid (2)"}; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Backends, InvoicesListTwoDevices, ::testing::Values(ListBackend::Local, ListBackend::Cloud),
    [](const ::testing::TestParamInfo<ListBackend>& info) { return info.param == ListBackend::Local ? "Local" : "Cloud"; });

} // namespace
