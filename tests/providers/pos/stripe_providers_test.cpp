/*
 * Runs the providers for Stripe payouts and daily takings against a fake payments backend and
 * checks what they show and what they keep in the cache. The fixture signs in and points the cloud
 * functions at the backend; a test then scripts replies, sets the cached data or the clock, and
 * waits for a provider to settle before looking. The clock and the cache decide whether takings
 * are fetched, so both must be set before the read they are meant to affect.
 */
#include "support/core/signed_in_store.h"

#include "fakes/fake_payments_backend.h"
#include "platform/cloud/https_cloud_functions.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/stripe_providers.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace std::chrono_literals;
using fakes::FakePaymentsBackend;
using fakes::ScriptedReply;
using Mode = FakePaymentsBackend::Mode;

namespace {

class StripeHolders : public SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        await(boxes.open(StripeTakingsNotifier::kBox));
        auto functions = std::make_shared<platform::HttpsCloudFunctions>(backend.baseUrl().toString(), testNetwork(),
            [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("id-1"); });
        start({
            state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(cloudFunctionsProvider, functions),
            state::overrideWithValue(stripeTimeLimitsProvider, StripeTimeLimits{1s, 2s, 2s}),
        });
        signIn();
    }

    platform::Box cache() { return boxes.box(StripeTakingsNotifier::kBox); }
    int calls(const QString& function) const
    {
        // Matches the path alone, so the dates in the query do not matter, and counts from the
        // start of the test; compare with an earlier count to see what one step fetched.
        return int(std::count_if(backend.received().begin(), backend.received().end(),
            [&](const fakes::ReceivedRequest& r) { return r.path() == u'/' + function; }));
    }
    template <typename Notifier>
    const auto& settled(const state::NotifierProvider<Notifier>& provider)
    {
        // Reading the provider is also what starts its load, so the loop reads and waits in one.
        // The result is a reference: look at it before the provider is built again.
        EXPECT_TRUE(processUntil([&] { return !container->read(provider).isLoading(); }));
        return container->notifier(provider).state();
    }
    void keep(const QByteArray& data, const QDateTime& cachedAt)
    {
        cache().put(StripeTakingsNotifier::kDataKey, QString::fromUtf8(data));
        cache().put(StripeTakingsNotifier::kCachedAtKey, cachedAt.toString(Qt::ISODateWithMs));
    }

    FakePaymentsBackend backend;
};

} // namespace

TEST_F(StripeHolders, CancelledAndFailedPayoutsAreLeftOutAndForthcomingOnesAddUpByLocalArrivalDay)
{
    now = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
    // 10.10 and 0.20 both arrive on 4 June and must make exactly 10.30, which doubles added
    // directly miss by a hair; 23:30 UTC goes to 5 June. The paid one stays in the list but is no
    // longer forthcoming.
    backend.setPayouts(Mode::live, R"([
        {"amount": 10.10, "status": "pending", "arrivalDate": "2025-06-04T09:00:00Z"},
        {"amount": 0.20, "status": "pending", "arrivalDate": "2025-06-04T15:00:00+01:00"},
        {"amount": 5, "status": "in_transit", "arrivalDate": "2025-06-04T23:30:00Z"},
        {"amount": 7, "status": "paid", "arrivalDate": "2025-06-04T09:00:00Z"},
        {"amount": 8, "status": "canceled", "arrivalDate": "2025-06-04T09:00:00Z"},
        {"amount": 9, "status": "failed", "arrivalDate": "2025-06-04T09:00:00Z"}])");
    backend.setPayouts(Mode::test, R"([{"amount": 1.5, "status": "pending", "arrivalDate": "2025-06-09T09:00:00Z"}])");

    const auto& live = settled(stripePayoutsProvider);
    ASSERT_TRUE(live.isData()) << live.error().toStdString();
    QList<StripePayoutStatus> statuses;
    for (const StripePayout& payout : *live.valueOrNull())
        statuses.append(payout.status);
    EXPECT_EQ(statuses, (QList<StripePayoutStatus>{StripePayoutStatus::pending, StripePayoutStatus::pending,
                            StripePayoutStatus::inTransit, StripePayoutStatus::paid}));
    // 23:30 UTC in June is 00:30 the next day in London.
    EXPECT_EQ(container->read(stripeForthcomingByArrivalProvider),
        (QMap<QDate, double>{{QDate(2025, 6, 4), 10.30}, {QDate(2025, 6, 5), 5.0}}));

    container->notifier(stripeTestModeProvider).set(true);
    // Straight after the switch the state may still be the settled live one, and settled() would
    // accept it. Reading until the second call has been made shows that the test-mode load has
    // begun.
    ASSERT_TRUE(processUntil([&] {
        container->read(stripePayoutsProvider);
        return calls("stripeListPayouts") == 2;
    }));
    settled(stripePayoutsProvider);
    EXPECT_EQ(container->read(stripeForthcomingByArrivalProvider), (QMap<QDate, double>{{QDate(2025, 6, 9), 1.5}}));
}

