/*
 * Asks the register about one reference and turns the page, or a failure to get it, into an
 * AwrsLookupResult. A look-up checks the reference and the address, takes its turn, waits out the
 * pause, sends the request and hands the page to parseAwrsResponse. The turn queue, the timer and
 * the time of the last request live in a Core that the look-ups share; the timer and that time are
 * used only by the look-up whose turn it is.
 */
#include "services/suppliers/awrs_service.h"

#include "platform/http_client.h"
#include "platform/one_shot_timer_wait.h"
#include "utils/turn_queue.h"

#include <QUrlQuery>

namespace ravelin {

namespace {

const QString kInvalidReference = QStringLiteral("Not a valid AWRS reference. It must be 15 characters, e.g. "
                                                 "XXAW00000123456. No check was made, so this says nothing about the "
                                                 "supplier.");
const QString kNotHttps = QStringLiteral("The AWRS register address is not an https address, so no check was made. "
                                         "This says nothing about the supplier.");
const QString kTooLarge = QStringLiteral("HMRC returned a page larger than 2 MiB, which this app does not read. This "
                                         "says nothing about the supplier.");

} // namespace

struct AwrsService::Core {
    // options is declared before http and timer because both are built from it. The network
    // pointer is dereferenced here, so it must be set.
    explicit Core(AwrsServiceOptions o) : options(std::move(o)), http(*options.network, options.tls), timer(options.timers()) {}

    AwrsServiceOptions options;
    platform::HttpClient http;
    TurnQueue turns;
    // One timer for every pause: look-ups take turns, so only one pauses at a time.
    std::unique_ptr<platform::OneShotTimer> timer;
    // Absent until the first request, which therefore goes out without a pause.
    std::optional<QDateTime> lastRequest;
};

namespace {

struct TurnEnd {
    std::shared_ptr<AwrsService::Core> core;
    // Releasing in a destructor passes the turn on however the look-up ends, by return or by
    // exception; otherwise those queued behind it would be stuck.
    ~TurnEnd() { core->turns.release(); }
};

bool isHttps(const QUrl& address)
{
    return address.isValid() && address.scheme() == u"https" && !address.host().isEmpty();
}

// Waits what is left of the second since the last request, then takes the time. The
// time is read again after each wait, since a timer may fire a little early; a clock
// put back counts a whole second from now.
QCoro::Task<> throttle(std::shared_ptr<AwrsService::Core> core)
{
    if (std::optional<QDateTime> last = core->lastRequest) {
        for (;;) {
            const QDateTime now = core->options.now();
            if (now < *last)
                last = now;
            // With the last request at 0 ms and the clock at 300, 700 ms are left; a timer that
            // wakes at 999 leaves 1, so the loop waits once more.
            const qint64 left = AwrsService::kGapMs - last->msecsTo(now);
            if (left <= 0)
                break;
            const platform::OneShotTimerWait wait{*core->timer, std::chrono::milliseconds(left)};
            co_await wait;
        }
    }
    core->lastRequest = core->options.now();
}

QCoro::Task<AwrsLookupResult> fetch(std::shared_ptr<AwrsService::Core> core, QString urn)
{
    platform::HttpRequest request;
    QUrl url = core->options.registerHost;
    // Added to the address's own path, so a register served under a prefix keeps it.
    url.setPath(url.path() + QStringLiteral("/check-the-awrs-register"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("query"), urn);
    url.setQuery(query);
    request.url = url;
    request.headers = {{"User-Agent", AwrsService::kUserAgent}, {"Accept", "text/html"}};
    request.idleTimeoutMs = core->options.timeoutMs;
    request.totalTimeoutMs = core->options.timeoutMs;
    request.maxBodyBytes = AwrsService::kMaxPageBytes;
    try {
        const platform::HttpResponse response = co_await core->http.send(std::move(request));
        if (response.status != 200) {
            co_return AwrsLookupResult::failure(CheckOutcome::error,
                QStringLiteral("HMRC returned HTTP %1. Try again shortly.").arg(response.status));
        }
        co_return parseAwrsResponse(QString::fromUtf8(response.body), urn);
    } catch (const platform::BodyTooLargeError&) {
        co_return AwrsLookupResult::failure(CheckOutcome::error, kTooLarge);
    } catch (const platform::TransportError& e) {
        if (e.kind() == platform::TransportError::Kind::Timeout) {
            co_return AwrsLookupResult::failure(CheckOutcome::error,
                QStringLiteral("HMRC did not respond within %1 seconds.").arg(core->options.timeoutMs / 1000));
        }
        co_return AwrsLookupResult::failure(CheckOutcome::error, QStringLiteral("Could not reach HMRC: ") + e.message());
    } catch (const Error& e) {
        co_return AwrsLookupResult::failure(CheckOutcome::error, QStringLiteral("Could not reach HMRC: ") + e.message());
    }
}

QCoro::Task<AwrsLookupResult> lookupWith(std::shared_ptr<AwrsService::Core> core, QString reference)
{
    const QString urn = normaliseAwrsUrn(reference);
    if (!isValidAwrsUrnFormat(urn))
        co_return AwrsLookupResult::failure(CheckOutcome::invalidFormat, kInvalidReference);
    if (!isHttps(core->options.registerHost))
        co_return AwrsLookupResult::failure(CheckOutcome::error, kNotHttps);
    // Nothing is awaited before this, and a QCoro task starts running when it is called, so turns
    // are asked for in the order of the calls.
    const TurnQueue::Awaiter turn = core->turns.take();
    co_await turn;
    // Made only once the turn has come: made earlier, it could release a turn that another look-up
    // holds.
    const TurnEnd end{core};
    co_await throttle(core);
    AwrsLookupResult result = co_await fetch(core, urn);
    // The next request also waits a second from this answer: the register counts from
    // when a request arrives, which a slow connection can make later than its sending.
    core->lastRequest = core->options.now();
    co_return result;
}

} // namespace

AwrsService::AwrsService(AwrsServiceOptions options) : core_(std::make_shared<Core>(std::move(options))) {}

AwrsService::~AwrsService() = default;

QCoro::Task<AwrsLookupResult> AwrsService::lookup(QString reference)
{
    // The coroutine gets its own reference to the core and does not use this object, so the core
    // lasts until the look-up ends even if the service is destroyed first.
    return lookupWith(core_, std::move(reference));
}

} // namespace ravelin
