/*
 * Sends each kind of printout to a fake network printer and checks the bytes that arrive.
 * ReceiptPrinter runs with its network layer pointed at the fake's port; host, paper width and VAT
 * number come from the settings, which tests change between calls on the same container. A call
 * that reaches the fake is one connection and one job, so a test asks for its jobs by running
 * number.
 */
#include "support/core/signed_in_store.h"

#include "fakes/escpos_decoder.h"
#include "fakes/fake_printer.h"
#include "providers/branding_provider.h"
#include "providers/kernel_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/receipt_printer.h"

#include "support/core/paid_sales.h"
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
        // The fake is a member and so already exists when SetUp runs and its port is read. The
        // host is not overridden, so a test must set it before it can print.
        start({state::overrideWithValue(networkPrinterProvider, NetworkPrinter({fake.port(), 300ms, 300ms}))});
    }
    ReceiptPrinter& printer() { return *container->read(receiptPrinterProvider); }
    // count is the number of connections closed since the test began, starting at 1. The job is
    // read only once its connection has closed, when no more bytes can follow. The match is exact,
    // so an extra connection fails the wait.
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
    // 1b 40 is ESC @, the ESC/POS command that resets the printer.
    EXPECT_TRUE(first.startsWith(QByteArray::fromHex("1b40")));
    EXPECT_TRUE(first.contains(container->read(brandingProvider).shopName.toUtf8() + "\n"));
    EXPECT_TRUE(first.contains("48 characters"));

    // The container stays the same, so the next test print must take up the new width by itself.
    container->notifier(receiptPrinter58mmProvider).set(true);
    EXPECT_EQ(await(printer().printTest()), PrintResult::success());
    EXPECT_TRUE(lastJob(2).contains("32 characters"));

    EXPECT_EQ(await(printer().openDrawer()), PrintResult::success());
    EXPECT_EQ(lastJob(3), QByteArray::fromHex("1b700019fa")) << "the pulse alone: no reset, no paper";

    EXPECT_EQ(await(printer().testConnection()), PrintResult::success());
    // The connection is opened and closed without a byte, which still counts as the fourth job.
    EXPECT_EQ(lastJob(4), QByteArray());
}

TEST_F(ReceiptPrinting, EachPrintoutCarriesTheShopItsDetailsAndTheTimeOfTheCall)
{
    container->notifier(receiptPrinterHostProvider).set("127.0.0.1");
    container->notifier(vatNumberProvider).set("GB 123 4567 89");
    const QString shop = container->read(brandingProvider).shopName;
    now = QDateTime(QDate(2026, 12, 16), QTime(18, 30));
    PosSettlement day;
    day.date = "2026-12-16";
    day.cashSalesPence = 4000;

    EXPECT_EQ(await(printer().printSale(test::slipSale(2450, 3000, 550, "#1042", PosPaymentMethod::cash))), PrintResult::success());
    const fakes::Printout sale = fakes::decodeEscPos(lastJob(1));
    EXPECT_EQ(sale.texts().mid(0, 4), (QStringList{shop, "VAT No. GB 123 4567 89", "", "16/12/2026 18:30"}));
    // 6 + 38 + 4 characters fill the 48 columns of the wider paper; 550 pence prints as 5.50.
    EXPECT_TRUE(sale.texts().contains("Change" + QString(38, ' ') + "5.50"));

    container->notifier(receiptPrinter58mmProvider).set(true);
    EXPECT_EQ(await(printer().printGiftCard(test::giftCardSale("ABCDEFGHIJKLMNOP", 2500))), PrintResult::success());
    const QStringList card = fakes::decodeEscPos(lastJob(2)).texts();
    EXPECT_TRUE(card.contains(QString(32, '='))) << "58 mm from the next print on";
    // contains compares whole lines, so this line must end after the third group of four; MNOP is
    // not on it.
    EXPECT_TRUE(card.contains("ABCD EFGH IJKL"));
    EXPECT_TRUE(card.contains("Issued 16/12/2026 18:30"));

    EXPECT_EQ(await(printer().printSettlement(day, QString("Sam"))), PrintResult::success());
    const QStringList settlement = fakes::decodeEscPos(lastJob(3)).texts();
    EXPECT_EQ(settlement.mid(0, 6),
        (QStringList{shop, "END OF DAY", "2026-12-16", QString(32, '='), "Printed 16/12/2026 18:30", "By Sam"}));

    for (const QStringList& printout : {card, settlement})
        EXPECT_FALSE(printout.join('\n').contains("VAT No.")) << "only the sale slip names the VAT number";

    // An empty number drops the whole VAT line rather than printing the label alone.
    container->notifier(vatNumberProvider).set("");
    EXPECT_EQ(await(printer().printSale(test::slipSale(2450, 0, 0, "#1043", PosPaymentMethod::externalCard))), PrintResult::success());
    EXPECT_FALSE(fakes::decodeEscPos(lastJob(4)).texts().join('\n').contains("VAT No."));
}

TEST_F(ReceiptPrinting, WithoutAnAddressNothingIsSent)
{
    EXPECT_FALSE(printer().isConfigured());
    const QString unset = QStringLiteral("No printer address set. Add it in Settings \u2192 Printer.");
    EXPECT_EQ(await(printer().printSale(test::slipSale(100, 0, 0, "#1", PosPaymentMethod::externalCard))), PrintResult::failure(unset));
    EXPECT_EQ(await(printer().printGiftCard(test::giftCardSale("ABCD", 100))), PrintResult::failure(unset));
    EXPECT_EQ(await(printer().printSettlement(PosSettlement{}, std::nullopt)), PrintResult::failure(unset));
    EXPECT_EQ(await(printer().printTest()), PrintResult::failure(unset));
    EXPECT_EQ(await(printer().openDrawer()), PrintResult::failure(unset));
    EXPECT_EQ(await(printer().testConnection()), PrintResult::failure("No printer address set."));
    // Gives a stray connection 50 ms to reach the fake; checking at once could miss it.
    test::processFor(50);
    EXPECT_TRUE(fake.jobs().isEmpty());
}

} // namespace
