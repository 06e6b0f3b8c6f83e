/*
 * Checks the repositories' bulk writes on a local document store in a temporary directory. A
 * listener on the target collection makes the chunks visible, since each commit shows up as a new
 * collection size. Further tests cover a supplier delete that outlives its repository object, and
 * the refusal of writes when the store id is empty.
 */
#include "platform/document_store/local_document_store.h"
#include "repositories/accounting/firestore_hmrc_config_repository.h"
#include "repositories/accounts/firestore_app_role_repository.h"
#include "repositories/accounts/firestore_app_user_repository.h"
#include "repositories/suppliers/firestore_local_records_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/firestore_store_config_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

struct BatchUpsertTest : ::testing::Test {
    QTemporaryDir dir;
    // Needs dir to be constructed first, so the two members must keep this order.
    std::shared_ptr<platform::LocalDocumentStore> store =
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));

    // The sizes of the collection that a listener sees after each commit of the write,
    // until it holds the total.
    std::vector<qsizetype> sizesAfterCommits(
        const QString& collection, qsizetype total, const std::function<void()>& write)
    {
        std::vector<qsizetype> sizes;
        bool first = true;
        // Declared after sizes and first, so it is destroyed before the locals that its callback
        // refers to.
        auto listener = store->listen(
            platform::Query(collection),
            [&](const platform::QuerySnapshot& snapshot) {
                // The first delivery shows what the collection held before the write, not a
                // commit, so it is skipped.
                if (!std::exchange(first, false))
                    sizes.push_back(snapshot.documents.size());
            },
            [](const QString&) {});
        // Writing before this delivery could fold the first chunk into the skipped snapshot and
        // lose its size.
        EXPECT_TRUE(processUntil([&] { return !first; }));
        write();
        // The result is ignored on purpose: after two seconds the sizes seen so far are returned,
        // and the caller's comparison shows what is missing.
        processUntil([&] { return !sizes.empty() && sizes.back() == total; }, 2000);
        return sizes;
    }
};

Supplier supplier(int i)
{
    Supplier s;
    // The number is padded to four digits, so 1 gives sup-0001, the form in which the tests
    // address these documents.
    s.id = QStringLiteral("sup-%1").arg(i, 4, 10, QLatin1Char('0'));
    s.name = QStringLiteral("Supplier %1").arg(i);
    return s;
}

TEST_F(BatchUpsertTest, SuppliersAreWrittenWholeInChunksOfFiveHundred)
{
    FirestoreSupplierRepository repository(store, "kestrel");
    const QString collection = "stores/kestrel/suppliers";
    // This document is one of the 501 written below, so the first chunk replaces it and the size
    // seen is 500, not 501.
    await(store->set(collection + "/sup-0000", {{"id", "sup-0000"}, {"name", "Old"}, {"legalName", "Old Ltd"}}));

    QList<Supplier> suppliers;
    for (int i = 0; i < 501; ++i)
        suppliers.append(supplier(i));
    const auto sizes = sizesAfterCommits(collection, 501, [&] { await(repository.batchUpsert(suppliers)); });
    EXPECT_EQ(sizes, (std::vector<qsizetype>{500, 501}));

    const auto replaced = await(store->get(collection + "/sup-0000"));
    EXPECT_EQ(replaced.data, supplier(0).toMap()); // the stored legal name is gone
}

TEST_F(BatchUpsertTest, ThresholdsLandUnderTheirVariantsInChunks)
{
    FirestoreReorderThresholdRepository repository(store, "kestrel");
    const QString collection = "stores/kestrel/reorder_thresholds";
    QList<ReorderThreshold> thresholds;
    for (int i = 0; i < 1001; ++i)
        thresholds.append(
            {QStringLiteral("gid://shopify/ProductVariant/%1").arg(i), "Gin", "70cl", std::nullopt, "", 2, 6});
    const auto sizes = sizesAfterCommits(collection, 1001, [&] { await(repository.batchUpsert(thresholds)); });
    // 1001 rules make chunks of 500, 500 and 1, and the listener sees the running totals.
    EXPECT_EQ(sizes, (std::vector<qsizetype>{500, 1000, 1001}));

    const auto stored = await(store->get(collection + "/7"));
    ASSERT_TRUE(stored.exists);
    EXPECT_EQ(ReorderThreshold::fromMap(stored.data), thresholds[7]);
    EXPECT_EQ(await(repository.getAll()).size(), 1001);
}

