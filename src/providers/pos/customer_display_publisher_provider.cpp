/*
 * Mirrors the till's sale into the document a customer display reads, and acts on what the display
 * writes back. Going out, cart changes pass through a debounce into flush, while the payment calls
 * cancel that timer and write at once; coming in, sessions from tillLiveDocProvider reach
 * handleSession. The session id and the new-session flag tie both directions together: they decide
 * when a sale begins and whether a reply belongs to it. Build must run before the other methods,
 * because it supplies the container and the timer.
 */
#include "providers/pos/customer_display_publisher_provider.h"
#include "providers/pos/receipt_actions.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/branding_provider.h"
#include "providers/pos/pos_settings.h"
#include "providers/device_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_repositories.h"
#include "providers/print_dialog_provider.h"
#include "providers/pos/till_receipt_document.h"
#include "providers/store_id_provider.h"
#include "repositories/pos/firestore_pos_live_repository.h"
#include "state/provider_container.h"
#include "utils/pos/till_documents.h"

namespace ravelin {

namespace {

constexpr std::chrono::seconds kHeartbeat{15};
// The value of lastSent_ while the display is idle. A cart's signature has a colon after its
// session id, so the two can never be equal.
const QString kIdle = QStringLiteral("idle");

void breadcrumb(const QString& what, const QString& message)
{
    platform::CrashLog::breadcrumb(QStringLiteral("Customer display: %1: %2").arg(what, message));
}

// A display write whose failure is only noted: the display catches up with the next
// write, and the till's sale must not wait for it or fail by it.
QCoro::Task<> quietly(QCoro::Task<> write, QString what)
{
    try {
        co_await std::move(write);
    } catch (const std::exception& e) {
        breadcrumb(what, errorMessage(e));
    }
}

// Takes its arguments by value because it outlives the call that starts it. The request is marked
// fulfilled last, so a failure while building or printing the PDF leaves it unmarked.
QCoro::Task<> printForDisplay(PosReceipt receipt, QString fileName, PdfPrintDialog print,
    std::shared_ptr<FirestorePosLiveRepository> repository, QString tillId)
{
    try {
        QByteArray pdf = co_await buildPosReceiptPdf(std::move(receipt));
        co_await print(std::move(pdf), std::move(fileName));
        co_await repository->markPrintFulfilled(tillId);
    } catch (const std::exception& e) {
        breadcrumb(QStringLiteral("printing the receipt asked for"), errorMessage(e));
    }
}

// Counts every 15 seconds while the setting is on and something watches it.
class HeartbeatTicker : public state::Notifier<qint64> {
public:
    qint64 build(state::Ref& ref) override
    {
        // Dropping the timer of the previous build first stops the ticks when the setting has just
        // been turned off.
        timer_.reset();
        if (ref.watch(customerDisplayEnabledProvider)) {
            timer_ = ref.read(timerFactoryProvider)();
            schedule();
            ref.onDispose([this] { timer_.reset(); });
        }
        return state();
    }

private:
    void schedule()
    {
        // The timer fires once per start, so each tick arms the next one before it raises the
        // count.
        timer_->start(kHeartbeat, [this] {
            schedule();
            setState(state() + 1);
        });
    }

    std::unique_ptr<platform::OneShotTimer> timer_;
};

const state::NotifierProvider<HeartbeatTicker> displayHeartbeatTickerProvider(
    QStringLiteral("displayHeartbeatTickerProvider"), state::Lifetime::Disposable);

} // namespace

const state::StreamProvider<std::optional<PosLiveSession>> tillLiveDocProvider(
    QStringLiteral("tillLiveDocProvider"),
    [](state::Ref& ref, state::Emitter<std::optional<PosLiveSession>> sink) {
        const bool on = ref.watch(customerDisplayEnabledProvider);
        const QString storeId = ref.watch(storeIdProvider);
        const auto repository = ref.watch(posLiveRepositoryProvider);
        if (!on || storeId.isEmpty()) {
            sink.data(std::nullopt);
            return;
        }
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watch(
            ref.read(deviceIdProvider), [sink](const std::optional<PosLiveSession>& session) { sink.data(session); },
            [sink](const QString& message) {
                breadcrumb(QStringLiteral("the till's display document is ignored"), message);
                sink.error(message);
            }));
        ref.onDispose([registration] { registration->remove(); });
    },
    state::Lifetime::Disposable);

