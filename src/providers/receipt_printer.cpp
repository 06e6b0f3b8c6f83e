/*
 * Sends small jobs to the receipt printer over the network: a test page, the cash drawer command
 * and a connection check. Each call reads the printer's address from the settings anew, so a
 * changed address applies to the next job without rebuilding the printer object.
 */
#include "providers/receipt_printer.h"

#include "providers/branding_provider.h"
#include "providers/device_settings.h"
#include "services/escpos_builder.h"
#include "services/receipt_layouts.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<NetworkPrinter> networkPrinterProvider(
    QStringLiteral("networkPrinterProvider"), [](state::Ref&) { return NetworkPrinter(); });

const state::Provider<std::shared_ptr<ReceiptPrinter>> receiptPrinterProvider(
    QStringLiteral("receiptPrinterProvider"), [](state::Ref& ref) {
        return std::make_shared<ReceiptPrinter>(ref.container(), ref.read(networkPrinterProvider));
    });

QString ReceiptPrinter::host() const { return container_.read(receiptPrinterHostProvider); }

// An address of spaces alone counts as not configured.
bool ReceiptPrinter::isConfigured() const { return !host().trimmed().isEmpty(); }

QCoro::Task<PrintResult> ReceiptPrinter::printTest() const
{
    const QString address = host();
    const ReceiptWidth width = container_.read(receiptPrinter58mmProvider) ? ReceiptWidth::mm58 : ReceiptWidth::mm80;
    // The page is given the address and width in use, so the print reflects the settings it was
    // made with.
    const QByteArray page = buildPrinterTestPage(container_.read(brandingProvider).shopName, address, width);
    return network_.send(page, address);
}

QCoro::Task<PrintResult> ReceiptPrinter::openDrawer() const
{
    // The builder needs a width, though this job holds only the drawer command and no text.
    EscPosBuilder pulse(ReceiptWidth::mm80);
    pulse.openDrawer();
    return network_.send(pulse.build(), host());
}

QCoro::Task<PrintResult> ReceiptPrinter::testConnection() const { return network_.ping(host()); }

} // namespace ravelin
