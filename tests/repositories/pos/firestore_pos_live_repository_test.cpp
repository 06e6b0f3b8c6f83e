/*
 * Checks the one live document per till that the till and the customer display both write to,
 * using an embedded store in a temporary directory. Because two sides share the document, the
 * central test runs each write on a fully filled document and compares it field by field, to show
 * that no write touches a field belonging to another. The other tests look at the stored values,
 * the life of a print request and of the customer's e-mail, what a watcher is told, and the
 * refusal to write without a store id.
 */
#include "repositories/pos/firestore_pos_live_repository.h"

#include "models/pos/pos_cart.h"
#include "platform/document_store/local_document_store.h"
#include "platform/error.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kTill = QStringLiteral("till-1");
// Where the repository must put the till's document when it is made for the store `kestrel`. The
// tests read and damage the document here directly.
const QString kPath = QStringLiteral("stores/kestrel/pos_live/till-1");

class PosLiveDocument : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Shared with the repository below, so the tests see its writes at once. The directory is
    // declared first because the store's file lies in it.
    std::shared_ptr<platform::DocumentStore> store =
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    FirestorePosLiveRepository repository{store, QStringLiteral("kestrel")};

    QVariantMap stored() { return await(store->get(kPath)).data; }

    // Two bottles at 32.50 make a subtotal of 6500 pence, and the discount of 500 leaves 6000 to
    // pay. The expected totals further down come from these numbers.
    static PosCartState cart()
    {
        PosCartState cart;
        cart.items.append(PosCartItem{"v1", "Gin", "70cl", 32.5, 2});
        cart.manualDiscountPence = 500;
        cart.customerEmail = "ann@example.com";
        return cart;
    }
};

// Every field the till or the display writes, each with a value no operation writes.
QVariantMap everyField()
{
    // A fixed time long past, so that any time written during a test differs from it.
    const QDateTime old(QDate(2020, 1, 1), QTime(9, 0), Qt::UTC);
    return {{"status", "old"}, {"cart", QVariantMap{{"old", true}}}, {"subtotalPence", 9}, {"saleTotalPence", 9},
        {"amountDuePence", 9}, {"sessionId", "old"}, {"tillName", "old"}, {"updatedAt", old},
        {"paymentStage", "old"}, {"paymentMethod", "tapToPay"}, {"receipt", QVariantMap{{"orderName", "old"}}},
        {"printRequest", QVariantMap{{"id", "old"}, {"requestedAt", old}}}, {"customerEmail", "old@example.com"},
        {"displaySeenAt", old}};
}

