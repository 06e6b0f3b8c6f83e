/*
 * Runs WorkClaims on two provider containers that stand for two tills and meet in one document
 * store, embedded or fake cloud. The tests take, release and complete a claim on one invoice, then
 * read the stored record back to see who holds it. The claims' clock moves only when a test
 * changes it, so the age of a claim is exact. The last test needs no store: it checks how a claim
 * is read from and written to a map, and what its key depends on.
 */
#include "providers/work_claims.h"

#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/preferences.h"
#include "providers/device_providers.h"
#include "providers/kernel_settings.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

enum class ClaimBackend { Local, Cloud };

const QString kClaimStoreId = QStringLiteral("kestrel");

// Two devices of one shop on the embedded store, or on the fake cloud database, with
// one clock.
class WorkClaimsTest : public ::testing::TestWithParam<ClaimBackend> {
protected:
    // Each device gets its own store object, preferences file and device id. The embedded stores
    // open the same store.sqlite and the cloud ones the same base URL, so a claim made on one
    // device is visible to the other.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        if (GetParam() == ClaimBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
        for (const QString& id : {QStringLiteral("till-1"), QStringLiteral("till-2")}) {
            std::shared_ptr<platform::DocumentStore> store;
            if (cloud)
                store = std::make_shared<platform::FirestoreRestStore>(
                    test::fastOptions(cloud->baseUrl()), test::testNetwork(), test::signedOut());
            else
                store = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
            // The clock override copies the shared pointer, not the time, so a later change to
            // *now reaches both containers.
            devices.push_back(std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
                state::overrideWithValue(preferencesProvider,
                    std::make_shared<platform::Preferences>(dir.filePath(id + QStringLiteral(".ini")))),
                state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, store),
                state::overrideWithValue(storeIdProvider, kClaimStoreId),
                state::overrideWithValue(deviceIdProvider, id),
                state::overrideWithValue<std::function<QDateTime()>>(clockProvider, [now = now] { return *now; }),
            }));
        }
    }
    // Builds a new WorkClaims on each call, so a later release or complete must find the claim by
    // its key and operation id, not through an object kept from take().
    WorkClaims claims(int device) { return WorkClaims(*devices.at(std::size_t(device))); }
    ClaimTaken take(int device, const QString& operation) { return await(claims(device).take(invoice, operation)); }
    // Gives no value when the take succeeds, and that take then really holds the claim. An
    // exception of another type passes through and fails the test.
    std::optional<WorkClaimRefused::Reason> refusal(int device, const QString& operation)
    {
        try {
            take(device, operation);
        } catch (const WorkClaimRefused& e) {
            return e.reason();
        }
        return std::nullopt;
    }
    // Reads through the first device whichever one wrote. A missing record becomes a default
    // WorkClaim, so the field checks fail without dereferencing an empty optional.
    WorkClaim stored() { return await(claims(0).read(invoice.key())).value_or(WorkClaim()); }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(QDate(2025, 6, 2), QTime(10, 0));
    // Declared after the directory, the fake cloud and the clock, so the containers are destroyed
    // before the things they use.
    std::vector<std::unique_ptr<state::ProviderContainer>> devices;
    const WorkIdentity invoice{QStringLiteral("invoiceImportCommit"), {QStringLiteral("s1"), QStringLiteral("number:INV-1")},
        QStringLiteral("Committing invoice INV-1 from Speyside Traders")};
};

