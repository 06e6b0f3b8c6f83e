/*
 * Reads Stripe payouts and daily takings from two cloud functions and turns their JSON into plain
 * values. Both fetches go through get, which first waits for a sign-in token, then makes the call
 * and translates its failures; the answer then goes to readPayouts or readDailyTakings. Those two
 * are lenient about what is absent and strict about what has the wrong kind: a missing list is an
 * empty result, a malformed one throws. The service only reads and keeps no results between calls.
 */
#include "services/pos/stripe_service.h"

#include "platform/auth/auth_service.h"
#include "platform/time_limit.h"
#include "utils/pence.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace ravelin {

namespace {

const QString kPayoutsFunction = QStringLiteral("stripeListPayouts");
const QString kTakingsFunction = QStringLiteral("stripeDailyTakings");

// Marked noreturn because callers go on to use the value they have just checked, with no else
// branch.
[[noreturn]] void unreadable(const QString& what)
{
    throw ServiceError(QStringLiteral("The payments backend sent an answer that cannot be read: %1.").arg(what));
}

enum class Kind { text, number, flag };

// A key absent or null passes; any other value must be of the kind.
void checkKind(const QJsonObject& object, const QString& key, Kind kind)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return;
    const bool fits = (kind == Kind::text && value.isString()) || (kind == Kind::number && value.isDouble())
        || (kind == Kind::flag && value.isBool());
    if (!fits)
        unreadable(QStringLiteral("\"%1\" of a payout has the wrong kind").arg(key));
}

// Unlike the fields checkKind covers, a date that is missing, of the wrong kind or unreadable is
// no error; the caller supplies a substitute.
std::optional<QDateTime> isoDateTime(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// The calendar date a takings key names, as written: "2025-03-07" or an ISO date-time.
std::optional<QDate> dayOfKey(const QString& key)
{
    // Neither form is shifted to local time: "2025-03-07T23:30:00Z" belongs to 7 March even where
    // the clock already shows the 8th.
    const QDate date = QDate::fromString(key, Qt::ISODate);
    if (date.isValid())
        return date;
    const QDateTime stamp = QDateTime::fromString(key, Qt::ISODateWithMs);
    if (stamp.isValid())
        return stamp.date();
    return std::nullopt;
}

// The first ten characters of the ISO text are the date in the value's own time zone; the time of
// day is dropped.
QString dateOnly(const QDateTime& value) { return value.toString(Qt::ISODate).left(10); }

} // namespace

QString StripeServiceException::toString() const
{
    return QStringLiteral("StripeServiceException(%1): %2").arg(statusCode_).arg(message());
}

StripeService::StripeService(bool testMode, StripeBackend backend) : testMode_(testMode), backend_(std::move(backend)) {}

QCoro::Task<QList<StripePayout>> StripeService::fetchPayouts() const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("100"));
    const QJsonObject answer = co_await get(kPayoutsFunction, query, backend_.limits.payouts);
    // The clock is read here and passed in, so readPayouts depends on its arguments alone.
    co_return readPayouts(answer, QDateTime::currentDateTime());
}

QCoro::Task<StripeDailyTakings> StripeService::fetchDailyTakings(QDateTime from, QDateTime to) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), dateOnly(from));
    query.addQueryItem(QStringLiteral("to"), dateOnly(to));
    const QJsonObject answer = co_await get(kTakingsFunction, query, backend_.limits.takings);
    co_return readDailyTakings(answer);
}

QList<QPair<QByteArray, QByteArray>> StripeService::modeHeaders() const
{
    // A live call carries no mode header at all.
    if (!testMode_)
        return {};
    return {{"X-Stripe-Mode", "test"}};
}

