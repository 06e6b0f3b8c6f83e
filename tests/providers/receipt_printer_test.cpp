/*
 * Drives the receipt printer service over a real local connection to a fake printer and checks the
 * bytes that arrive. Settings are changed between calls on one running container, which shows that
 * the address and paper width are looked up for each job. Without an address the calls fail with a
 * message and nothing is sent.
 */
#include "support/core/signed_in_store.h"

#include "fakes/fake_printer.h"
#include "providers/branding_provider.h"
#include "providers/device_settings.h"
#include "providers/receipt_printer.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace std::chrono_literals;
using test::await;

namespace {

class ReceiptPrinting : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        // The fake is a member and so exists before SetUp, which makes its port known here. Short
        // timeouts keep a failing connection from stalling the test.
        start({state::overrideWithValue(networkPrinterProvider, NetworkPrinter({fake.port(), 300ms, 300ms}))});
    }
    ReceiptPrinter& printer() { return *container->read(receiptPrinterProvider); }
    // Counts from 1 and waits until that many connections have closed, so the job is complete when
    // read. A missing job comes back as empty bytes.
    QByteArray lastJob(int count)
    {
        EXPECT_TRUE(test::processUntil([&] { return fake.closedCount() == count; }));
        return fake.jobs().value(count - 1);
    }

    fakes::FakePrinter fake;
};

TEST_F(ReceiptPrinting, EachCallReadsTheSettingsOfThatMoment)
{
    container->notifier(receiptPrinterHostProvider).set("127.0.0.1");
    EXPECT_TRUE(printer().isConfigured());
    EXPECT_EQ(await(printer().printTest()), PrintResult::success());
    const QByteArray first = lastJob(1);
    EXPECT_TRUE(first.startsWith(QByteArray::fromHex("1b40")));
    EXPECT_TRUE(first.contains(container->read(brandingProvider).shopName.toUtf8() + "\n"));
    EXPECT_TRUE(first.contains("48 characters"));

    container->notifier(receiptPrinter58mmProvider).set(true);
    EXPECT_EQ(await(printer().printTest()), PrintResult::success());
    EXPECT_TRUE(lastJob(2).contains("32 characters"));

    EXPECT_EQ(await(printer().openDrawer()), PrintResult::success());
    EXPECT_EQ(lastJob(3), QByteArray::fromHex("1b700019fa")) << "the pulse alone: no reset, no paper";

    EXPECT_EQ(await(printer().testConnection()), PrintResult::success());
    EXPECT_EQ(lastJob(4), QByteArray());
}

TEST_F(ReceiptPrinting, WithoutAnAddressNothingIsSent)
{
    EXPECT_FALSE(printer().isConfigured());
    const QString unset = QStringLiteral("No printer address set. Add it in Settings \u2192 Printer.");
    EXPECT_EQ(await(printer().printTest()), PrintResult::failure(unset));
    EXPECT_EQ(await(printer().openDrawer()), PrintResult::failure(unset));
    EXPECT_EQ(await(printer().testConnection()), PrintResult::failure("No printer address set."));
    // Leaves time for a stray connection to arrive before the check.
    test::processFor(50);
    EXPECT_TRUE(fake.jobs().isEmpty());
}

} // namespace
