#pragma once

#include "models/pos/pos_settlement.h"
#include "models/print_result.h"
#include "services/pos/network_printer.h"
#include "services/pos/receipt_layouts.h"
#include "state/provider.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// This device's network receipt printer. Each call reads the printer address, the paper
// width, the shop name and VAT number and the time from the state container at that
// moment, so a changed setting applies to the next print. Every operation hands back
// the network printer's result and never throws; the bytes are built before the first
// suspension, so a print under way needs neither this object nor the container.
class ReceiptPrinter {
public:
    ReceiptPrinter(state::ProviderContainer& container, NetworkPrinter network)
        : container_(container), network_(network)
    {
    }

    // A printer address is set.
    bool isConfigured() const;

    // The sale's paper slip, with the VAT number when one is set.
    QCoro::Task<PrintResult> printSale(const PaidSale& sale) const;
    // The gift card the sale issued.
    QCoro::Task<PrintResult> printGiftCard(const PaidSale& sale) const;
    // The end-of-day printout, naming the staff member who printed it when given.
    QCoro::Task<PrintResult> printSettlement(
        const PosSettlement& settlement, const std::optional<QString>& staffName) const;
    // A short test page: the heading, the shop name, the paper width, the address, a
    // sample price and item, then a cut.
    QCoro::Task<PrintResult> printTest() const;
    // Only the drawer pulse: no reset, no text, no paper fed.
    QCoro::Task<PrintResult> openDrawer() const;
    // Something answers at the address; no paper is used.
    QCoro::Task<PrintResult> testConnection() const;

private:
    QString host() const;
    ReceiptWidth width() const;
    QString shopName() const;
    QDateTime now() const;

    state::ProviderContainer& container_;
    NetworkPrinter network_;
};

// The transport, on the printer port with the usual waits; tests give one on a port of
// their own with short waits.
extern const state::Provider<NetworkPrinter> networkPrinterProvider;
extern const state::Provider<std::shared_ptr<ReceiptPrinter>> receiptPrinterProvider;

} // namespace ravelin
