#pragma once

#include "state/notifier.h"
#include "state/provider.h"

#include <QString>

#include <optional>

namespace ravelin {

enum class StripeTerminalStatus { notConnected, connecting, connected, collectingPayment, confirming };

// The card reader's state as the rest of the application sees it. The desktop till
// takes cards on a separate terminal, so here no reader ever connects.
struct StripeTerminalState {
    StripeTerminalStatus status = StripeTerminalStatus::notConnected;
    std::optional<QString> connectedReader;

    bool operator==(const StripeTerminalState&) const = default;

    bool paymentBusy() const
    {
        return status == StripeTerminalStatus::collectingPayment || status == StripeTerminalStatus::confirming;
    }
    bool readerConnected() const { return status == StripeTerminalStatus::connected && connectedReader.has_value(); }
};

class StripeTerminalNotifier : public state::Notifier<StripeTerminalState> {
    Q_OBJECT
public:
    StripeTerminalState build(state::Ref&) override { return {}; }
    void update(StripeTerminalState next) { setState(std::move(next)); }
};

extern const state::NotifierProvider<StripeTerminalNotifier> stripeTerminalProvider;

} // namespace ravelin
