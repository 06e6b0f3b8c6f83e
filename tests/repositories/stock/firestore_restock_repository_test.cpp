/*
 * Checks how one restock session, shared by all devices of a store, is saved, watched, replaced
 * and cleared, with two repositories on separate stores acting as two devices. A small session
 * lies in one document; the lines of a large one move into run documents beneath it, which the
 * main document lists. Devices must read back the joined session just as it was saved, while a raw
 * store shows how it is really laid out. A guarded replacement needs the update time from an
 * earlier read and fails once another write has come between.
 */
#include "models/stock/restock_session.h"
#include "platform/document_store/document_size.h"
#include "providers/stock/restock_session_writes.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_take_fixture.h"
#include "repositories/stock/firestore_restock_repository.h"

#include <QSet>

using namespace ravelin;
using namespace ravelin::test;

namespace {

using S = RestockSession;
using R = FirestoreRestockRepository;

struct RestockRepositoryTest : StockTakeShop {
    // A session of thousands of lines is megabytes on the wire.
    RestockRepositoryTest() : StockTakeShop(std::chrono::seconds(30)) {}

    // These initializers call newStore of the base class, which is constructed before them. Each
    // device has its own store object, so what one sees of the other's writes has come through the
    // backend.
    FirestoreRestockRepository device1{newStore(std::chrono::milliseconds(50)), kStoreId};
    FirestoreRestockRepository device2{newStore(std::chrono::milliseconds(50)), kStoreId};
    std::shared_ptr<platform::DocumentStore> raw = newStore();