TEST_P(WorkClaimsTest, OfTwoDevicesPressingAtOnceOneHoldsTheWorkAndTheOtherIsToldWho)
{
    struct Outcome {
        std::optional<ClaimTaken> taken;
        QString refused;
    };
    std::vector<std::shared_ptr<Outcome>> outcomes;
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < 2; ++i) {
        auto outcome = std::make_shared<Outcome>();
        outcomes.push_back(outcome);
        // The coroutine takes everything as by-value parameters, which live in its own frame.
        // Captures would dangle, because the lambda object is gone at the end of this statement
        // while the task may still be suspended.
        running.push_back([](WorkClaims claims, WorkIdentity work, QString operation, std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
            try {
                outcome->taken = co_await claims.take(work, operation);
            } catch (const WorkClaimRefused& e) {
                outcome->refused = e.message();
            }
        }(claims(i), invoice, QStringLiteral("op-%1").arg(i), outcome));
    }
    // QCoro tasks start when they are called, so both takes are under way before the first is
    // awaited.
    for (QCoro::Task<>& task : running)
        await(std::move(task));
    // If neither device took the claim, this picks the second and the assertion below stops the
    // test.
    const int winner = outcomes[0]->taken ? 0 : 1;
    ASSERT_TRUE(outcomes[std::size_t(winner)]->taken);
    EXPECT_EQ(outcomes[std::size_t(winner)]->taken->how, ClaimTaken::How::fresh);
    EXPECT_FALSE(outcomes[std::size_t(1 - winner)]->taken);
    // Device ids count from one: when index 0 wins, the loser is told of till-1, with the claim
    // time of 2 June, 10:00.
    EXPECT_EQ(outcomes[std::size_t(1 - winner)]->refused,
        QStringLiteral("Committing invoice INV-1 from Speyside Traders is being done on till-%1 (since 02/06 10:00).").arg(winner + 1));
    EXPECT_EQ(stored().deviceId, QStringLiteral("till-%1").arg(winner + 1));

    // The holder's retry, or its start after a kill, holds it still and renews it.
    *now = now->addSecs(300);
    // The same operation id five minutes later is resumed, not refused, and the renewal time moves
    // from 10:00 to 10:05.
    const ClaimTaken again = take(winner, QStringLiteral("op-%1").arg(winner));
    EXPECT_EQ(again.how, ClaimTaken::How::resumed);
    EXPECT_EQ(stored().renewedAt, *now);
}

TEST_P(WorkClaimsTest, AClaimEndsWithItsOperationAndAStaleOneIsTakenOverOnceWithWhatItDidToRead)
{
    const QString a = QStringLiteral("op-a");
    const QString b = QStringLiteral("op-b");
    take(0, a);
    // Fresh for the stale time less a minute: still the holder's.
    *now = now->addSecs(9 * 60);
    EXPECT_EQ(refusal(1, b), WorkClaimRefused::Reason::heldElsewhere);
    *now = now->addSecs(60);
    // At 10:10 the claim is exactly ten minutes old, which already counts as stale; at nine
    // minutes it was refused. The displaced record comes back in previous, so the new holder can
    // see which operation came before it.
    const ClaimTaken over = take(1, b);
    EXPECT_EQ(over.how, ClaimTaken::How::takenOver);
    ASSERT_TRUE(over.previous);
    EXPECT_EQ(over.previous->operationId, a);
    EXPECT_EQ(stored().takenOverFrom, QStringLiteral("till-1"));
    // The stopped holder, started again, no longer holds it.
    EXPECT_EQ(refusal(0, a), WorkClaimRefused::Reason::heldElsewhere);

    // Released with nothing written: the next comes fresh; with something written, it
    // reads first.
    await(claims(1).release(over.key, b, false));
    EXPECT_EQ(stored().state, WorkClaim::State::released);
    const ClaimTaken fresh = take(0, QStringLiteral("op-c"));
    EXPECT_EQ(fresh.how, ClaimTaken::How::fresh);
    await(claims(0).release(fresh.key, QStringLiteral("op-c"), true));
    // The clock has not moved since the release, so takenOver comes from the true passed to
    // release, not from the claim's age.
    EXPECT_EQ(take(1, QStringLiteral("op-d")).how, ClaimTaken::How::takenOver);

    // Only its own holder ends it; once completed, every other operation is refused.
    await(claims(0).complete(fresh.key, QStringLiteral("op-c")));
    // op-c lost the claim to op-d, so its complete changes nothing, and it does not throw either.
    EXPECT_EQ(stored().state, WorkClaim::State::held);
    await(claims(1).complete(fresh.key, QStringLiteral("op-d")));
    EXPECT_EQ(stored().state, WorkClaim::State::completed);
    *now = now->addDays(30);
    // A completed claim does not go stale: thirty days on, it is refused as completed and not
    // taken over.
    EXPECT_EQ(refusal(0, QStringLiteral("op-e")), WorkClaimRefused::Reason::completed);
    // The operation that completed the work may still ask again and is resumed.
    EXPECT_EQ(take(1, QStringLiteral("op-d")).how, ClaimTaken::How::resumed);
}

