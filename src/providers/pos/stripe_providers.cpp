/*
 * Provides Stripe payouts and daily card takings, and sums them by arrival day and by month. The
 * payouts notifier asks the service and filters the answer; the takings notifier tries a cache in
 * a box first, and on a miss fetches a year and saves it for the next load. The two summing
 * providers add up in whole pence and convert to pounds at the end. Both notifiers reach the
 * backend through one service, which is replaced when test mode is switched.
 */
#include "providers/pos/stripe_providers.h"

#include "platform/auth/auth_service.h"
#include "platform/background.h"
#include "platform/box_store.h"
#include "providers/device_providers.h"
#include "providers/ordered_box_writer.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_settings.h"
#include "state/provider_container.h"
#include "utils/pence.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

namespace {

// Carries no time zone, so the stamps and keys written with it are read back as local time.
const QString kStampFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// The cache's form: each day's local midnight as ISO text → pounds.
QByteArray encodeTakings(const StripeDailyTakings& takings)
{
    // Takings of 12.5 on 3 May 2024 become {"2024-05-03T00:00:00.000":12.5}.
    QJsonObject object;
    for (auto it = takings.cbegin(); it != takings.cend(); ++it)
        object.insert(it.key().startOfDay().toString(kStampFormat), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A key that is not a date or date-time is skipped; a document that is not an object,
// or a value that is not a number, fails.
StripeDailyTakings decodeTakings(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        throw Error(QStringLiteral("The kept card takings cannot be read."));
    StripeDailyTakings takings;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QDate day = QDate::fromString(it.key(), Qt::ISODate);
        if (!day.isValid())
            day = QDateTime::fromString(it.key(), Qt::ISODateWithMs).date();
        if (!day.isValid())
            continue;
        if (!it.value().isDouble())
            throw Error(QStringLiteral("The kept card takings cannot be read."));
        // Two keys that fall on the same day do not add up: the later one replaces the earlier.
        takings.insert(day, it.value().toDouble());
    }
    return takings;
}

// Local midnight of the same month and day a year before; 29 February gives 1 March.
QDateTime aYearBefore(const QDateTime& now)
{
    const QDate today = now.date();
    QDate from(today.year() - 1, today.month(), today.day());
    // Only 29 February can be missing a year earlier, so the fixed 1 March covers the one case
    // there is.
    if (!from.isValid())
        from = QDate(today.year() - 1, 3, 1);
    return from.startOfDay();
}

double pounds(qint64 pence) { return double(pence) / 100; }

} // namespace

const state::Provider<StripeTimeLimits> stripeTimeLimitsProvider(
    QStringLiteral("stripeTimeLimitsProvider"), [](state::Ref&) { return StripeTimeLimits{}; });

// Only test mode is watched, so switching it makes a new service. The token is asked for through a
// callback when needed, and the callback shares ownership of the auth service.
const state::Provider<std::shared_ptr<const StripeService>> stripeServiceProvider(
    QStringLiteral("stripeServiceProvider"), [](state::Ref& ref) {
        const bool testMode = ref.watch(stripeTestModeProvider);
        const std::shared_ptr<platform::AuthService> auth = ref.read(authServiceProvider);
        StripeBackend backend{ref.read(cloudFunctionsProvider),
            [auth](bool forceRefresh) { return auth->idToken(forceRefresh); }, ref.read(stripeTimeLimitsProvider)};
        return std::make_shared<const StripeService>(testMode, std::move(backend));
    });

const state::NotifierProvider<StripePayoutsNotifier> stripePayoutsProvider(QStringLiteral("stripePayoutsProvider"));

// Watches the service, so a new one makes the payouts load again; fetch only reads it and sets up
// no dependency.
QCoro::Task<QList<StripePayout>> StripePayoutsNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    return read(ref.watch(stripeServiceProvider));
}

QCoro::Task<QList<StripePayout>> StripePayoutsNotifier::fetch(state::ProviderContainer& container)
{
    return read(container.read(stripeServiceProvider));
}

// The service is taken by value, which keeps it alive across the wait even if the provider
// replaces it meanwhile. Cancelled and failed payouts are dropped here, so users of the list never
// see them.
QCoro::Task<QList<StripePayout>> StripePayoutsNotifier::read(std::shared_ptr<const StripeService> service)
{
    QList<StripePayout> payouts = co_await service->fetchPayouts();
    payouts.removeIf([](const StripePayout& payout) {
        return payout.status == StripePayoutStatus::canceled || payout.status == StripePayoutStatus::failed;
    });
    co_return payouts;
}

const state::Provider<QMap<QDate, double>> stripeForthcomingByArrivalProvider(
    QStringLiteral("stripeForthcomingByArrivalProvider"), [](state::Ref& ref) {
        const state::AsyncValue<QList<StripePayout>> payouts = ref.watch(stripePayoutsProvider);
        QMap<QDate, qint64> pence;
        // While the payouts load or after they have failed, the result is an empty map.
        if (payouts.isData()) {
            for (const StripePayout& payout : *payouts.valueOrNull()) {
                if (payout.isForthcoming()) {
                    // The local day decides: an arrival at 23:30 UTC on 3 May counts for 4 May
                    // where the clock is an hour ahead.
                    const QDate day = payout.arrival.toLocalTime().date();
                    // A day not seen yet starts from 0. Payouts of 1050 and 250 pence on one day
                    // give 1300, handed on as 13 pounds.
                    pence[day] = pence::add(pence.value(day), payout.amountPence);
                }
            }
        }
        QMap<QDate, double> byDay;
        for (auto it = pence.cbegin(); it != pence.cend(); ++it)
            byDay.insert(it.key(), pounds(it.value()));
        return byDay;
    });

