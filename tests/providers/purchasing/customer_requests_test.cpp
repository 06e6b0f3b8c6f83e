/*
 * Exercises customer requests from being noted to being placed on a supplier's order, comparing
 * what the providers show with what the store holds. The device writes through a CommitFaultStore
 * while the checks read the store beneath it, so a write that failed or lost its answer can be
 * told from one that was done. CustomerRequestsTest covers the request list itself;
 * CustomerRequestOrderingTest builds on it for putRequestOnOrder(), which writes the order first
 * and the request second. Several tests break one of these two writes and check what the other
 * leaves behind.
 */
#include "providers/purchasing/customer_requests_notifier.h"
#include "providers/purchasing/customer_requests_providers.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "support/commit_fault_store.h"
#include "support/core/signed_in_store.h"
#include "support/manual_timers.h"
#include "support/wait.h"

using namespace ravelin;
using namespace std::chrono_literals;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

class CustomerRequestsTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        // Wraps the fixture's store. The container gets the wrapper through the override below,
        // while direct use of the store in the tests goes round any armed fault.
        faults = std::make_shared<test::CommitFaultStore>(store, std::make_shared<bool>(false));
        SupplierProduct row;
        row.id = "row-ci12";
        row.supplierId = "ward";
        row.supplierName = "Caol Ila 12yo 70cl";
        row.supplierCode = "CI12";
        // A case of six at 60 gives the unit price of 10.0 that the tests expect.
        row.price = 60;
        row.packSize = 6;
        start({state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, faults),
            state::overrideWithValue(activeSupplierCatalogueProvider, QList<SupplierProduct>{row}),
            state::overrideWithValue(timerFactoryProvider, timers.factory()),
            // The device named on the claim of a request put on an order.
            state::overrideWithValue(deviceIdProvider, QStringLiteral("till-1"))});
        signIn();
        Supplier ward;
        ward.id = "ward";
        ward.name = "Ward Wines";
        // Ward is set to split cases and owns the catalogue row, so a request matched to it is
        // expected to be ordered by the bottle. The other supplier has neither, which lets a test
        // see those fields emptied.
        ward.casePolicy = CasePolicy::splitCase;
        Supplier other;
        other.id = "other";
        other.name = "Other Ltd";
        await(store->set(collection("suppliers/ward"), ward.toMap()));
        await(store->set(collection("suppliers/other"), other.toMap()));
        await(container->notifier(suppliersProvider).listed());
        // A request takes its supplier's name from this list, so both suppliers must have arrived
        // before a test adds one.
        ASSERT_TRUE(processUntil([&] { return container->read(suppliersProvider).size() == 2; }));
        container->read(customerRequestsProvider);
    }

    CustomerRequestsNotifier& requests() { return container->notifier(customerRequestsProvider); }
    // Returns a copy of the request as the list shows it now. A copy taken earlier doesn't follow
    // later changes, so the tests call this again after each step.
    std::optional<CustomerRequest> shown(const QString& id)
    {
        for (const CustomerRequest& r : container->read(customerRequestsProvider)) {
            if (r.id == id)
                return r;
        }
        return std::nullopt;
    }
    // Reads from the store itself, so it shows what was really written even when the list was
    // changed ahead of the write or put back after it.
    CustomerRequest storedRequest(const QString& id)
    {
        return CustomerRequest::fromMap(await(store->get(collection("customer_requests/") + id)).data);
    }
    // The default name has spaces around it on purpose: the request is expected to hold "Bob Hay".
    CustomerRequest added(const QString& product = "Caol Ila 12yo", const QString& name = "  Bob Hay ")
    {
        NewCustomerRequest given;
        given.productText = product;
        given.customerName = name;
        given.qtyWanted = 2;
        given.customerPhone = "07777 123456";
        return await(requests().add(given));
    }

    std::shared_ptr<test::CommitFaultStore> faults;
    // Tied to the fixture's time, so advance() moves the clock that the code reads as well as
    // firing the timers that fall due.
    test::ManualTimers timers{now};
};

