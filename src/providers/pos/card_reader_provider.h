#pragma once

#include "state/notifier.h"
#include "state/provider.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class WakelockCoordinator;

enum class StripeTerminalStatus { uninitialized, connectingReader, connected, collectingPayment, confirming };

// What copyWith changes: each value given replaces its field; a flag makes its field
// absent whatever value is given with it. The status, the reader list, the last
// payment intent and tap-to-pay support cannot be made absent.
struct StripeTerminalChange {
    std::optional<StripeTerminalStatus> status;
    std::optional<QStringList> discoveredReaders;
    std::optional<QString> connectedReader;
    std::optional<QString> errorMessage;
    std::optional<QString> lastPaymentIntentId;
    std::optional<double> updateProgress;
    std::optional<QString> readerMessage;
    std::optional<bool> tapToPaySupported;
    std::optional<QString> tapToPayDiagnostic;
    bool clearError = false;
    bool clearReader = false;
    bool clearReaderMessage = false;
    bool clearTapToPayDiagnostic = false;
    bool clearUpdateProgress = false;
};

// The card reader's state as the rest of the application sees it; a reader is known
// by its label. The desktop till takes cards on a separate terminal, so here no reader
// is ever discovered or connected and the state stays the first one.
struct StripeTerminalState {
    StripeTerminalStatus status = StripeTerminalStatus::uninitialized;
    QStringList discoveredReaders;
    std::optional<QString> connectedReader;
    std::optional<QString> errorMessage;
    std::optional<QString> lastPaymentIntentId;
    std::optional<double> updateProgress;
    std::optional<QString> readerMessage;
    std::optional<bool> tapToPaySupported;
    std::optional<QString> tapToPayDiagnostic;

    bool operator==(const StripeTerminalState&) const = default;

    StripeTerminalState copyWith(const StripeTerminalChange& change) const;

    bool paymentBusy() const
    {
        return status == StripeTerminalStatus::collectingPayment || status == StripeTerminalStatus::confirming;
    }
    bool readerConnected() const { return status == StripeTerminalStatus::connected && connectedReader.has_value(); }
    // The display must stay awake while a reader is connected, connecting or busy.
    bool wantsWakeLock() const { return readerConnected() || paymentBusy() || status == StripeTerminalStatus::connectingReader; }
};

// The reader this device was last set up with, kept in the device preferences
// "stripe_reader_kind" and "stripe_reader_serial" (written by no part of this program).
struct SavedReader {
    enum class Kind { tapToPay, bluetooth };
    Kind kind = Kind::tapToPay;
    QString serial; // a Bluetooth reader's; empty for tap to pay

    bool operator==(const SavedReader&) const = default;

    // "tapToPay", or "bluetooth" with a serial; anything else is no reader.
    static std::optional<SavedReader> fromPreferences(const QString& kind, const QString& serial);
};

// The one holder of the card-reader state, kept for the whole run from its first read.
// It puts the first state back whenever the card test mode changes, and holds the
// wake-lock reason "stripe_reader" while its state wants it.
class StripeTerminalNotifier : public state::Notifier<StripeTerminalState> {
    Q_OBJECT
public:
    static const QString kWakeLockReason;

    StripeTerminalState build(state::Ref& ref) override;

    // Puts the given state in place; an in-app reader would report through this.
    void update(StripeTerminalState next);
    // After every sale: no error, and the status of the reader this holder is
    // connected to, which on this till is none.
    void resetAfterPayment();
    // Stops a card collection in progress; on this till none is ever pending.
    QCoro::Task<> cancelCollectPayment();

    // The reader saved on this device, once the preferences have been read.
    const std::optional<SavedReader>& savedReader() const { return savedReader_; }

protected:
    void didBuild(state::Ref& ref) override;

private:
    void apply(StripeTerminalState next);
    void onModeChanged();
    void loadSavedReader();
    void refreshReaderWakelock();
    void releaseWakelock();

    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<WakelockCoordinator> wakelock_; // while the reason is held
    std::optional<SavedReader> savedReader_;
    bool savedReaderLoaded_ = false;
};

extern const state::NotifierProvider<StripeTerminalNotifier> stripeTerminalProvider;

// The text form of a failure on the road of a sale: the online store's failure reads
// "ShopifyException: " and its message, a gift card that may have been issued reads
// as its message, and any other failure "Exception: " and its message.
QString terminalErrorText(std::exception_ptr failure);

// How the payment screen words a card reader's failure, given its text form: a
// cancellation, a card-reader session, a network problem or a missing sign-in each get
// their own sentence; any other text is shown without its "Exception: " and
// "StateError: " prefixes, cut at its first line break and trimmed.
QString friendlyTerminalError(const QString& textForm);
// A failure on the road of a sale as staff read it: one of the program's own (the
// online store, the settlement, loyalty, the journal: every ravelin::Error) shows its
// own text, so a store's refusal that mentions a cancelled order is never taken for a
// cancelled card; only a card reader's failure is worded as above.
QString friendlyTerminalError(std::exception_ptr failure);

} // namespace ravelin