TEST_F(StripeHolders, ARefusingBackendLeavesReadableErrorsEmptyMapsAndTheCacheAsItWas)
{
    const QByteArray kept = R"({"2025-05-01T00:00:00.000": 3})";
    keep(kept, now.addSecs(-25 * 3600));
    backend.answerEveryCallWith(ScriptedReply::json(500, R"({"error":"down"})"));

    EXPECT_EQ(settled(stripePayoutsProvider).error(), u"Stripe Cloud Function returned 500");
    EXPECT_TRUE(container->read(stripeForthcomingByArrivalProvider).isEmpty());
    EXPECT_EQ(settled(stripeTakingsProvider).error(), u"Stripe Cloud Function returned 500");
    EXPECT_TRUE(container->read(stripeTakingsByMonthProvider).isEmpty());
    // Gives a late write time to happen; checked at once, the cache would look untouched even if
    // the error cleared it a moment later.
    processFor(100);
    EXPECT_EQ(cache().get(StripeTakingsNotifier::kDataKey).toString().toUtf8(), kept);
}

TEST_F(StripeHolders, KeptTakingsAreUsedForADayAndTheMonthsAddUpInPence)
{
    backend.setDaily(Mode::live, R"({"2025-01-31": 10.10, "2025-02-01": 0.20, "2025-02-02": 0.10})");
    // January adds 1.10 and 2.20 to 3.30 and March has 4; the key that is not a day is passed over
    // without spoiling the rest.
    const QByteArray kept = R"({"2025-01-31T00:00:00.000": 1.10, "2025-01-30T00:00:00.000": 2.20,
                               "2025-03-01T00:00:00.000": 4, "not a day": 5})";
    struct Case {
        const char* name;
        QByteArray data;
        qint64 ageSeconds;
        bool fetched;
    };
    // 86,340 seconds old is used, 86,400 is not: the limit itself counts as too old. Broken data
    // is fetched again even at one minute old.
    const Case cases[] = {
        {"23 h 59 min old", kept, 24 * 3600 - 60, false},
        {"24 h old", kept, 24 * 3600, true},
        {"not JSON", "{\"2025-01-31", 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keep(c.data, now.addSecs(-c.ageSeconds));
        container->invalidate(stripeTakingsProvider);
        const int before = calls("stripeDailyTakings");
        ASSERT_TRUE(settled(stripeTakingsProvider).isData());
        EXPECT_EQ(calls("stripeDailyTakings") - before, c.fetched ? 1 : 0);
        if (c.fetched) {
            // February is 0.20 and 0.10. Added as doubles they give 0.30000000000000004, which is
            // not equal to 0.30, so this passes only if the sum is made in pence.
            EXPECT_EQ(container->read(stripeTakingsByMonthProvider),
                (QMap<QString, double>{{"2025-01", 10.10}, {"2025-02", 0.30}}));
            EXPECT_TRUE(processUntil([&] {
                return cache().get(StripeTakingsNotifier::kCachedAtKey).toString() == now.toString(Qt::ISODateWithMs);
            }));
            EXPECT_EQ(QJsonDocument::fromJson(cache().get(StripeTakingsNotifier::kDataKey).toString().toUtf8()).object(),
                QJsonDocument::fromJson(
                    R"({"2025-01-31T00:00:00.000": 10.1, "2025-02-01T00:00:00.000": 0.2, "2025-02-02T00:00:00.000": 0.1})")
                    .object());
        } else {
            EXPECT_EQ(container->read(stripeTakingsByMonthProvider),
                (QMap<QString, double>{{"2025-01", 3.30}, {"2025-03", 4.0}}));
        }
    }
}

TEST_F(StripeHolders, RefreshFetchesAYearWhateverTheCacheAndTestTakingsAreNeverKept)
{
    now = QDateTime(QDate(2024, 2, 29), QTime(18, 45));
    keep(R"({"2024-02-01T00:00:00.000": 1})", now.addSecs(-60));
    backend.setDaily(Mode::live, R"({"2024-02-28": 2})");
    backend.setDaily(Mode::test, R"({"2024-02-28": 99})");
    ASSERT_TRUE(settled(stripeTakingsProvider).isData());
    EXPECT_EQ(calls("stripeDailyTakings"), 0);

    now = now.addSecs(120);
    await(container->notifier(stripeTakingsProvider).refresh());
    // 29 February has no counterpart in 2023, so the range starts on 1 March 2023 and ends today.
    // The refresh asks although the cache is only three minutes old.
    EXPECT_EQ(backend.received().last().target, "/stripeDailyTakings?from=2023-03-01&to=2024-02-29");
    EXPECT_EQ(*container->read(stripeTakingsProvider).valueOrNull(), (StripeDailyTakings{{QDate(2024, 2, 28), 2.0}}));
    EXPECT_TRUE(processUntil([&] {
        return cache().get(StripeTakingsNotifier::kCachedAtKey).toString() == now.toString(Qt::ISODateWithMs);
    }));

    const QString keptAt = cache().get(StripeTakingsNotifier::kCachedAtKey).toString();
    container->notifier(stripeTestModeProvider).set(true);
    // Moves the clock on, so a write to the cache would leave a new time and be noticed: the
    // provider shows 99, while the kept figure stays 2 with the old time.
    now = now.addSecs(120);
    await(container->notifier(stripeTakingsProvider).refresh());
    EXPECT_EQ(*container->read(stripeTakingsProvider).valueOrNull(), (StripeDailyTakings{{QDate(2024, 2, 28), 99.0}}));
    processFor(100);
    EXPECT_EQ(cache().get(StripeTakingsNotifier::kCachedAtKey).toString(), keptAt);
    EXPECT_EQ(QJsonDocument::fromJson(cache().get(StripeTakingsNotifier::kDataKey).toString().toUtf8()).object(),
        QJsonDocument::fromJson(R"({"2024-02-28T00:00:00.000": 2})").object());
}
