#pragma once

#include "models/pos/pos_cart.h"
#include "models/pos/pos_live_models.h"
#include "models/pos/pos_payment.h"
#include "platform/one_shot_timer.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class FirestorePosLiveRepository;

// Keeps this till's customer display document in step with the sale: it follows the
// cart (one write 400 ms after the last of a burst of changes, none for a cart already
// sent), publishes the payment stage and the paid sale when the sale road asks, and
// answers the display: the customer's e-mail goes into the cart, a print request is
// printed through the system print dialog once per id. With the setting "This till
// drives a customer display" off, or without a store id, it writes nothing. It has no
// value of its own; the shell keeps it alive while shown.
class CustomerDisplayPublisher : public state::Notifier<std::monostate> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{400};

    ~CustomerDisplayPublisher() override;

    std::monostate build(state::Ref& ref) override;

    // The sale road's calls; each returns at once and its write's failure is not the
    // caller's. A cart change not yet published is dropped by the first two.
    void publishPaymentStage(PosPaymentStage stage, std::optional<PosPaymentMethod> method = std::nullopt);
    // The completed sale with the cart as it stood before it was cleared; the cleared
    // cart then leaves the display on the paid sale until the next sale's first line.
    void publishPaid(const PosLiveReceipt& receipt, const PosCartState& cart);
    // The order's status page, found after the paid sale was shown: added to its receipt
    // block while the display still shows that sale; otherwise nothing is written.
    void addOrderStatusUrl(const QString& orderName, const QString& url);
    // Puts the current cart back on the display after a failed completion.
    void showBasket();

private:
    bool enabled() const;
    // The repository to write with, or none without a store id.
    std::shared_ptr<FirestorePosLiveRepository> writer() const;
    QString tillId() const;
    QString tillName() const;
    void onCartChanged();
    void flush(const PosCartState& cart);
    void handleSession(const std::optional<PosLiveSession>& session);
    void fulfilPrint(const PosLiveSession& session);
    const QString& ensureSession();

    state::ProviderContainer* container_ = nullptr;
    std::unique_ptr<platform::OneShotTimer> debounce_;
    std::optional<QString> sessionId_;
    bool startNewSession_ = false;
    std::optional<QString> lastSent_;
    // The address last put into the cart from the display, with the session it came in.
    struct AppliedEmail {
        QString sessionId;
        QString email;
        bool operator==(const AppliedEmail&) const = default;
    };
    std::optional<AppliedEmail> lastAppliedEmail_;
    std::optional<QString> lastPrintRequestId_;
    // The receipt block of the paid sale shown, until the next sale starts.
    std::optional<PosLiveReceipt> paidReceipt_;
};

extern const state::NotifierProvider<CustomerDisplayPublisher> customerDisplayPublisherProvider;

// This till's own display document, live, while the setting is on and a store id is
// set; otherwise no document. A document that cannot be decoded leaves a breadcrumb and
// an error that keeps the last session decoded.
extern const state::StreamProvider<std::optional<PosLiveSession>> tillLiveDocProvider;

// The paired display showed a sign of life within 100 seconds; checked on every
// change of the document and every 15 seconds while something watches it.
extern const state::Provider<bool> customerDisplayConnectedProvider;

} // namespace ravelin