const state::NotifierProvider<StripeTakingsNotifier> stripeTakingsProvider(QStringLiteral("stripeTakingsProvider"));

// Defined here, where OrderedBoxWriter is a complete type, as deleting the writer requires.
StripeTakingsNotifier::~StripeTakingsNotifier() = default;

QCoro::Task<StripeDailyTakings> StripeTakingsNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    return loadOrFetch(ref.container());
}

// A cache hit ends the load without a request, even when the kept takings are an empty map.
QCoro::Task<StripeDailyTakings> StripeTakingsNotifier::loadOrFetch(state::ProviderContainer& container)
{
    QPointer<StripeTakingsNotifier> self(this);
    std::optional<StripeDailyTakings> kept = co_await cached(container);
    if (kept)
        co_return std::move(*kept);
    // The notifier may have gone during the wait, and fetch cannot be called on it then.
    if (!self)
        co_return StripeDailyTakings();
    co_return co_await self->fetch(container);
}

// Gives nothing when there is no box store, when the stamp or the data is missing, or when the
// entry is too old. The box and the time are captured by value because the reading and parsing run
// in the background.
QCoro::Task<std::optional<StripeDailyTakings>> StripeTakingsNotifier::cached(state::ProviderContainer& container)
{
    platform::BoxStore* boxes = container.read(boxStoreProvider);
    if (!boxes)
        co_return std::nullopt;
    const QDateTime now = container.read(clockProvider)();
    auto readKept = [box = boxes->box(kBox), now]() -> std::optional<StripeDailyTakings> {
        const QVariant stamp = box.get(kCachedAtKey);
        const QVariant data = box.get(kDataKey);
        if (!stamp.isValid() || !data.isValid())
            return std::nullopt;
        const QDateTime cachedAt = QDateTime::fromString(stamp.toString(), Qt::ISODateWithMs);
        // The age is cut to whole hours: 5 hours 59 minutes is 21540 seconds and counts as 5.
        if (!cachedAt.isValid() || cachedAt.secsTo(now) / 3600 >= kCacheHours)
            return std::nullopt;
        return decodeTakings(data.toString());
    };
    try {
        co_return co_await platform::runInBackground(std::move(readKept));
    } catch (...) {
        // An unreadable cache is passed over: the takings are fetched instead.
        co_return std::nullopt;
    }
}

QCoro::Task<StripeDailyTakings> StripeTakingsNotifier::fetch(state::ProviderContainer& container)
{
    const QDateTime now = container.read(clockProvider)();
    const std::shared_ptr<const StripeService> service = container.read(stripeServiceProvider);
    QPointer<StripeTakingsNotifier> self(this);
    StripeDailyTakings takings = co_await service->fetchDailyTakings(aYearBefore(now), now);
    // Test takings are never saved, so they cannot turn up later as real ones. If the notifier has
    // gone, the takings are still returned but not kept.
    if (self && !service->testMode())
        self->save(container, takings);
    co_return takings;
}

void StripeTakingsNotifier::save(state::ProviderContainer& container, const StripeDailyTakings& takings)
{
    platform::BoxStore* boxes = container.read(boxStoreProvider);
    if (!boxes)
        return;
    // Made on the first save and kept for later ones, so that successive saves go through the same
    // writer in order.
    if (!writer_)
        writer_ = std::make_unique<OrderedBoxWriter>(QStringLiteral("stripe-takings-cache"));
    platform::BoxBatch batch;
    batch.put(kDataKey, QString::fromUtf8(encodeTakings(takings)));
    // The clock is read again, so the cache's age counts from the save and not from the start of
    // the fetch. Stamp and data share a batch because cached() needs both.
    batch.put(kCachedAtKey, container.read(clockProvider)().toString(kStampFormat));
    writer_->apply(boxes->box(kBox), std::move(batch));
}

const state::Provider<QMap<QString, double>> stripeTakingsByMonthProvider(
    QStringLiteral("stripeTakingsByMonthProvider"), [](state::Ref& ref) {
        const state::AsyncValue<StripeDailyTakings> takings = ref.watch(stripeTakingsProvider);
        QMap<QString, qint64> pence;
        if (takings.isData()) {
            for (auto it = takings.valueOrNull()->cbegin(); it != takings.valueOrNull()->cend(); ++it) {
                // Year first, so the map's text order is also calendar order.
                const QString month = it.key().toString(QStringLiteral("yyyy-MM"));
                // Converted to pence before adding, so fractions of a pound do not drift: 0.10 and
                // 0.20 add up as 10 + 20 = 30 pence.
                pence[month] = pence::add(pence.value(month), pence::fromPounds(it.value()));
            }
        }
        QMap<QString, double> byMonth;
        for (auto it = pence.cbegin(); it != pence.cend(); ++it)
            byMonth.insert(it.key(), pounds(it.value()));
        return byMonth;
    });

} // namespace ravelin