    // The path is fixed for a store id, so every device reads and writes the same document.
    QString sessionPath() const { return collection(R::kCollection) + u'/' + R::kSession; }
    // The session's main document as stored.
    QVariantMap stored() { return await(raw->get(sessionPath())).data; }
    // The ids of the documents under it, each checked to fit the store.
    QSet<QString> runs()
    {
        QSet<QString> ids;
        const QString lines = sessionPath() + u'/' + R::kLinesCollection;
        for (const platform::DocumentSnapshot& run : await(raw->get(platform::Query(lines))).documents) {
            // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
            // function with a result. Each call of runs() repeats this size check.
            EXPECT_LE(platform::storedDocumentBytes(run.path, run.data), platform::kMaxDocumentBytes);
            ids.insert(run.id);
        }
        return ids;
    }
};

// A full save of that many lines, with ids and fields as the screen writes them.
QVariantMap sessionOf(int lines)
{
    QVariantList items;
    for (int i = 0; i < lines; ++i) {
        items.append(QVariantMap{{S::kProductId, QStringLiteral("gid://shopify/Product/%1").arg(7'000'000'000 + i / 2)},
            {S::kVariantId, QStringLiteral("gid://shopify/ProductVariant/%1").arg(40'000'000'000 + i)},
            {S::kReason, qint64(i % 4)}, {S::kFromStock, qint64(12)}, {S::kToStock, qint64(i % 3)},
            {S::kSoldQty, i % 4 == 1 ? QVariant(qint64(2)) : QVariant::fromValue(nullptr)}, {S::kMaxQuantity, qint64(12)},
            {S::kMaxWasNull, i % 5 == 0}, {S::kIncluded, true}, {S::kQuantity, qint64(4)}, {S::kFoundStock, qint64(12)},
            {S::kEditedMaxNormal, qint64(6)}, {S::kEditedMaxDecember, qint64(8)}, {S::kEditedMinStock, qint64(2)}});
    }
    // Null values and the empty list are part of the session: the tests compare whole maps, so
    // these must come back as they went in.
    return {{S::kSavedAt, QStringLiteral("2025-06-02T10:00:00")}, {S::kSavedBy, QStringLiteral("Ann")},
        {S::kSavedByDeviceId, QStringLiteral("device-1")}, {S::kFromLocationId, QStringLiteral("gid://shopify/Location/2")},
        {S::kToLocationId, QStringLiteral("gid://shopify/Location/1")}, {S::kSinceDate, QVariant::fromValue(nullptr)},
        {S::kSelectedSizes, QVariantList()}, {S::kCategoryFilter, QVariant::fromValue(nullptr)}, {S::kGroupByType, false},
        {S::kShowOutOfStock, true}, {S::kShowRecentlySold, true}, {S::kHideOverstockedSold, false},
        {S::kShowMinMax, true}, {S::kItems, items}};
}

// The session is a copy, so the caller's map stays as it was. The list and the entry are copies
// too and have to be put back at each level, or the change would be lost. The line must exist.
QVariantMap withQuantity(QVariantMap session, int line, qint64 quantity)
{
    QVariantList items = S::items(session);
    QVariantMap entry = items[line].toMap();
    entry.insert(S::kQuantity, quantity);
    items[line] = entry;
    session.insert(S::kItems, items);
    return session;
}

} // namespace

TEST_P(RestockRepositoryTest, ASaveReplacesTheWholeDocumentForEveryDevice)
{
    EXPECT_FALSE(await(device1.getSession()));
    QList<std::optional<QVariantMap>> seen;
    QString failure;
    const platform::ListenerRegistration watch = device2.watchSession(
        [&](std::optional<QVariantMap> session) { seen.append(std::move(session)); },
        [&](const QString& message) { failure = message; });
    // A watch on a missing session first delivers an empty optional. Waiting for that also makes
    // the later calls of last() valid, which need a delivery in the list.
    ASSERT_TRUE(processUntil([&] { return !seen.isEmpty(); }));
    EXPECT_FALSE(seen.last());

    const QVariantMap full{{RestockSession::kSavedByDeviceId, QStringLiteral("device-1")},
        {RestockSession::kSinceDate, QVariant::fromValue(nullptr)},
        {RestockSession::kItems, QVariantList{QVariantMap{{RestockSession::kVariantId, QStringLiteral("v1")},
                                     {RestockSession::kQuantity, qint64(3)}}}}};
    await(device1.saveSession(full));
    // The optional is tested before it is read, since the newest delivery may still be the empty
    // one.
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
    // Clearing reaches the watch as another empty delivery, not as an error.
    ASSERT_TRUE(processUntil([&] { return !seen.last(); }));
    EXPECT_TRUE(failure.isEmpty());
}

TEST_P(RestockRepositoryTest, WritesWithoutAStoreAreRefused)
{
    const FirestoreRestockRepository unconfigured(newStore(), QString());
    EXPECT_ANY_THROW(await(unconfigured.saveSession({{RestockSession::kSavedAt, QStringLiteral("x")}})));
    EXPECT_ANY_THROW(await(unconfigured.clearSession()));
}

TEST_P(RestockRepositoryTest, ASessionTooLargeForOneDocumentIsSavedInRunsAndReadWholeEverywhere)
{
    const std::unique_ptr<StockTakeDevice> saving = device(QStringLiteral("device-1"), std::chrono::milliseconds(50));
    std::optional<QVariantMap> seen;
    const platform::ListenerRegistration watch = device2.watchSession(
        [&](std::optional<QVariantMap> session) { seen = std::move(session); }, [](const QString&) {});
    // The 20,000 lines over the cloud stand-in's loopback take minutes in the sanitizers'
    // build, so the cloud is shown the 5,000.
    const QList<int> sizes = GetParam() == Backend::Local ? QList<int>{5'000, 20'000} : QList<int>{5'000};
    for (const int lines : sizes) {
        SCOPED_TRACE(lines);
        // The autosave's write, and the restore's read on another device.
        const QVariantMap session = sessionOf(lines);
        // Holds as many ids as there are lines, since no two lines share a variant.
        QSet<QString> made;
        for (const QVariant& entry : S::items(session))
            made.insert(entry.toMap().value(S::kVariantId).toString());
        // Nothing is cleared between the sizes, so in the second round this save also has to
        // replace the runs of the first.
        await(restock::persistRestockSession(*saving->container, session, made));
        EXPECT_EQ(await(device2.getSession()), session);
        ASSERT_TRUE(processUntil([&] { return seen == session; }, 30000));
        const QVariantMap head = stored();
        // The lines are not in the main document at all. Equal counts of listed and stored runs
        // show that none is missing and none is left over from an earlier save.
        EXPECT_FALSE(head.contains(S::kItems));
        EXPECT_EQ(head.value(R::kLineChunks).toList().size(), runs().size());

        // One line picked on another device: one run is written again, the rest stay.
        const QSet<QString> before = runs();
        const std::optional<R::VersionedSession> read = await(device1.getVersionedSession());
        ASSERT_TRUE(read);
        const QVariantMap picked = withQuantity(read->data, lines / 2, 11);
        await(device1.replaceSessionIfUnchanged(picked, read->updateTime));
        const QSet<QString> after = runs();
        EXPECT_EQ(after.size(), before.size());
        // A changed run is stored under a new id and not written over. One id is new while the
        // count is the same, so exactly one old run was removed. The set is copied first because
        // subtract changes it in place.
        EXPECT_EQ(QSet<QString>(after).subtract(before).size(), 1);
        EXPECT_EQ(await(device2.getSession()), picked);
        ASSERT_TRUE(processUntil([&] { return seen == picked; }, 30000));

        // A write under a version another write has passed loses, and leaves no run
        // behind.
        const std::optional<R::VersionedSession> again = await(device2.getVersionedSession());
        ASSERT_TRUE(again);
        // This moves the session's update time past the one just read, without touching the lines,
        // so the runs are still those in after.
        await(device1.mergeSessionFields({{S::kSavedBy, QStringLiteral("Bo")}}));
        EXPECT_THROW(await(device2.replaceSessionIfUnchanged(withQuantity(again->data, 0, 1), again->updateTime)),
            platform::WritePreconditionError);
        EXPECT_EQ(runs(), after);
    }

    // A session that fits one document is stored as it is, and the runs go with the
    // save that no longer names them, or with the session.
    const QVariantMap small = sessionOf(40);
    await(device2.saveSession(small));
    // The lines lie in the document itself, and equality with the saved map also rules out a list
    // of runs beside them.
    EXPECT_EQ(stored(), small);
    EXPECT_TRUE(runs().isEmpty());
    // Makes runs again, written by one device, so that the clearing by the other has some to
    // remove.
    await(device2.saveSession(sessionOf(5'000)));
    EXPECT_FALSE(runs().isEmpty());
    await(device1.clearSession());
    EXPECT_FALSE(await(device2.getSession()));
    EXPECT_TRUE(runs().isEmpty());
    ASSERT_TRUE(processUntil([&] { return !seen; }));
}

// Each test runs once per backend; the choice of sizes above depends on this parameter.
INSTANTIATE_TEST_SUITE_P(Backends, RestockRepositoryTest, ::testing::Values(Backend::Local, Backend::Cloud), backendName);