TEST_F(CustomerRequestsTest, AddStoresTheWholeRequestWithItsProposedSupplier)
{
    const CustomerRequest request = added();
    EXPECT_EQ(request.productText, "Caol Ila 12yo");
    EXPECT_EQ(request.customerName, "Bob Hay");
    EXPECT_EQ(request.status, RequestStatus::noted);
    EXPECT_EQ(request.createdAt, now);
    EXPECT_EQ(request.supplierId, "ward");
    EXPECT_EQ(request.supplierName, "Ward Wines");
    EXPECT_EQ(request.supplierProductId, "row-ci12");
    EXPECT_EQ(request.supplierUnitPrice, 10.0);
    EXPECT_TRUE(request.orderByBottle);
    EXPECT_EQ(storedRequest(request.id), request);
    // Counts the fields of the raw document. A field missing from the written map could escape the
    // comparison above if reading it back fills in the same default.
    EXPECT_EQ(await(store->get(collection("customer_requests/") + request.id)).data.size(), 33);

    // Text that matches no catalogue row still gives a saved request, just without a proposed
    // supplier.
    const CustomerRequest unmatched = added("something rare from Islay");
    EXPECT_FALSE(unmatched.supplierId);
    EXPECT_FALSE(unmatched.orderByBottle);
    EXPECT_EQ(container->read(customerRequestsProvider).size(), 2);
}

TEST_F(CustomerRequestsTest, RefusedWritesFailWithTheirMessageAndPutTheListBack)
{
    // An armed fault spoils one commit and is then spent: the add further down succeeds without
    // disarming it, and the fault has to be armed again for the next failure.
    faults->arm("customer_requests", test::CommitFault::refusal);
    NewCustomerRequest given{.productText = "Talisker 10", .customerName = "Ann"};
    try {
        await(requests().add(given));
        FAIL() << "the add should fail";
    } catch (const Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(CustomerRequestsNotifier::kSaveFailed));
    }
    EXPECT_TRUE(container->read(customerRequestsProvider).isEmpty());

    const CustomerRequest request = added();
    faults->arm("customer_requests", test::CommitFault::refusal);
    EXPECT_THROW(await(requests().setLongTerm(request.id, true)), Error);
    // The list and the store must agree after a refusal, so the flag is back to false in both.
    EXPECT_FALSE(shown(request.id)->longTerm);
    EXPECT_FALSE(storedRequest(request.id).longTerm);
}

TEST_F(CustomerRequestsTest, StatusesStampArrivalOnceAndContactClearsTheCallOwed)
{
    const CustomerRequest request = added();
    await(requests().setStatus(request.id, RequestStatus::arrived));
    const QDateTime firstArrival = now;
    // An hour passes before the same status is set again. The arrival time must stay at the first
    // press, yet the second press is still logged, which makes two actions.
    now = now.addSecs(3600);
    await(requests().setStatus(request.id, RequestStatus::arrived));
    CustomerRequest held = *shown(request.id);
    EXPECT_EQ(held.arrivedAt, firstArrival);
    ASSERT_EQ(held.actions.size(), 2);
    EXPECT_EQ(held.actions.at(1).text, "Status → Arrived");
    EXPECT_EQ(held.actions.at(1).kind, RequestActionKind::statusChange);
    // An arrived request that nobody has been contacted about counts as a call owed;
    // markContacted() takes it out of the count.
    EXPECT_EQ(container->read(requestsNeedingContactCountProvider), 1);

    await(requests().markContacted(request.id));
    EXPECT_EQ(container->read(requestsNeedingContactCountProvider), 0);
    EXPECT_EQ(shown(request.id)->contactedAt, now);
    EXPECT_EQ(storedRequest(request.id), *shown(request.id));
    // An id not on the list changes nothing.
    await(requests().addAction("nobody", "rang"));
    EXPECT_EQ(container->read(customerRequestsProvider).size(), 1);
}

