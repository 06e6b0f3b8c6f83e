#include "models/stock/restock_session.h"
#include "providers/stock/stock_take_fixture.h"
#include "repositories/stock/firestore_restock_repository.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

struct RestockRepositoryTest : StockTakeShop {
    FirestoreRestockRepository device1{newStore(std::chrono::milliseconds(50)), kStoreId};
    FirestoreRestockRepository device2{newStore(std::chrono::milliseconds(50)), kStoreId};
};

} // namespace

TEST_P(RestockRepositoryTest, ASaveReplacesTheWholeDocumentForEveryDevice)
{
    EXPECT_FALSE(await(device1.getSession()));
    QList<std::optional<QVariantMap>> seen;
    QString failure;
    const platform::ListenerRegistration watch = device2.watchSession(
        [&](std::optional<QVariantMap> session) { seen.append(std::move(session)); },
        [&](const QString& message) { failure = message; });
    ASSERT_TRUE(processUntil([&] { return !seen.isEmpty(); }));
    EXPECT_FALSE(seen.last());

    const QVariantMap full{{RestockSession::kSavedByDeviceId, QStringLiteral("device-1")},
        {RestockSession::kSinceDate, QVariant::fromValue(nullptr)},
        {RestockSession::kItems, QVariantList{QVariantMap{{RestockSession::kVariantId, QStringLiteral("v1")},
                                     {RestockSession::kQuantity, qint64(3)}}}}};
    await(device1.saveSession(full));
    ASSERT_TRUE(processUntil([&] { return seen.last() && seen.last()->value(RestockSession::kItems).isValid(); }));
    EXPECT_EQ(await(device2.getSession()), full);

    // The since-date write holds four fields only: the lines are gone until the next save.
    const QVariantMap dateOnly{{RestockSession::kSavedAt, QStringLiteral("2025-03-05T08:00:00")},
        {RestockSession::kSinceDate, QStringLiteral("2025-03-01T00:00:00")},
        {RestockSession::kFromLocationId, QStringLiteral("a")}, {RestockSession::kToLocationId, QStringLiteral("b")}};
    await(device2.saveSession(dateOnly));
    EXPECT_EQ(await(device1.getSession()), dateOnly);

    await(device1.clearSession());
    EXPECT_FALSE(await(device2.getSession()));
    ASSERT_TRUE(processUntil([&] { return !seen.last(); }));
    EXPECT_TRUE(failure.isEmpty());
}

TEST_P(RestockRepositoryTest, WritesWithoutAStoreAreRefused)
{
    const FirestoreRestockRepository unconfigured(newStore(), QString());
    EXPECT_ANY_THROW(await(unconfigured.saveSession({{RestockSession::kSavedAt, QStringLiteral("x")}})));
    EXPECT_ANY_THROW(await(unconfigured.clearSession()));
}

INSTANTIATE_TEST_SUITE_P(Backends, RestockRepositoryTest, ::testing::Values(Backend::Local, Backend::Cloud), backendName);