const state::Provider<bool> customerDisplayConnectedProvider(
    QStringLiteral("customerDisplayConnectedProvider"),
    [](state::Ref& ref) {
        // Returning here, before the ticker and the document are watched, keeps a till without a
        // display from running either on this provider's account.
        if (!ref.watch(customerDisplayEnabledProvider))
            return false;
        // The count itself is unused; watching it reruns this check when the document is
        // unchanged. A silent display writes nothing that would trigger one: last seen 95 seconds
        // ago it still counts as connected, and only the next tick, at 110 seconds, can turn the
        // answer to false.
        ref.watch(displayHeartbeatTickerProvider);
        const state::AsyncValue<std::optional<PosLiveSession>> document = ref.watch(tillLiveDocProvider);
        // Two absences are told apart by type but treated alike: the stream has no value yet, or
        // its value is that there is no document.
        if (!document.hasValue() || !document.value()->has_value())
            return false;
        return (*document.value())->displayConnected(ref.read(clockProvider)());
    },
    state::Lifetime::Disposable);

const state::NotifierProvider<CustomerDisplayPublisher> customerDisplayPublisherProvider(
    QStringLiteral("customerDisplayPublisherProvider"), state::Lifetime::Disposable);

CustomerDisplayPublisher::~CustomerDisplayPublisher() = default;

std::monostate CustomerDisplayPublisher::build(state::Ref& ref)
{
    container_ = &ref.container();
    debounce_ = ref.read(timerFactoryProvider)();
    ref.listen(posCartProvider, [this](const auto&, const PosCartState&) { onCartChanged(); });
    ref.listen(tillLiveDocProvider, [this](const auto&, const state::AsyncValue<std::optional<PosLiveSession>>& next) {
        // An error that keeps the last session hands that session over again; the address and
        // print request id remembered in handleSession stop it from being acted on twice.
        if (next.hasValue())
            handleSession(*next.value());
    });
    // The pending callback captures this notifier, so it must not fire after disposal.
    ref.onDispose([this] { debounce_->cancel(); });
    return {};
}

bool CustomerDisplayPublisher::enabled() const { return container_->read(customerDisplayEnabledProvider); }

// Null means there is no store to write to, so each caller tests the result before using it.
std::shared_ptr<FirestorePosLiveRepository> CustomerDisplayPublisher::writer() const
{
    auto repository = container_->read(posLiveRepositoryProvider);
    return repository->storeId().isEmpty() ? nullptr : repository;
}

QString CustomerDisplayPublisher::tillId() const { return container_->read(deviceIdProvider); }

QString CustomerDisplayPublisher::tillName() const { return container_->read(brandingProvider).shopName; }

// Gives the sale an id when payment starts before any cart was flushed, for example within the
// debounce of the first line. A later flush then finds the id and continues that session instead
// of opening another.
const QString& CustomerDisplayPublisher::ensureSession()
{
    if (!sessionId_)
        sessionId_ = platform::uuidV4();
    return *sessionId_;
}

void CustomerDisplayPublisher::onCartChanged()
{
    if (!enabled() || !writer())
        return;
    // The cart is read when the timer fires, not when it changed: changes at 0, 100 and 300 ms
    // lead to one flush at 700 ms with the newest cart.
    debounce_->start(kDebounce, [this] { flush(container_->read(posCartProvider)); });
}

void CustomerDisplayPublisher::flush(const PosCartState& cart)
{
    // Checked again although onCartChanged did so, because the setting or store can change during
    // the wait and showBasket comes here directly.
    if (!enabled())
        return;
    const auto repository = writer();
    if (!repository)
        return;
    if (cart.items.isEmpty()) {
        // After a paid sale the cleared cart arrives here with the flag still up, and returning
        // leaves the receipt on the display. An already idle display needs no second write.
        if (startNewSession_ || lastSent_ == kIdle)
            return;
        lastSent_ = kIdle;
        // Without an id the next line opens a new session, and late replies from the display for
        // the abandoned sale no longer match in handleSession.
        sessionId_.reset();
        platform::startDetached(quietly(repository->setIdle(tillId(), tillName()), QStringLiteral("going idle")),
            QStringLiteral("customer display"));
        return;
    }
    // A sale is new after a paid one or when no id exists. If the paid sale was session A, the
    // next sale's first line gets a fresh id B, even though A is still stored.
    const bool newSession = startNewSession_ || !sessionId_;
    if (newSession) {
        sessionId_ = platform::uuidV4();
        startNewSession_ = false;
        paidReceipt_.reset();
    }
    // Session id and cart text together, so a line added and removed again within one debounce
    // gives the same signature and no write.
    const QString signature = *sessionId_ + QLatin1Char(':') + QString::fromUtf8(cart.toJsonText());
    if (!newSession && signature == lastSent_)
        return;
    lastSent_ = signature;
    platform::startDetached(
        quietly(repository->publishSelling(tillId(), cart, newSession, *sessionId_, tillName()),
            QStringLiteral("publishing the cart")),
        QStringLiteral("customer display"));
}