TEST_F(BatchUpsertTest, ASupplierDeleteFinishesAfterItsRepositoryIsGone)
{
    // The delete reads the supplier's stored rules and then commits in two chunks; the
    // repository that started it is let go at once, as a list rebuilt for another
    // store lets go of its repository.
    const FirestoreReorderThresholdRepository thresholds(store, "kestrel");
    QList<ReorderThreshold> rules;
    // 520 rules are more than the 500 that one chunk holds, so the delete cannot finish in a
    // single commit.
    for (int i = 0; i < 520; ++i)
        rules.append({QStringLiteral("v%1").arg(i), "Gin", "70cl", std::nullopt, "", 2, 6, QStringLiteral("sup-0001")});
    // Belongs to another supplier and must survive, which shows that the delete picks rules by
    // supplier.
    rules.append({"v-other", "Rum", "70cl", std::nullopt, "", 1, 3, QStringLiteral("sup-0002")});
    await(thresholds.batchUpsert(rules));
    await(store->set("stores/kestrel/suppliers/sup-0001", supplier(1).toMap()));

    auto repository = std::make_shared<FirestoreSupplierRepository>(store, "kestrel");
    // The task runs up to its first suspension here. No rule is stored for v-unstored, and naming
    // it must not make the delete fail.
    QCoro::Task<> removing = repository->removeWithRules("sup-0001", {"v-unstored"});
    // Drops the test's only reference while the task may still be waiting, so the rest of the
    // delete must not depend on it.
    repository.reset();
    await(std::move(removing));

    EXPECT_FALSE(await(store->get(QStringLiteral("stores/kestrel/suppliers/sup-0001"))).exists);
    const auto left = await(thresholds.getAll());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].variantId, "v-other");
}

TEST_F(BatchUpsertTest, EveryWriteWithoutAStoreIdIsRefused)
{
    const FirestoreSupplierRepository suppliers(store, "");
    const FirestoreReorderThresholdRepository thresholds(store, "");
    const FirestoreHmrcConfigRepository hmrc(store, "");
    const FirestoreAppUserRepository users(store, "");
    const FirestoreAppRoleRepository roles(store, "");
    const FirestoreLocalRecordsRepository records(store, "");
    const FirestoreStoreConfigRepository configuration(store, "");
    const QList<QPair<QString, QVariantMap>> loans{{"n1", {}}};
    // The coroutine reaches records and loans through its lambda object, whose copy in rows lives
    // until the await below has ended.
    const auto created = [&]() -> QCoro::Task<> { co_await records.createMissing("loans", loans); };
    // Several rows pass an empty list or default values: the refusal must come from the missing
    // store id, even when there is nothing to write.
    const struct {
        const char* name;
        std::function<QCoro::Task<>()> write;
    } rows[] = {
        {"suppliers", [&] { return suppliers.batchUpsert({supplier(1)}); }},
        {"thresholds", [&] { return thresholds.batchUpsert({}); }},
        {"HMRC settings", [&] { return hmrc.save({}); }},
        {"staff user saved", [&] { return users.save({.id = "u1"}); }},
        {"staff user deleted", [&] { return users.remove("u1"); }},
        {"PIN digest", [&] { return users.updatePinHash("u1", "x"); }},
        {"role saved", [&] { return roles.save({.id = "r1"}); }},
        {"role deleted", [&] { return roles.remove("r1"); }},
        {"default roles", [&] { return roles.ensureDefaultRoles(); }},
        {"local records", created},
        {"configuration", [&] { return configuration.merge({}); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Stays empty when a write does not throw, so the comparison fails under that row's name.
        QString message;
        try {
            await(row.write());
        } catch (const Error& e) {
            message = e.message();
        }
        EXPECT_EQ(message, "No store is connected: set the online store in Settings before saving.");
    }
    // An empty store id addresses this placeholder store, so a write that went through before its
    // refusal would show up here.
    for (const char* collection : {"suppliers", "app_users", "app_roles", "loans"})
        EXPECT_TRUE(await(store->get(platform::Query(QString("stores/unconfigured-store/") + collection))).documents.isEmpty())
            << collection;
}

} // namespace