// Each row: an operation on a document holding every field, and which fields it sets
// (S) and deletes (D); every other field must stay as it was.
TEST_F(PosLiveDocument, EachWriteSetsAndDeletesOnlyItsOwnFields)
{
    using Operation = std::function<QCoro::Task<>(const FirestorePosLiveRepository&)>;
    // Used by both `publishPaid` and `updatePaidReceipt`. Their lambdas capture it by value, so
    // each row carries its own copy.
    const PosLiveReceipt receipt{"#1001", "gid://shopify/Order/1", "Cash", std::nullopt, 6000, 0, 6000, 7000, 1000, 0,
        VatBreakdown::ofGross(6000), std::nullopt, false};
    // Each row is checked against all the fields of `everyField`. A field named in neither list is
    // thereby claimed to be untouched, so a new field in a write has to be added both there and to
    // the row.
    const struct {
        const char* name;
        Operation run;
        QStringList set;
        QStringList deleted;
    } rows[] = {
        {"publishSelling", [](const auto& r) { return r.publishSelling(kTill, cart(), false, "s-2", "Kestrel"); },
            {"status", "cart", "subtotalPence", "saleTotalPence", "amountDuePence", "sessionId", "tillName", "updatedAt"},
            {}},
        {"publishSelling, new session",
            [](const auto& r) { return r.publishSelling(kTill, cart(), true, "s-2", "Kestrel"); },
            {"status", "cart", "subtotalPence", "saleTotalPence", "amountDuePence", "sessionId", "tillName", "updatedAt"},
            {"receipt", "printRequest", "customerEmail"}},
        {"setIdle", [](const auto& r) { return r.setIdle(kTill, "Kestrel"); },
            {"status", "subtotalPence", "saleTotalPence", "amountDuePence", "tillName", "updatedAt"},
            {"cart", "receipt", "printRequest", "customerEmail", "sessionId"}},
        {"publishPaymentStage with a method",
            [](const auto& r) {
                // Cash, because the prepared document already holds `tapToPay` and writing the
                // same value would not show as a change.
                return r.publishPaymentStage(kTill, PosPaymentMethod::cash, "s-2", PosPaymentStage::processing, "Kestrel");
            },
            {"status", "paymentStage", "paymentMethod", "sessionId", "tillName", "updatedAt"}, {}},
        {"publishPaymentStage without a method",
            [](const auto& r) {
                // No method is given, so `paymentMethod` is in neither list and the stored one
                // must remain.
                return r.publishPaymentStage(kTill, std::nullopt, "s-2", PosPaymentStage::presentCard, "Kestrel");
            },
            {"status", "paymentStage", "sessionId", "tillName", "updatedAt"}, {}},
        {"publishPaid",
            [receipt](const auto& r) { return r.publishPaid(kTill, cart(), receipt, "s-2", "Kestrel"); },
            {"status", "receipt", "cart", "subtotalPence", "saleTotalPence", "amountDuePence", "sessionId", "tillName",
                "updatedAt"},
            {"printRequest"}},
        {"updatePaidReceipt", [receipt](const auto& r) { return r.updatePaidReceipt(kTill, receipt); }, {"receipt"}, {}},
        {"markPrintFulfilled", [](const auto& r) { return r.markPrintFulfilled(kTill); }, {"printRequest"}, {}},
        {"requestPrint", [](const auto& r) { return r.requestPrint(kTill, "req-2"); }, {"printRequest"}, {}},
        {"setCustomerEmail", [](const auto& r) { return r.setCustomerEmail(kTill, "new@example.com"); },
            {"customerEmail"}, {}},
    };
    const QVariantMap before = everyField();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Replaces the whole document, so fields deleted or changed by the row before are back at
        // their old values.
        await(store->set(kPath, before));
        await(row.run(repository));
        const QVariantMap after = stored();
        // Goes through the fields as they were before the write, so that a deleted one is still
        // visited. Each must be gone, changed or equal, depending on the row. For
        // `markPrintFulfilled` the `printRequest` map counts as changed because a key is added
        // inside it.
        for (auto field = before.begin(); field != before.end(); ++field) {
            SCOPED_TRACE(field.key().toStdString());
            if (row.deleted.contains(field.key()))
                EXPECT_FALSE(after.contains(field.key()));
            else if (row.set.contains(field.key()))
                EXPECT_NE(after.value(field.key()), field.value());
            else
                EXPECT_EQ(after.value(field.key()), field.value());
        }
    }
}

TEST_F(PosLiveDocument, TheTillsValuesAsStored)
{
    // There is no document yet, so this write has to create it.
    await(repository.setIdle(kTill, "Kestrel"));
    QVariantMap data = stored();
    EXPECT_EQ(data.value("status"), "idle");
    EXPECT_EQ(data.value("subtotalPence"), qint64(0));
    // The type is checked and not the value, which is set at the time of writing and cannot be
    // known here.
    EXPECT_EQ(data.value("updatedAt").typeId(), QMetaType::QDateTime) << "the server's time";

    await(repository.publishSelling(kTill, cart(), true, "s-1", "Kestrel"));
    // Decoded from the raw map, so this covers both what the till writes and what the display
    // reads from it.
    const PosLiveSession session = PosLiveSession::fromMap(stored());
    EXPECT_EQ(session.status, PosLiveStatus::selling);
    EXPECT_EQ(session.subtotalPence, 6500);
    EXPECT_EQ(session.saleTotalPence, 6000) << "the cart's own totals, the discount taken off";
    EXPECT_EQ(session.items.size(), 1);
    EXPECT_EQ(session.cartCustomerEmail, "ann@example.com");

    // Two stages of one payment: the first names the method, the second leaves it out and must
    // change only the stage.
    await(repository.publishPaymentStage(kTill, PosPaymentMethod::tapToPay, "s-1", PosPaymentStage::presentCard, "K"));
    await(repository.publishPaymentStage(kTill, std::nullopt, "s-1", PosPaymentStage::processing, "K"));
    data = stored();
    EXPECT_EQ(data.value("paymentMethod"), "tapToPay") << "a stage without a method keeps the stored one";
    EXPECT_EQ(data.value("paymentStage"), "processing");
}