void CustomerDisplayPublisher::publishPaymentStage(PosPaymentStage stage, std::optional<PosPaymentMethod> method)
{
    if (!enabled())
        return;
    // A cart flush still waiting would otherwise write the selling state over the payment stage.
    debounce_->cancel();
    const QString session = ensureSession();
    if (const auto repository = writer()) {
        platform::startDetached(
            quietly(repository->publishPaymentStage(tillId(), method, session, stage, tillName()),
                QStringLiteral("publishing the payment stage")),
            QStringLiteral("customer display"));
    }
}

void CustomerDisplayPublisher::publishPaid(const PosLiveReceipt& receipt, const PosCartState& cart)
{
    if (!enabled())
        return;
    debounce_->cancel();
    // Raised before the caller clears the cart, so that the flush this causes leaves the paid sale
    // showing. ensureSession ignores the flag, so the receipt still goes out under the finished
    // sale's id.
    startNewSession_ = true;
    const QString session = ensureSession();
    lastSent_.reset();
    paidReceipt_ = receipt;
    if (const auto repository = writer()) {
        platform::startDetached(repository->publishPaid(tillId(), cart, receipt, session, tillName()),
            QStringLiteral("customer display: publishing the paid sale"));
    }
}

void CustomerDisplayPublisher::addOrderStatusUrl(const QString& orderName, const QString& url)
{
    // The raised flag shows that the next sale has not begun, and the order name ties the address
    // to its receipt: a page found for order 1001 after order 1002 was paid is dropped.
    if (!enabled() || !startNewSession_ || !paidReceipt_ || paidReceipt_->orderName != orderName)
        return;
    paidReceipt_->orderStatusUrl = url;
    if (const auto repository = writer()) {
        platform::startDetached(quietly(repository->updatePaidReceipt(tillId(), *paidReceipt_),
                                    QStringLiteral("adding the order's status page")),
            QStringLiteral("customer display"));
    }
}

void CustomerDisplayPublisher::showBasket()
{
    if (!enabled())
        return;
    // With the flag down, flush continues the same session, so the display's replies still match
    // this sale.
    startNewSession_ = false;
    // Publishing a payment stage leaves lastSent_ at the cart's signature; without this reset
    // flush would take the unchanged cart as already sent and the display would stay on the
    // payment stage.
    lastSent_.reset();
    paidReceipt_.reset();
    flush(container_->read(posCartProvider));
}

void CustomerDisplayPublisher::handleSession(const std::optional<PosLiveSession>& session)
{
    // What the display wrote counts only for this run's current sale: a document left by
    // an earlier run or sale still holds that customer's address and print request.
    if (!session || !sessionId_ || session->sessionId != sessionId_)
        return;
    // An address goes into the cart only while the sale is being rung up, and only when
    // it looks like one: the cart's address reaches the sale's order.
    // It is remembered with its sale's session, so a returning customer typing the same
    // address on a later sale reaches that sale's cart too.
    const QString email = session->customerEmail.value_or(QString()).trimmed();
    const AppliedEmail applied{*sessionId_, email};
    if (!startNewSession_ && looksLikeDisplayEmail(email) && applied != lastAppliedEmail_) {
        // Remembering the address stops later changes of the document from putting it back over
        // one that staff have since entered in the cart.
        lastAppliedEmail_ = applied;
        container_->notifier(posCartProvider).setCustomerEmail(email);
    }
    if (session->printRequest && !session->printRequest->fulfilledAt && !session->printRequest->id.isEmpty()
        && session->printRequest->id != lastPrintRequestId_) {
        // Noted before printing starts, because the document can arrive again before fulfilledAt
        // is written and would then open a second print.
        lastPrintRequestId_ = session->printRequest->id;
        fulfilPrint(*session);
    }
}

void CustomerDisplayPublisher::fulfilPrint(const PosLiveSession& session)
{
    if (!session.receipt)
        return;
    const auto repository = writer();
    if (!repository)
        return;
    // The receipt document, file name and print dialog are all fetched now, so the detached task
    // needs nothing from this notifier once it runs.
    platform::startDetached(printForDisplay(tillReceiptDocument(*container_, *session.receipt),
                                ReceiptActions::receiptFileName(session.receipt->orderName),
                                container_->read(pdfPrintDialogProvider), repository, tillId()),
        QStringLiteral("customer display: printing"));
}

} // namespace ravelin
