/*
 * Lays out receipts, gift cards, settlements and test pages as printer bytes and sends them to the
 * address in this device's settings. The methods are plain functions, not coroutines: they collect
 * the settings, build the bytes and return the task of the network printer. They do not check that
 * an address is set, so callers ask isConfigured first where that matters.
 */
#include "providers/pos/receipt_printer.h"

#include "providers/branding_provider.h"
#include "providers/device_providers.h"
#include "providers/kernel_settings.h"
#include "providers/pos/pos_settings.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<NetworkPrinter> networkPrinterProvider(
    QStringLiteral("networkPrinterProvider"), [](state::Ref&) { return NetworkPrinter(); });

// The transport is read once here; the settings need no watch because each call reads them afresh.
const state::Provider<std::shared_ptr<ReceiptPrinter>> receiptPrinterProvider(
    QStringLiteral("receiptPrinterProvider"), [](state::Ref& ref) {
        return std::make_shared<ReceiptPrinter>(ref.container(), ref.read(networkPrinterProvider));
    });

QString ReceiptPrinter::host() const { return container_.read(receiptPrinterHostProvider); }

ReceiptWidth ReceiptPrinter::width() const
{
    return container_.read(receiptPrinter58mmProvider) ? ReceiptWidth::mm58 : ReceiptWidth::mm80;
}

QString ReceiptPrinter::shopName() const { return container_.read(brandingProvider).shopName; }

QDateTime ReceiptPrinter::now() const { return container_.read(clockProvider)(); }

// An address made up only of spaces counts as not set.
bool ReceiptPrinter::isConfigured() const { return !host().trimmed().isEmpty(); }

QCoro::Task<PrintResult> ReceiptPrinter::printSale(const PaidSale& sale) const
{
    const QByteArray slip = buildSaleReceipt(sale, shopName(), container_.read(vatNumberProvider), now(), width());
    return network_.send(slip, host());
}

QCoro::Task<PrintResult> ReceiptPrinter::printGiftCard(const PaidSale& sale) const
{
    return network_.send(buildGiftCardReceipt(sale, shopName(), now(), width()), host());
}

QCoro::Task<PrintResult> ReceiptPrinter::printSettlement(
    const PosSettlement& settlement, const std::optional<QString>& staffName) const
{
    return network_.send(buildSettlementReceipt(settlement, shopName(), staffName, now(), width()), host());
}

QCoro::Task<PrintResult> ReceiptPrinter::printTest() const
{
    // Read once, so the address printed on the page is the one it was sent to.
    const QString address = host();
    return network_.send(buildPrinterTestPage(shopName(), address, width()), address);
}

QCoro::Task<PrintResult> ReceiptPrinter::openDrawer() const
{
    // The builder wants a width, but a pulse has no text to lay out, so the paper setting is not
    // consulted.
    EscPosBuilder pulse(ReceiptWidth::mm80);
    pulse.openDrawer();
    return network_.send(pulse.build(), host());
}

QCoro::Task<PrintResult> ReceiptPrinter::testConnection() const { return network_.ping(host()); }

} // namespace ravelin