// The function name and query are taken by value because a coroutine keeps its parameters across
// its waits, where references could dangle. The service itself must outlive the task, since
// backend_ is used after the first wait.
QCoro::Task<QJsonObject> StripeService::get(QString function, QUrlQuery query, std::chrono::milliseconds limit) const
{
    platform::FunctionCall call{function, "GET"};
    call.query = std::move(query);
    call.extraHeaders = modeHeaders();
    call.timeoutMs = int(limit.count());
    call.notSignedInMessage = QStringLiteral("Not authenticated");
    // Without the functions the call fails at once with their own message.
    if (backend_.functions->isAvailable()) {
        // Stays empty when the time limit runs out. The token is not handed to the call; waiting
        // for it here gives a slow sign-in its own limit and its own message.
        std::optional<QString> token;
        try {
            token = co_await platform::withinTime(backend_.tokens(false), backend_.limits.token);
        } catch (const platform::AuthError& e) {
            // Being signed out gets the same sentence the call itself would use; other sign-in
            // errors pass on unchanged. The message can still be read here because call is moved
            // from only further down.
            if (e.code() == platform::AuthError::Code::NotSignedIn)
                throw Error(call.notSignedInMessage);
            throw;
        }
        // Status 0 and an empty body, as no function has been called yet.
        if (!token)
            throw StripeServiceException(
                QStringLiteral("Timed out getting a sign-in token — check the internet connection and try again."), 0,
                {});
    }
    try {
        // Awaited inside the try, so that a failure of the call reaches the handler below.
        co_return co_await backend_.functions->call(std::move(call));
    } catch (const platform::FunctionCallError& e) {
        // Only a refusal has a status and body to pass on: a 403 becomes "Stripe Cloud Function
        // returned 403". Other failures keep their own type and message.
        if (e.kind() != platform::FunctionCallError::Kind::Refused)
            throw;
        throw StripeServiceException(QStringLiteral("Stripe Cloud Function returned %1").arg(e.status()), e.status(), e.body());
    }
}

QList<StripePayout> StripeService::readPayouts(const QJsonObject& answer, const QDateTime& now)
{
    const QJsonValue list = answer.value(QStringLiteral("payouts"));
    QList<StripePayout> payouts;
    if (list.isUndefined() || list.isNull())
        return payouts;
    if (!list.isArray())
        unreadable(QStringLiteral("\"payouts\" is not a list"));
    // One malformed entry fails the whole answer, so a shortened list is never shown as complete.
    for (const QJsonValue& element : list.toArray()) {
        if (!element.isObject())
            unreadable(QStringLiteral("a payout is not an object"));
        const QJsonObject entry = element.toObject();
        // The check also covers keys that are not copied below, such as "currency" and "fees": a
        // wrong kind there still rejects the answer.
        for (const char* key : {"id", "status", "currency", "description"})
            checkKind(entry, QLatin1String(key), Kind::text);
        for (const char* key : {"amount", "gross", "refunds", "fees"})
            checkKind(entry, QLatin1String(key), Kind::number);
        checkKind(entry, QStringLiteral("breakdownComplete"), Kind::flag);

        StripePayout payout;
        // A payout without a readable date counts as created now, and one without an arrival date
        // as arriving when it was created, so the two lines must stay in this order.
        payout.created = isoDateTime(entry.value(QStringLiteral("date"))).value_or(now);
        payout.arrival = isoDateTime(entry.value(QStringLiteral("arrivalDate"))).value_or(payout.created);
        // The backend sends pounds, so 123.45 becomes 12345 pence; a missing amount is 0.
        payout.amountPence = pence::fromPounds(entry.value(QStringLiteral("amount")).toDouble(0));
        // An answer that does not mention the breakdown counts as complete; only an explicit false
        // marks it incomplete.
        payout.breakdownComplete = entry.value(QStringLiteral("breakdownComplete")).toBool(true);
        payout.status = stripePayoutStatusFromWire(entry.value(QStringLiteral("status")).toString());
        payouts.append(payout);
    }
    return payouts;
}

StripeDailyTakings StripeService::readDailyTakings(const QJsonObject& answer)
{
    const QJsonValue daily = answer.value(QStringLiteral("daily"));
    StripeDailyTakings takings;
    if (daily.isUndefined() || daily.isNull())
        return takings;
    if (!daily.isObject())
        unreadable(QStringLiteral("\"daily\" is not an object"));
    const QJsonObject days = daily.toObject();
    // QJsonObject keeps its keys sorted, so of two keys of one date the later one wins.
    for (auto it = days.begin(); it != days.end(); ++it) {
        // Checked before the key, so a null or text value fails the answer even under a key that
        // is no date, while a number under such a key is merely skipped.
        if (!it.value().isDouble())
            unreadable(QStringLiteral("the takings of \"%1\" are not a number").arg(it.key()));
        const std::optional<QDate> day = dayOfKey(it.key());
        if (!day)
            continue;
        // Going through whole pence and back keeps fractions of a penny out of the takings.
        takings.insert(*day, double(pence::fromPounds(it.value().toDouble())) / 100);
    }
    return takings;
}

} // namespace ravelin