TEST_F(CustomerRequestsTest, ChoosingASupplierTakesItsRowOrEmptiesTheRowFields)
{
    const CustomerRequest request = added();
    await(requests().setSupplier(request.id, QString("other")));
    CustomerRequest held = *shown(request.id);
    EXPECT_EQ(held.supplierId, "other");
    EXPECT_EQ(held.supplierName, "Other Ltd");
    // This supplier has no matching catalogue row, so the fields copied from Ward's row must be
    // emptied. Left in place, they would put one supplier's code and price on another's request.
    EXPECT_FALSE(held.supplierProductId || held.supplierCode || held.supplierUnitPrice || held.supplierPackSize);
    EXPECT_FALSE(held.orderByBottle);

    await(requests().setSupplier(request.id, QString("ward")));
    held = *shown(request.id);
    EXPECT_EQ(held.supplierProductId, "row-ci12");
    EXPECT_EQ(held.supplierUnitPrice, 10.0);

    // An id that isn't among the suppliers is kept, and serves as the name too, so the request
    // never shows a blank supplier.
    await(requests().setSupplier(request.id, QString("unknown")));
    EXPECT_EQ(shown(request.id)->supplierName, "unknown");
    await(requests().setSupplier(request.id, std::nullopt));
    EXPECT_FALSE(shown(request.id)->supplierId);
    EXPECT_EQ(storedRequest(request.id), *shown(request.id));
}

TEST_F(CustomerRequestsTest, StaleAfterAFortnightRecountedHourly)
{
    const CustomerRequest request = added();
    CustomerRequest longTerm = added("Glenfarclas 25");
    // Just as old as the first request, but marked long term, so it must stay out of the stale
    // list however long it waits.
    await(requests().setLongTerm(longTerm.id, true));
    const QDateTime touched = shown(request.id)->updatedAt;
    EXPECT_TRUE(container->read(staleRequestsProvider).isEmpty());
    // Thirteen days and 23 hours on, nothing is stale; the hour after, the hourly
    // recount finds it without any change to the list.
    timers.advance(std::chrono::hours(13 * 24 + 23));
    EXPECT_TRUE(container->read(staleRequestsProvider).isEmpty());
    // 13 × 24 + 23 is 335 hours, and one more makes 336, exactly 14 days since the request was
    // last updated. The limit is therefore reached at 14 days, not after them.
    timers.advance(1h);
    ASSERT_EQ(touched.daysTo(now), 14);
    const QList<CustomerRequest> stale = container->read(staleRequestsProvider);
    ASSERT_EQ(stale.size(), 1);
    EXPECT_EQ(stale.at(0).id, request.id);
}

TEST_F(CustomerRequestsTest, AnUnreadableRequestIsLeftOutOfTheList)
{
    const CustomerRequest request = added();
    // The number where the name should be text makes this document unreadable as a request.
    await(store->set(collection("customer_requests/bad"), {{"id", "bad"}, {"customerName", qint64(7)}}));
    // Written after the bad document, so once it shows, the list has been refreshed past the bad
    // one. Without that wait, the absence of "bad" could just mean that the change hadn't arrived
    // yet.
    CustomerRequest other = request;
    other.id = "other";
    await(store->set(collection("customer_requests/other"), other.toMap()));
    ASSERT_TRUE(processUntil([&] { return shown("other").has_value(); }));
    EXPECT_FALSE(shown("bad"));
    EXPECT_TRUE(shown(request.id));
}

TEST_F(CustomerRequestsTest, ImportingTheSameRowsAgainAddsNothing)
{
    CustomerRequest first;
    first.id = "sheet-1";
    first.productText = "Talisker 10";
    first.createdAt = now;
    first.updatedAt = now;
    // The two rows differ in nothing but their id, and both are added, so rows are recognised by
    // id and not by their content.
    CustomerRequest second = first;
    second.id = "sheet-2";
    EXPECT_EQ(await(requests().importAll({first, second})), 2);
    // The result counts the rows added, not the rows given, so a repeated import returns 0.
    EXPECT_EQ(await(requests().importAll({first, second})), 0);
    EXPECT_EQ(container->read(customerRequestsProvider).size(), 2);
    EXPECT_EQ(await(requests().importAll({})), 0);
}

} // namespace