TEST_P(WorkClaimsTest, TwoDevicesTakingOverOneStaleClaimAtOnceLeaveItToOne)
{
    // This claim is ten minutes old when both challengers arrive, so either one alone could take
    // it over.
    take(0, QStringLiteral("op-a"));
    *now = now->addSecs(10 * 60);
    std::vector<std::shared_ptr<std::optional<ClaimTaken::How>>> hows;
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < 2; ++i) {
        auto how = std::make_shared<std::optional<ClaimTaken::How>>();
        hows.push_back(how);
        // Both devices as the second till, each its own operation.
        running.push_back([](WorkClaims claims, WorkIdentity work, QString operation,
                              std::shared_ptr<std::optional<ClaimTaken::How>> how) -> QCoro::Task<> {
            // A refusal leaves the optional empty, which is how the loser is recognised below.
            try {
                *how = (co_await claims.take(work, operation)).how;
            } catch (const WorkClaimRefused&) {
            }
        }(claims(1), invoice, QStringLiteral("op-b%1").arg(i), how));
    }
    for (QCoro::Task<>& task : running)
        await(std::move(task));
    // True only when exactly one of the two has a value: two winners fail it, and so do two
    // refusals.
    EXPECT_NE(hows[0]->has_value(), hows[1]->has_value());
    // Both challengers share a device id, so only the operation id shows that the record left op-a
    // for op-b0 or op-b1.
    EXPECT_TRUE(stored().operationId.startsWith(QStringLiteral("op-b")));
}

TEST(WorkClaimRecord, ARecordWithOnlyWhatAnEarlierVersionWroteStillKeepsOthersOut)
{
    // The map has no renewal time and no reachedStore entry, and its state is one that the reader
    // does not know.
    const WorkClaim read = WorkClaim::fromMap({{WorkClaim::kDeviceId, QStringLiteral("till-9")},
        {WorkClaim::kOperationId, QStringLiteral("op")}, {WorkClaim::kClaimedAt, QStringLiteral("2025-06-02T10:00:00.000")},
        {WorkClaim::kState, QStringLiteral("handedOver")}});
    // An unknown state reads as held, so the work stays closed to others instead of looking free.
    EXPECT_EQ(read.state, WorkClaim::State::held);
    // Without a renewal time, the claim's age counts from when it was claimed.
    EXPECT_EQ(read.renewedAt, read.claimedAt);
    EXPECT_TRUE(read.reachedStore);
    WorkClaim claim{QStringLiteral("sales-bar-move"), QStringLiteral("o1"), QStringLiteral("Sale #1001"), QStringLiteral("till-1"),
        QStringLiteral("o1"), QDateTime(QDate(2025, 6, 2), QTime(10, 0)), QDateTime(QDate(2025, 6, 2), QTime(10, 5))};
    // The state, end time and takeover source are filled in so that the round trip below covers
    // them too.
    claim.state = WorkClaim::State::completed;
    claim.endedAt = claim.renewedAt;
    claim.takenOverFrom = QStringLiteral("till-2");
    EXPECT_EQ(WorkClaim::fromMap(claim.toMap()), claim);
    EXPECT_EQ(claim.toMap().value(WorkClaim::kState), QStringLiteral("completed"));
    // The key names the work, not the words.
    WorkIdentity a{QStringLiteral("w"), {QStringLiteral("x")}, QStringLiteral("one")};
    WorkIdentity b{QStringLiteral("w"), {QStringLiteral("x")}, QStringLiteral("two")};
    EXPECT_EQ(a.key(), b.key());
    // Only the part differs in a way that matters, x against y; the changed label alone would have
    // left the key equal, as the check above shows.
    EXPECT_NE(a.key(), (WorkIdentity{QStringLiteral("w"), {QStringLiteral("y")}, {}}).key());
}

INSTANTIATE_TEST_SUITE_P(Backends, WorkClaimsTest, ::testing::Values(ClaimBackend::Local, ClaimBackend::Cloud),
    [](const ::testing::TestParamInfo<ClaimBackend>& info) {
        // The returned text becomes the suffix of each test's name, where GoogleTest accepts only
        // letters, digits and underscores.
        return info.param == ClaimBackend::Local ? std::string("Embedded") : std::string("Cloud");
    });

} // namespace
