/*
 * Starts two devices that share data but not sign-in, so a test can act on one and watch the
 * other. Both open the same store path, with the fake cloud database behind it when the parameter
 * asks for one, and each has its own auth file. A test usually makes an invoice with created(),
 * acts through invoices() and polls listed() until the other device has caught up.
 */
#pragma once

#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/payables/invoices_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace ravelin::test {

// The test parameter: Local shares one store file, Cloud adds the fake cloud database.
enum class InvoiceBackend { Local, Cloud };

// Two devices of the shop, on two instances of the embedded store over one file or on
// the fake cloud database, with a window for device A's or B's screens.
class InvoiceTwoDevices : public ::testing::TestWithParam<InvoiceBackend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");
    static inline const QDateTime kInvoicedOn = QDateTime(QDate(2025, 3, 1), QTime(0, 0));

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        // For Local the pointer stays null, and start() passes that null on to deviceStore().
        if (GetParam() == InvoiceBackend::Cloud)
            cloud = makeFakeFirestore(dir.filePath("cloud"));
        start(a, "device-a");
        start(b, "device-b");
        window.resize(1000, 800);
        window.show();
    }
    void TearDown() override
    {
        // Screens go first because they use the devices' containers.
        closeScreens();
        b.stop();
        a.stop();
    }
    // Deletes what the test opened on the devices, before they stop.
    virtual void closeScreens() {}
    void start(SecondDevice& slot, const QString& name)
    {
        // The path is the same for both slots, while each call makes a separate store instance.
        const auto store = deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
        slot.start({store, kStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(
                    authServiceProvider, std::make_shared<platform::EmbeddedAuthService>(dir.filePath(name + ".sqlite"), name))}});
    }
    static InvoicesNotifier& invoices(SecondDevice& slot) { return slot.container().notifier(invoicesProvider); }
    // Searches that device's own list, so the answer for A and B can differ until a change has
    // travelled.
    static std::optional<Invoice> listed(SecondDevice& slot, const QString& id)
    {
        for (const Invoice& invoice : slot.container().read(invoicesProvider)) {
            if (invoice.id == id)
                return invoice;
        }
        return std::nullopt;
    }
    // A supplier invoice created on A, once B lists it.
    Invoice created(const QString& number, double amount)
    {
        Invoice invoice = Invoice::create(
            {.invoiceDate = kInvoicedOn, .supplierId = "s1", .supplierName = "Acme", .amount = amount, .invoiceNumber = number});
        // The wait is on B although A creates, so a test can use the invoice from either side
        // straight away.
        await(invoices(a).create(invoice));
        EXPECT_TRUE(processUntil([&] { return listed(b, invoice.id).has_value(); }, 10000));
        return invoice;
    }

    // Declared first and so destroyed last, after the cloud and the devices that keep files in it.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    SecondDevice a;
    SecondDevice b;
    QWidget window;
};

// Turns the parameter into the readable end of a test name.
inline std::string invoiceBackendName(const ::testing::TestParamInfo<InvoiceBackend>& info)
{
    return info.param == InvoiceBackend::Local ? "Local" : "Cloud";
}

} // namespace ravelin::test
