/*
 * Checks how a whole restock session is saved when another device has written to it in the
 * meantime. Two repositories work on one embedded store, and a wrapper lets the other device's
 * save land just before this device's commit. The result is then read from three places that have
 * to agree: the stored session, the value returned by the save, and the local draft.
 */
#include "models/stock/restock_session.h"
#include "platform/box_store.h"
#include "platform/document_store/local_document_store.h"
#include "providers/platform_providers.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/restock_session_writes.h"
#include "providers/stock/stock_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "state/provider_container.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;
using namespace ravelin::test;

namespace {

using S = RestockSession;

// The embedded store, running a write of its own just before the first commit that
// touches the restock session: another device's write landing between this device's
// read and its write.
class InterleavingStore : public RefusingStore {
public:
    using RefusingStore::RefusingStore;
    // Holds the other device's write for one commit; while it is empty, commits pass straight
    // through.
    std::function<QCoro::Task<>()> beforeSessionWrite;

    QCoro::Task<> commit(platform::WriteBatch batch) override
    {
        const auto& writes = batch.writes();
        const bool session = std::any_of(
            writes.begin(), writes.end(), [](const platform::Write& w) { return w.path.contains(QStringLiteral("restock_active")); });
        if (session && beforeSessionWrite) {
            // The hook is taken out before it runs, so a session write it makes through this store
            // would not start it again. A moved-from function is not certain to be empty, hence
            // the nullptr.
            const std::function<QCoro::Task<>()> first = std::move(beforeSessionWrite);
            beforeSessionWrite = nullptr;
            co_await first();
        }
        co_await RefusingStore::commit(std::move(batch));
    }
};

QVariantMap entry(const char* variant, qint64 quantity, qint64 found)
{
    return {{S::kVariantId, QString::fromLatin1(variant)}, {S::kQuantity, quantity}, {S::kFoundStock, found}};
}

// Gives the first entry of the variant. A missing one records a failure without stopping the test,
// and -1 matches none of the figures expected here.
qint64 figure(const QVariantMap& session, const char* variant, const QString& key)
{
    for (const QVariant& value : session.value(S::kItems).toList()) {
        const QVariantMap item = value.toMap();
        if (item.value(S::kVariantId).toString() == QLatin1String(variant))
            return item.value(key).toLongLong();
    }
    ADD_FAILURE() << "no entry for " << variant;
    return -1;
}

TEST(RestockSessionWritesTest, AFullSaveOverAnotherDevicesPickingKeepsTheFiguresOfLinesNotChangedHere)
{
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    await(boxes.open(S::kDraftBox));
    auto own = std::make_shared<platform::LocalDocumentStore>(home.filePath(QStringLiteral("store.sqlite")));
    // This device writes through the wrapper and the other one straight to the embedded store, so
    // the other's save does not set off the hook.
    auto store = std::make_shared<InterleavingStore>(own);
    state::ProviderContainer container({
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, store),
        state::overrideWithValue(storeIdProvider, QStringLiteral("kestrel_myshopify_com")),
    });
    const std::shared_ptr<FirestoreRestockRepository> repository = container.read(restockRepositoryProvider);
    await(repository->saveSession({{S::kItems, QVariantList{entry("gin", 5, 7), entry("rum", 1, 1)}}}));

    // The picking device sets the gin's figures after this device read the session.
    const auto picking = std::make_shared<FirestoreRestockRepository>(own, QStringLiteral("kestrel_myshopify_com"));
    store->beforeSessionWrite = [picking] {
        return picking->saveSession({{S::kItems, QVariantList{entry("gin", 9, 8), entry("rum", 1, 1)}}});
    };
    // This device sends gin 2 of 3 and rum 4 of 4 but names only the rum as changed. The other
    // device's gin 9 of 8 and rum 1 of 1 land first. The gin therefore stays at 9 and 8, and the
    // rum becomes 4 and 4.
    const QVariantMap written = await(restock::persistRestockSession(container,
        {{S::kSavedBy, QStringLiteral("Ann")}, {S::kItems, QVariantList{entry("gin", 2, 3), entry("rum", 4, 4)}}},
        {QStringLiteral("rum")}));
    const std::optional<QVariantMap> stored = await(repository->getSession());
    ASSERT_TRUE(stored);
    EXPECT_EQ(figure(*stored, "gin", S::kQuantity), 9);
    EXPECT_EQ(figure(*stored, "gin", S::kFoundStock), 8);
    EXPECT_EQ(figure(*stored, "rum", S::kQuantity), 4);
    EXPECT_EQ(figure(*stored, "rum", S::kFoundStock), 4);
    EXPECT_EQ(stored->value(S::kSavedBy).toString(), "Ann");
    // The returned session and the draft hold the merged 9, not the 2 passed in; a draft with the
    // 2 would differ from the store.
    EXPECT_EQ(figure(written, "gin", S::kQuantity), 9);
    ASSERT_TRUE(processUntil([&] { return readRestockDraft(container).has_value(); }));
    EXPECT_EQ(figure(*readRestockDraft(container), "gin", S::kQuantity), 9);

    // A line changed here takes this device's figures.
    await(restock::persistRestockSession(
        container, {{S::kItems, QVariantList{entry("gin", 2, 3), entry("rum", 4, 4)}}}, {QStringLiteral("gin")}));
    // The same figures as before, but with the gin named as changed, so its 2 now replaces the 9.
    EXPECT_EQ(figure(*await(repository->getSession()), "gin", S::kQuantity), 2);
}

} // namespace
