/*
 * Keeps the card reader's state for the till and turns payment failures into text for staff.
 * Updates, the reset after a payment and a switch of test mode all go through apply, which sets
 * the state and then brings the wake lock into line with it. The saved reader is loaded from
 * preferences in a later turn of the event loop, after the build. The error functions work in two
 * steps: an exception becomes plain text, and known phrases in that text choose the message.
 */
#include "providers/pos/card_reader_provider.h"

#include "platform/crash_log.h"
#include "platform/preferences.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/platform_providers.h"
#include "providers/shell/till_idle_providers.h"
#include "services/online_store/shopify_exception.h"
#include "services/pos/gift_card_maybe_issued.h"
#include "services/shell/wakelock_coordinator.h"
#include "state/provider_container.h"

#include <QDebug>
#include <QMetaObject>

namespace ravelin {

namespace {

// An empty value means "leave as it is", so a change needs to name only the fields it touches.
template <typename T>
void replaceIf(T& field, const std::optional<T>& value)
{
    if (value)
        field = *value;
}

// For a field that can itself be empty, an empty value cannot mean both keep and clear, so
// clearing has its own flag. The flag wins over a value given with it.
template <typename T>
void replaceIf(std::optional<T>& field, const std::optional<T>& value, bool clear = false)
{
    if (clear)
        field.reset();
    else if (value)
        field = value;
}

bool containsAny(const QString& text, std::initializer_list<QLatin1String> parts)
{
    for (const QLatin1String part : parts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

QString withoutPrefix(QString text, QLatin1String prefix)
{
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

} // namespace

const QString StripeTerminalNotifier::kWakeLockReason = QStringLiteral("stripe_reader");

const state::NotifierProvider<StripeTerminalNotifier> stripeTerminalProvider(QStringLiteral("stripeTerminalProvider"));

StripeTerminalState StripeTerminalState::copyWith(const StripeTerminalChange& change) const
{
    StripeTerminalState next = *this;
    replaceIf(next.status, change.status);
    replaceIf(next.discoveredReaders, change.discoveredReaders);
    replaceIf(next.connectedReader, change.connectedReader, change.clearReader);
    replaceIf(next.errorMessage, change.errorMessage, change.clearError);
    replaceIf(next.lastPaymentIntentId, change.lastPaymentIntentId);
    replaceIf(next.updateProgress, change.updateProgress, change.clearUpdateProgress);
    replaceIf(next.readerMessage, change.readerMessage, change.clearReaderMessage);
    replaceIf(next.tapToPaySupported, change.tapToPaySupported);
    replaceIf(next.tapToPayDiagnostic, change.tapToPayDiagnostic, change.clearTapToPayDiagnostic);
    return next;
}

// Tap to pay needs no serial and drops one that was stored. A bluetooth reader without a serial,
// or an unknown kind, counts as no saved reader.
std::optional<SavedReader> SavedReader::fromPreferences(const QString& kind, const QString& serial)
{
    if (kind == QLatin1String("tapToPay"))
        return SavedReader{Kind::tapToPay, QString()};
    if (kind == QLatin1String("bluetooth") && !serial.isEmpty())
        return SavedReader{Kind::bluetooth, serial};
    return std::nullopt;
}

StripeTerminalState StripeTerminalNotifier::build(state::Ref& ref)
{
    // Kept for the later reads of the preferences and the wake lock coordinator, which happen
    // outside the build.
    container_ = &ref.container();
    ref.onDispose([this] { releaseWakelock(); });
    // A change of the test mode, including the stored value replacing the built-in
    // default as the settings load, makes every reader state of the old mode stale.
    ref.listen(stripeTestModeProvider, [this](const std::optional<bool>& previous, const bool& next) {
        // Without a previous value this is the first report of the mode, not a switch, and the
        // state is kept.
        if (previous && *previous != next)
            onModeChanged();
    });
    return {};
}

// The queued call has this object as its context, so Qt drops it if the notifier is destroyed
// first.
void StripeTerminalNotifier::didBuild(state::Ref&)
{
    // The saved reader is read once the holder exists; starting that reader belongs to
    // an in-app card reader, which this till does not have.
    QMetaObject::invokeMethod(this, [this] { loadSavedReader(); }, Qt::QueuedConnection);
}

void StripeTerminalNotifier::update(StripeTerminalState next) { apply(std::move(next)); }

void StripeTerminalNotifier::resetAfterPayment()
{
    // Only the status and the error change; the connected reader and the last payment intent stay,
    // unlike after a switch of mode, which drops the whole state.
    apply(state().copyWith({.status = StripeTerminalStatus::uninitialized, .clearError = true}));
}

QCoro::Task<> StripeTerminalNotifier::cancelCollectPayment()
{
    qDebug().noquote() << QStringLiteral("[POS-PAY] cancelCollectPayment requested");
    co_return;
}

// The state must be set first, because the wake lock is worked out from the state as it now
// stands.
void StripeTerminalNotifier::apply(StripeTerminalState next)
{
    setState(std::move(next));
    refreshReaderWakelock();
}

void StripeTerminalNotifier::onModeChanged() { apply({}); }

void StripeTerminalNotifier::loadSavedReader()
{
    if (savedReaderLoaded_ || savedReader_)
        return;
    // Set before the read, so a failed read is not tried again.
    savedReaderLoaded_ = true;
    try {
        const std::shared_ptr<platform::Preferences> prefs = container_->read(preferencesProvider);
        savedReader_ = SavedReader::fromPreferences(prefs->getString(QStringLiteral("stripe_reader_kind")).value_or(QString()),
            prefs->getString(QStringLiteral("stripe_reader_serial")).value_or(QString()));
    } catch (...) {
        // Without readable preferences no reader is remembered; nothing depends on it here.
        savedReader_.reset();
    }
}

void StripeTerminalNotifier::refreshReaderWakelock()
{
    // A non-null wakelock_ means the lock is held. Comparing it with what is wanted makes a run of
    // states that all want the lock acquire it once and release it once.
    const bool wanted = state().wantsWakeLock();
    if (wanted == bool(wakelock_))
        return;
    if (!wanted) {
        releaseWakelock();
        return;
    }
    try {
        wakelock_ = container_->read(wakelockCoordinatorProvider);
        wakelock_->acquire(kWakeLockReason);
    } catch (...) {
        // The pointer was set before acquire threw, so it is cleared to mean "not held" again; the
        // next state that wants the lock then retries. The failure is only logged, so the state
        // change itself still stands.
        wakelock_.reset();
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("stripe-reader-wakelock"));
    }
}

void StripeTerminalNotifier::releaseWakelock()
{
    if (!wakelock_)
        return;
    // Must be the same reason that acquire was given. The null check above makes a second call,
    // such as the one on dispose, do nothing.
    wakelock_->release(kWakeLockReason);
    wakelock_.reset();
}

QString terminalErrorText(std::exception_ptr failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const ShopifyException& e) {
        return e.text();
    } catch (const GiftCardMaybeIssuedException& e) {
        return e.message();
    } catch (...) {
        // The prefix marks a general failure; friendlyTerminalError strips it again before the
        // text is shown.
        return QStringLiteral("Exception: ") + errorMessage(std::current_exception());
    }
}

// The first matching group wins, so the order matters: a text with both "cancel" and "network" is
// reported as cancelled. Matching is done in lower case, while the fallback at the end keeps the
// original capitals.
QString friendlyTerminalError(const QString& textForm)
{
    const QString lower = textForm.toLower();
    if (lower.contains(QLatin1String("cancel")))
        return QStringLiteral("Payment cancelled — no money was taken. You can try again.");
    // Tested before the network group, so "network error retrieving connection token" gets this
    // wider list of things to check.
    if (containsAny(lower, {QLatin1String("connectiontokenprovider"), QLatin1String("retrieving connection token"),
                               QLatin1String("connection token")}))
        return QStringLiteral("Couldn't start a card-reader session (connection token failed). Check: you are "
                              "signed in, the device is online, and the Stripe live/test keys are set up for the "
                              "current mode. Then try again. (Test vs live mode is in Settings → POS & Bar.)");
    if (containsAny(lower, {QLatin1String("socketexception"), QLatin1String("failed host lookup"), QLatin1String("network")}))
        return QStringLiteral(
            "Network problem reaching the card-payment service. Check the internet connection and try again.");
    if (containsAny(lower, {QLatin1String("not authenticated"), QLatin1String("unauthenticated"), QLatin1String("401")}))
        return QStringLiteral("Not signed in to the payment service. Sign out and back in, then try again.");
    // "Exception: " is removed first, then "StateError: ", each once: "Exception: StateError:
    // Reader busy" becomes "Reader busy", but with the two the other way round "Exception: " would
    // stay.
    QString text = withoutPrefix(withoutPrefix(textForm, QLatin1String("Exception: ")), QLatin1String("StateError: "));
    // Keeps the first line only. A break at position 0 is not cut, since that would leave nothing;
    // trimming removes it instead.
    if (const qsizetype lineBreak = text.indexOf(u'\n'); lineBreak > 0)
        text.truncate(lineBreak);
    return text.trimmed();
}

QString friendlyTerminalError(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Error& e) {
        // An Error's message is shown as it stands, without the phrase matching. Other exceptions
        // fall through the empty handler to the text route below, and a null failure ends there as
        // an empty string.
        return e.message();
    } catch (...) {
    }
    return friendlyTerminalError(terminalErrorText(failure));
}

} // namespace ravelin