TEST_F(PosLiveDocument, APrintRequestIsMergedKeyByKeyAndClearedByTheNextSale)
{
    // Stores an id and the time of the request; marking it fulfilled then adds a third key without
    // replacing the other two.
    await(repository.requestPrint(kTill, "req-1"));
    await(repository.markPrintFulfilled(kTill));
    QVariantMap request = stored().value("printRequest").toMap();
    // A `QVariantMap` keeps its keys sorted, so this comparison does not depend on the order in
    // which they were written.
    EXPECT_EQ(request.keys(), QStringList({"fulfilledAt", "id", "requestedAt"}));
    EXPECT_EQ(request.value("id"), "req-1");
    EXPECT_FALSE(stored().contains("updatedAt")) << "the display's writes leave the till's time alone";

    // The display stores the customer's e-mail in a field of its own. It must outlast changes to
    // the cart but not pass on to the next customer.
    await(repository.setCustomerEmail(kTill, "ann@example.com"));
    await(repository.publishSelling(kTill, cart(), false, "s-1", "K"));
    EXPECT_EQ(stored().value("customerEmail"), "ann@example.com") << "an ordinary cart write keeps the display's e-mail";
    // The flag marks a new session, which deletes what belonged to the last customer. The same
    // call with `false` just above left the e-mail in place.
    await(repository.publishSelling(kTill, cart(), true, "s-2", "K"));
    EXPECT_FALSE(stored().contains("customerEmail"));
    EXPECT_FALSE(stored().contains("printRequest"));
}

TEST_F(PosLiveDocument, WatchingGivesNoneUntilTheTillWritesAndAnErrorForADamagedDocument)
{
    // An empty optional stands for a missing document, so the watcher can tell that from a till
    // that is idle.
    QList<std::optional<PosLiveSession>> sessions;
    QStringList errors;
    const auto registration = repository.watch(
        kTill, [&](const std::optional<PosLiveSession>& s) { sessions.append(s); },
        [&](const QString& message) { errors.append(message); });
    ASSERT_TRUE(processUntil([&] { return sessions.size() == 1; }));
    EXPECT_FALSE(sessions[0]) << "no document";

    await(repository.setIdle(kTill, "Kestrel"));
    // Waits for a session with content and not for an exact count, since one write may lead to
    // more than one delivery.
    ASSERT_TRUE(processUntil([&] { return !sessions.isEmpty() && sessions.last(); }));
    EXPECT_EQ(sessions.last()->status, PosLiveStatus::idle);

    // Noted before the damage, so that the checks below can tell whether anything was delivered
    // since.
    const qsizetype decoded = sessions.size();
    // A number where the status text belongs makes the document undecodable. Merging leaves the
    // other fields intact, so restoring the status alone repairs it.
    await(store->merge(kPath, {{"status", 3}}));
    ASSERT_TRUE(processUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(sessions.size(), decoded) << "a damaged document is not delivered";
    await(store->merge(kPath, {{"status", "selling"}}));
    ASSERT_TRUE(processUntil([&] { return sessions.size() > decoded; })) << "and the watch goes on";
    EXPECT_EQ(sessions.last()->status, PosLiveStatus::selling);
}

TEST_F(PosLiveDocument, NothingIsWrittenWithoutAStoreId)
{
    // An empty store id must make writes from the till and from the display fail, one of each
    // being tried here.
    const FirestorePosLiveRepository unbound(store, QString());
    EXPECT_THROW(await(unbound.setIdle(kTill, "Kestrel")), Error);
    EXPECT_THROW(await(unbound.setCustomerEmail(kTill, "ann@example.com")), Error);
    // Looks under a placeholder store id, to show that the refused writes were not quietly filed
    // there instead.
    EXPECT_FALSE(await(store->get("stores/unconfigured-store/pos_live/till-1")).exists);
}

} // namespace
