#pragma once

#include "models/print_result.h"
#include "services/network_printer.h"
#include "state/provider.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// This device's network receipt printer. Each call reads the printer address, the paper
// width and the shop name from the state container at that moment, so a changed setting
// applies to the next print. Every operation hands back the network printer's result
// and never throws.
class ReceiptPrinter {
public:
    ReceiptPrinter(state::ProviderContainer& container, NetworkPrinter network)
        : container_(container), network_(network)
    {
    }

    // A printer address is set.
    bool isConfigured() const;

    // A short test page: the heading, the shop name, the paper width, the address, a
    // sample price and item, then a cut.
    QCoro::Task<PrintResult> printTest() const;
    // Only the drawer pulse: no reset, no text, no paper fed.
    QCoro::Task<PrintResult> openDrawer() const;
    // Something answers at the address; no paper is used.
    QCoro::Task<PrintResult> testConnection() const;

private:
    QString host() const;

    state::ProviderContainer& container_;
    NetworkPrinter network_;
};

// The transport, on the printer port with the usual waits; tests give one on a port of
// their own with short waits.
extern const state::Provider<NetworkPrinter> networkPrinterProvider;
extern const state::Provider<std::shared_ptr<ReceiptPrinter>> receiptPrinterProvider;

} // namespace ravelin