#include "providers/purchasing/customer_request_ordering.h"
#include "providers/purchasing/supplier_orders_provider.h"

namespace {

// Reuses the suppliers, catalogue row and fault store of the request tests, and adds a reader for
// orders as stored.
class CustomerRequestOrderingTest : public CustomerRequestsTest {
protected:
    SupplierOrder storedOrder(const QString& id)
    {
        return SupplierOrder::fromMap(await(store->get(collection("supplier_orders/") + id)).data);
    }
};

TEST_F(CustomerRequestOrderingTest, ANewDraftThenTheSameDraftGainLinesAndNoteBlocks)
{
    // Builds the order list before anything is ordered, so that it is already there to take in the
    // new draft.
    container->read(supplierOrdersProvider);
    const CustomerRequest first = added();
    const SupplierOrder made = await(putRequestOnOrder(*container, first, std::nullopt));
    EXPECT_EQ(made.supplierId, "ward");
    ASSERT_EQ(made.lines.size(), 1);
    // Two bottles are wanted and the request is ordered by the bottle, so the line is two "cases"
    // of a pack of one, not two cases of six.
    EXPECT_EQ(made.lines.at(0).casesOrdered, 2);
    EXPECT_EQ(made.lines.at(0).packSize, 1);
    EXPECT_EQ(storedOrder(made.id), made);
    const CustomerRequest ordered = *shown(first.id);
    EXPECT_EQ(ordered.status, RequestStatus::ordered);
    EXPECT_EQ(ordered.supplierOrderId, made.id);
    EXPECT_EQ(ordered.actions.last().text, "Added to draft order for Ward Wines");
    EXPECT_FALSE(ordered.actions.last().by);
    EXPECT_EQ(storedRequest(first.id), ordered);

    // The draft is looked for in the list, which may trail the write, so the test waits until it
    // is offered.
    ASSERT_TRUE(processUntil([&] { return requestDraftCandidate(container->read(supplierOrdersProvider), "ward").has_value(); }));
    const std::optional<SupplierOrder> draft = requestDraftCandidate(container->read(supplierOrdersProvider), "ward");
    const CustomerRequest second = added("Caol Ila 12yo", "Ann Lee");
    const SupplierOrder grown = await(putRequestOnOrder(*container, second, draft));
    EXPECT_EQ(grown.id, made.id);
    // Both requests are for the same product, yet they keep separate lines and each has its own
    // note block, so the bottles can be traced to their customers.
    EXPECT_EQ(grown.lines.size(), 2);
    EXPECT_EQ(grown.notes->count("Customer requests — do not shelve:"), 2);
    EXPECT_EQ(storedOrder(made.id), grown);
}

TEST_F(CustomerRequestOrderingTest, ARequestOrderedFromAStaleScreenIsNotOrderedAgain)
{
    container->read(supplierOrdersProvider);
    const CustomerRequest request = added();
    const SupplierOrder made = await(putRequestOnOrder(*container, request, std::nullopt));
    // The same card pressed again, as it was shown before the first order.
    try {
        // The request passed in is the copy from before the first order, still marked as noted.
        // The refusal must therefore rest on the request's present state and not on the argument.
        await(putRequestOnOrder(*container, request, std::nullopt));
        FAIL() << "the request should be refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), kRequestOrderedAlready);
    }
    EXPECT_EQ(storedOrder(made.id).lines.size(), 1);
    EXPECT_EQ(await(store->get(platform::Query(collection("supplier_orders")))).documents.size(), 1);
}

// The order was written but the request's move to it refused: the order names the
// request, so the next press finds it there and adds no second line.
TEST_F(CustomerRequestOrderingTest, ARequestWhoseMoveWasRefusedIsFoundOnItsOrderWhenPressedAgain)
{
    container->read(supplierOrdersProvider);
    const CustomerRequest request = added();
    // Armed after the request was added, so the fault hits the second write of
    // putRequestOnOrder(): the order is already stored when the request's change is refused.
    faults->arm("customer_requests", test::CommitFault::refusal);
    EXPECT_THROW(await(putRequestOnOrder(*container, request, std::nullopt)), Error);
    const QList<platform::DocumentSnapshot> written = await(store->get(platform::Query(collection("supplier_orders")))).documents;
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(SupplierOrder::fromMap(written[0].data).requestIds, QStringList{request.id});

    // The fault is spent, so this press can finish the job. It names no draft, yet must return the
    // existing order by the request id kept on it, and then move the request to ordered.
    const SupplierOrder found = await(putRequestOnOrder(*container, request, std::nullopt));
    EXPECT_EQ(found.id, written[0].id);
    EXPECT_EQ(storedOrder(found.id).lines.size(), 1);
    EXPECT_EQ(await(store->get(platform::Query(collection("supplier_orders")))).documents.size(), 1);
    EXPECT_EQ(storedRequest(request.id).status, RequestStatus::ordered);
    EXPECT_EQ(storedRequest(request.id).supplierOrderId, found.id);
}

// The new order's write was done but its answer lost: the list shows the order the store
// holds, so the screen offers it as the draft, where a put-back would hide it until the
// order next changed.
TEST_F(CustomerRequestOrderingTest, AnOrderWhoseAnswerWasLostIsShownAsStored)
{
    container->read(supplierOrdersProvider);
    const CustomerRequest request = added();
    // Unlike a refusal, this fault lets the commit through and then reports a failure, so the
    // caller can't tell from the error whether the order exists.
    faults->arm("supplier_orders", test::CommitFault::lostAnswer);
    EXPECT_THROW(await(putRequestOnOrder(*container, request, std::nullopt)), Error);
    // Read as the failure is told, before the live list could bring the order back.
    const std::optional<SupplierOrder> draft = requestDraftCandidate(container->read(supplierOrdersProvider), "ward");
    const QList<platform::DocumentSnapshot> written = await(store->get(platform::Query(collection("supplier_orders")))).documents;
    ASSERT_EQ(written.size(), 1);
    ASSERT_TRUE(draft);
    EXPECT_EQ(*draft, SupplierOrder::fromMap(written[0].data));
}

TEST_F(CustomerRequestOrderingTest, TheNewestDraftIsOfferedAndARefusedOrderLeavesTheRequest)
{
    const QDateTime day(QDate(2025, 5, 1), QTime(9, 0));
    SupplierOrder older = SupplierOrder::create({}, "ward", day);
    SupplierOrder newer = SupplierOrder::create({}, "ward", day.addDays(2));
    SupplierOrder sent = SupplierOrder::create({}, "ward", day.addDays(5));
    sent.status = SupplierOrderStatus::sent;
    SupplierOrder otherSupplier = SupplierOrder::create({}, "other", day.addDays(6));
    // The newer draft, two days after the first, wins over two later orders: one has already been
    // sent and the other belongs to another supplier. It is neither first nor last in the list, so
    // its position can't be what selects it.
    EXPECT_EQ(requestDraftCandidate({older, sent, newer, otherSupplier}, "ward")->id, newer.id);
    EXPECT_FALSE(requestDraftCandidate({sent, otherSupplier}, "ward"));

    container->read(supplierOrdersProvider);
    const CustomerRequest request = added();
    // Here the first of the two writes fails. The request must stay as noted in both the list and
    // the store, or it would count as ordered with no order behind it.
    faults->arm("supplier_orders", test::CommitFault::refusal);
    try {
        await(putRequestOnOrder(*container, request, std::nullopt));
        FAIL() << "the order should be refused";
    } catch (const Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(kAddToOrderFailed));
    }
    EXPECT_EQ(shown(request.id)->status, RequestStatus::noted);
    EXPECT_EQ(storedRequest(request.id).status, RequestStatus::noted);
}

} // namespace
