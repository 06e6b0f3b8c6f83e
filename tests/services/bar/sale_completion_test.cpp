/*
 * Runs till sales and bar tabs through SaleCompletion against the prepared store, then looks at
 * the drafts, orders, stock and requests that result. A sale goes through three steps: create the
 * draft, complete it as a paid order, fulfil that order. Progress is kept under the sale's key, so
 * a repeated call carries on from the step that failed. Most of the later tests break one step, by
 * a refusal, a lost answer or a restart, and count requests to show that no draft or order is made
 * twice.
 */
#include "services/bar/drafts_fixture.h"
#include "services/bar/sale_completion.h"
#include "services/bar/unfulfilled_order_exception.h"
#include "services/online_store/store_outcome_unknown.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyData;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using Fault = FakeShopifyStore::Fault;

namespace {

using Tuple = std::tuple<QString, QString, qint64>;

// The reads after a lost answer, shortened.
const LostAnswerPauses kPauses{{std::chrono::milliseconds(10), std::chrono::milliseconds(20), std::chrono::milliseconds(40)}};

// The test framework makes a new object for each test, so neither the store nor the kept progress
// carries over between tests.
struct TillSales : test::DraftsFixture {
    std::shared_ptr<SaleCompletion> completion = std::make_shared<SaleCompletion>(kPauses, nullptr);
    int sales = 0;

    // Each call takes a new key, so a test that retries a sale must pass the same ShopSale again;
    // building it anew would start a second sale.
    ShopSale sale(QList<DraftOrderLineItem> lines, qint64 reduction = 0)
    {
        ShopSale s;
        s.saleKey = "sale-" + QString::number(++sales);
        s.lines = std::move(lines);
        s.reductionPence = reduction;
        return s;
    }
    // The shop is the default location for lines that name none. Exceptions from the completion
    // pass straight to the test.
    ShopSaleOrder complete(const ShopSale& s, std::optional<AppUser> staff = std::nullopt)
    {
        return await(completion->completeShopSale(drafts, s, std::move(staff), shop));
    }
    // The draft is found through the order it became, so this works once the sale is completed.
    // The reference points into the store's own data.
    const FakeShopifyData::DraftOrder& draftOf(const ShopSaleOrder& sold)
    {
        for (const auto& draft : std::as_const(store.data().draftOrders)) {
            if (draft.orderId == sold.orderId)
                return draft;
        }
        throw std::runtime_error("no draft order for the sale");
    }
    // Works for sales and tabs, whose tasks give different results. Another kind of exception
    // passes through and fails the test; if nothing is thrown, the failure is recorded and an
    // empty exception lets the test run on.
    template <typename T>
    UnfulfilledOrderException unfulfilled(QCoro::Task<T>&& task)
    {
        try {
            await(std::move(task));
        } catch (const UnfulfilledOrderException& e) {
            return e;
        }
        ADD_FAILURE() << "expected the order to stay unfulfilled";
        return UnfulfilledOrderException({}, {}, {});
    }
};

TEST_F(TillSales, TheSaleIsAPaidOrderTaggedWithTheStaffCustomerAndReduction)
{
    struct Row {
        const char* name;
        qint64 reduction;
        std::optional<QString> label, customerId, email;
        std::optional<AppUser> staff;
        // what the draft order carries
        std::optional<FakeShopifyData::AppliedDiscount> discount;
        QString customerId_, email_;
        QStringList tags;
        QList<QPair<QString, QString>> attributes;
    };
    const AppUser ann{.id = "u-1", .name = "Ann"};
    const QPair<QString, QString> posSale{"tab_name", "POS Sale"};
    // 250 pence becomes a fixed amount of 2.5, titled "Discount" when no label is given. A
    // customer id wins over an e-mail address, which is then left blank, and an id that is not in
    // the store's own form, such as "42", is dropped. A staff member without a name gets the id
    // attribute but no name attribute and no tag.
    const QList<Row> rows{
        {"no reduction, customer or staff", 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "", "",
            {"pos-sale"}, {posSale}},
        {"250 pence without a label", 250, std::nullopt, "", "ann@example.com", std::nullopt,
            FakeShopifyData::AppliedDiscount{2.5, "FIXED_AMOUNT", "Discount"}, "", "ann@example.com", {"pos-sale"}, {posSale}},
        {"a labelled reduction and a customer id", 300, "Staff + Loyalty (30 pts)", "gid://shopify/Customer/9", "ann@example.com",
            ann, FakeShopifyData::AppliedDiscount{3.0, "FIXED_AMOUNT", "Staff + Loyalty (30 pts)"}, "gid://shopify/Customer/9", "",
            {"pos-sale", "staff:Ann"}, {posSale, {"staff_name", "Ann"}, {"staff_id", "u-1"}}},
        {"a customer id that is no customer's, no e-mail", 0, std::nullopt, "42", "", AppUser{.id = "u-2"}, std::nullopt, "", "",
            {"pos-sale"}, {posSale, {"staff_id", "u-2"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShopSale s = sale({line(gin, "Kestrel Gin", 1, 32, shop)}, row.reduction);
        s.reductionLabel = row.label;
        s.customerId = row.customerId;
        s.customerEmail = row.email;
        const ShopSaleOrder sold = complete(s, row.staff);
        const FakeShopifyData::Order& paid = order(sold.orderId);
        EXPECT_EQ(sold.orderName, paid.name);
        EXPECT_EQ(paid.financialStatus, "PAID");
        EXPECT_EQ(store.data().fulfillmentStatus(paid), "FULFILLED");
        const FakeShopifyData::DraftOrder& draft = draftOf(sold);
        // The tags are copied because the mark is taken out before comparing; exactly one mark
        // must be there, and the rest must equal the row's list.
        QStringList tags = draft.tags;
        EXPECT_EQ(tags.removeIf([](const QString& tag) { return tag.startsWith(SaleCompletion::kCompletionMarkPrefix); }), 1)
            << "the completion's mark";
        EXPECT_EQ(tags, row.tags);
        EXPECT_FALSE(draft.tags.contains("bar-tab")) << "a till sale is never an open tab";
        // The lists are compared in order, so the sale key must be the last attribute.
        QList<QPair<QString, QString>> attributes = row.attributes;
        attributes.append({"sale_key", s.saleKey});
        EXPECT_EQ(draft.customAttributes, attributes) << "the sale key finds the draft again when an answer is lost";
        EXPECT_EQ(draft.customerId, row.customerId_);
        EXPECT_EQ(draft.email, row.email_);
        EXPECT_EQ(draft.appliedDiscount.has_value(), row.discount.has_value());
        // The check above does not stop the test, so both values are tested again before they are
        // read.
        if (draft.appliedDiscount && row.discount) {
            EXPECT_EQ(draft.appliedDiscount->value, row.discount->value);
            EXPECT_EQ(draft.appliedDiscount->valueType, row.discount->valueType);
            EXPECT_EQ(draft.appliedDiscount->title, row.discount->title);
        }
    }
}

TEST_F(TillSales, EachLineLeavesFromItsOwnLocationAtTheTillsPrice)
{
    // The till's catalogue still has the gin at 30.00; the store has moved it to 32.00.
    const ShopSaleOrder mixed = complete(sale({line(gin, "Kestrel Gin", 1, 30, shop), line(whisky, "Brindle's Bar Whisky 25ml", 2, 4.5, bar),
        DraftOrderLineItem{"pending", "Corkage", 1, std::nullopt, 5}}));
    EXPECT_EQ(order(mixed.orderId).totalPrice, "44.00") << "30.00 + 2 × 4.50 + 5.00";
    // The corkage line has no variant and so appears in no fulfilment order, although it counts in
    // the total.
    EXPECT_EQ(fulfillmentOrders(mixed.orderId), (QList<Tuple>{{"Shop", "CLOSED", 0}, {"Brindle's Bar", "CLOSED", 0}}));
    EXPECT_EQ(onHand(gin, shop), 9);
    EXPECT_EQ(onHand(whisky, bar), 8);

    // No bar location held: the bar line has none, so it stays with the shop's lines.
    const ShopSaleOrder noBar = complete(sale({line(gin, "Kestrel Gin", 1, 32, shop), line(whisky, "Brindle's Bar Whisky 25ml", 1, 4.5, "")}));
    // An empty location id is treated like none, and the default location, the shop, takes the
    // line.
    EXPECT_EQ(fulfillmentOrders(noBar.orderId), (QList<Tuple>{{"Shop", "CLOSED", 0}}));
    // The earlier whisky left from the bar, so the shop's 10 drops by this one unit.
    EXPECT_EQ(onHand(whisky, shop), 9);

    // A gift card sold alone is paid but not fulfilled.
    const ShopSaleOrder card = complete(sale({line(giftCard, "Kestrel Gift Card", 1, 25, shop)}));
    EXPECT_EQ(order(card.orderId).financialStatus, "PAID");
    // The line names the shop, yet the fulfilment order is still at the warehouse with its unit
    // open: no move was made either.
    EXPECT_EQ(fulfillmentOrders(card.orderId), (QList<Tuple>{{"Warehouse", "OPEN", 1}}));
}

TEST_F(TillSales, ASaleIsResumedFromTheStepThatFailedAndNeverMadeTwice)
{
    const ShopSale s = sale({line(gin, "Kestrel Gin", 1, 32, shop)});

    // The completion is refused: the draft stays, and the next call completes that draft.
    store.inject(Fault{Fault::Kind::UserErrors, "CompleteDraftOrder", 500, {"Draft order is being edited"}});
    EXPECT_THROW(complete(s), ShopifyException);
    ASSERT_EQ(store.data().draftOrders.size(), 1);
    store.inject(Fault{Fault::Kind::UserErrors, "FulfillOrder", 500, {"Location is inactive"}});
    // This second call completes the kept draft and then fails at fulfilment. The customer has
    // paid by then, so the error carries the order's name instead of looking like a failed sale.
    const UnfulfilledOrderException failure = unfulfilled(completion->completeShopSale(drafts, s, std::nullopt, shop));
    ASSERT_EQ(store.data().orders.size(), 1);
    const FakeShopifyData::Order& paid = *store.data().orders.cbegin();
    EXPECT_EQ(failure.orderName(), paid.name);
    EXPECT_EQ(failure.reason(), "Fulfilment failed: Location is inactive");

    // The paid order is only fulfilled now; then the same order is given without asking.
    store.clearLog();
    const ShopSaleOrder sold = complete(s);
    EXPECT_EQ(sold, (ShopSaleOrder{paid.id, paid.name}));
    // Neither earlier step may be sent again, as the kept progress already holds the order.
    EXPECT_EQ(store.operations().count("CreateBarTab") + store.operations().count("CompleteDraftOrder"), 0);
    EXPECT_EQ(store.data().fulfillmentStatus(paid), "FULFILLED");
    store.clearLog();
    // A finished sale is answered from the kept progress alone, so no request goes out.
    EXPECT_EQ(complete(s), sold);
    EXPECT_TRUE(store.operations().isEmpty());
    EXPECT_EQ(store.data().draftOrders.size(), 1);
    EXPECT_EQ(store.data().orders.size(), 1);
}

TEST_F(TillSales, ACompletionWhoseAnswerWasLostIsNotSentAgain)
{
    const ShopSale s = sale({line(gin, "Kestrel Gin", 1, 32, shop)});
    // A 503 does not tell whether the store acted, so the completion asks the store before it
    // reports the outcome as unknown.
    store.inject(Fault{Fault::Kind::HttpStatus, "CompleteDraftOrder", 503});
    EXPECT_THROW(complete(s), StoreOutcomeUnknown) << "asked at once, the store shows it not completed";
    // The store had completed it after all, with the mark its request carried.
    const QString draftId = store.data().draftOrders.cbegin().key();
    // The mark is kept before the outcome is known, so it can be compared later with what the
    // store holds.
    const std::optional<SaleCompletionProgress> sent = completion->progress(SaleCompletion::tillSaleKey(s.saleKey));
    ASSERT_TRUE(sent && sent->completionMark);
    // The failed request changed nothing in the store, so the test plays out the late completion
    // by hand, tag first and then the order.
    store.data().draftOrders[draftId].tags.append(*sent->completionMark);
    store.data().completeDraftOrder(draftId, false);

    store.clearLog();
    const ShopSaleOrder sold = complete(s);
    // The retry learns from the store that the draft is already an order, so fulfilment is the one
    // step left.
    EXPECT_EQ(store.operations().count("CompleteDraftOrder"), 0);
    EXPECT_EQ(sold.orderId, store.data().draftOrders[draftId].orderId);
    EXPECT_EQ(store.data().fulfillmentStatus(order(sold.orderId)), "FULFILLED");
}

TEST_F(TillSales, ASaleUnderWayOrWithoutAKeyOrClientIsRefused)
{
    const ShopSale s = sale({line(gin, "Kestrel Gin", 1, 32, shop)});
    // The task starts running when it is called and stops at its first wait, so the sale is
    // already under way when the second call comes. It must be awaited afterwards so that the
    // first sale can finish.
    auto first = completion->completeShopSale(drafts, s, std::nullopt, shop);
    EXPECT_EQ(failureOf(completion->completeShopSale(drafts, s, std::nullopt, shop)), "This sale is already being completed.");
    await(std::move(first));
    EXPECT_EQ(store.data().orders.size(), 1);

    ShopSale unkeyed = sale({line(gin, "Kestrel Gin", 1, 32, shop)});
    unkeyed.saleKey.clear();
    EXPECT_THROW(complete(unkeyed), Error);
    store.clearLog();
    // A missing client has to be noticed before the first step, which the empty request log shows.
    EXPECT_THROW(await(completion->completeShopSale(nullptr, sale({}), std::nullopt, shop)), Error);
    EXPECT_TRUE(store.operations().isEmpty()) << "nothing is sent without a client";
}

TEST_F(TillSales, ATabIsCompletedFromTheBarOrWhereTheStorePutItWithoutABarLocation)
{
    // The tab's line names no location, so the bar passed to completeTab is what moves it away
    // from the warehouse.
    const DraftOrder tab = await(drafts->createBarTab("Table 4", {line(whisky, "Whisky", 2, 4.5)}));
    const QString name = await(completion->completeTab(drafts, tab, bar));
    EXPECT_EQ(name, order(store.data().draftOrders[tab.id].orderId).name);
    EXPECT_EQ(fulfillmentOrders(store.data().draftOrders[tab.id].orderId), (QList<Tuple>{{"Brindle's Bar", "CLOSED", 0}}));

    const DraftOrder unplaced = await(drafts->createBarTab("Table 5", {line(whisky, "Whisky", 1, 4.5)}));
    // Clearing the log here keeps the move made for the first tab out of the count below.
    store.clearLog();
    await(completion->completeTab(drafts, unplaced, ""));
    EXPECT_EQ(store.operations().count("MoveFulfillmentOrder"), 0) << "no move to an empty location";
    EXPECT_EQ(fulfillmentOrders(store.data().draftOrders[unplaced.id].orderId), (QList<Tuple>{{"Warehouse", "CLOSED", 0}}));

    // A tab closed at no value whose fulfilment failed is only fulfilled when tried again.
    const DraftOrder staffDrinks = await(drafts->createBarTab("Staff", {line(whisky, "Whisky", 1, 4.5)}));
    store.inject(Fault{Fault::Kind::UserErrors, "FulfillOrder", 500, {"Location is inactive"}});
    const UnfulfilledOrderException failure = unfulfilled(completion->finaliseTab(drafts, staffDrinks, bar));
    const FakeShopifyData::Order& closed = order(store.data().draftOrders[staffDrinks.id].orderId);
    EXPECT_EQ(failure.orderName(), closed.name);
    store.clearLog();
    // The second call returns the same order name without discounting or closing the tab again;
    // the 4.50 drink stays at 0.00.
    EXPECT_EQ(await(completion->finaliseTab(drafts, staffDrinks, bar)), closed.name);
    EXPECT_EQ(store.operations().count("ApplyPosDiscount") + store.operations().count("FinaliseBarTab"), 0);
    EXPECT_EQ(store.data().fulfillmentStatus(closed), "FULFILLED");
    EXPECT_EQ(closed.totalPrice, "0.00");
}

// Each step answered after the client gave up, with the store having done it, or not
// carried out at all: the call finds out from the store in the same call, and the sale
// is one draft, one order, fulfilled, with no step sent twice.
TEST_F(TillSales, AnAnswerLostAfterTheClientGaveUpIsAskedOfTheStoreAndNothingIsDoneTwice)
{
    struct Row {
        const char* name;
        const char* operation; // the root field answered late
        const char* sent; // the operation name that must be sent once only
        bool carriedOut = true; // false: the store never does it
    };
    const Row rows[] = {
        {"draft created, answer late", "draftOrderCreate", "CreateBarTab"},
        {"draft completed, answer late", "draftOrderComplete", "CompleteDraftOrder"},
        {"fulfilled, answer late", "fulfillmentCreateV2", "FulfillOrder"},
    };
    // This client waits 300, shorter than the delay of 1500 set below, so it gives up while the
    // store still carries out the step.
    const auto impatient = std::make_shared<ShopifyDraftOrdersApi>(makeClient(60'000, 300));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one store, so growth is measured from these counts rather than from zero.
        const qsizetype drafts0 = store.data().draftOrders.size();
        const qsizetype orders0 = store.data().orders.size();
        store.clearLog();
        store.answerLate(row.operation, 1500);
        const ShopSale s = sale({line(gin, "Kestrel Gin", 1, 32, shop)});
        const ShopSaleOrder sold = await(completion->completeShopSale(impatient, s, std::nullopt, shop));
        EXPECT_EQ(store.data().draftOrders.size(), drafts0 + 1);
        EXPECT_EQ(store.data().orders.size(), orders0 + 1);
        // One request per step shows that the lost answer was settled by reading from the store
        // and not by sending the step again.
        EXPECT_EQ(count(row.sent), 1);
        EXPECT_EQ(sold.orderName, order(sold.orderId).name);
        EXPECT_EQ(store.data().fulfillmentStatus(order(sold.orderId)), "FULFILLED");
        // The kept progress must reach its end as well, or a later call would try to fulfil the
        // order again.
        EXPECT_EQ(completion->progress(SaleCompletion::tillSaleKey(s.saleKey))->fulfilled, true);
    }

    // Never carried out: the look-up finds nothing, the unknown outcome is raised, and
    // the next call, finding nothing again, creates the draft once.
    const ShopSale s = sale({line(gin, "Kestrel Gin", 1, 32, shop)});
    const qsizetype drafts0 = store.data().draftOrders.size();
    store.inject(Fault{.kind = Fault::Kind::Silent, .match = "CreateBarTab"});
    EXPECT_THROW(await(completion->completeShopSale(impatient, s, std::nullopt, shop)), StoreOutcomeUnknown);
    EXPECT_EQ(store.data().draftOrders.size(), drafts0);
    store.clearLog();
    // This call uses the patient client. The kept progress says a creation was tried, so it
    // searches by key before creating; skipping the search could make a second draft.
    complete(s);
    EXPECT_EQ(count("FindSaleDraft"), 1);
    EXPECT_EQ(count("CreateBarTab"), 1);
    EXPECT_EQ(store.data().draftOrders.size(), drafts0 + 1);
}

TEST_F(TillSales, ADraftSentBeforeTheTillStoppedIsFoundByItsKeyAfterARestart)
{
    // The till stops after sending the draft and before its answer: all it kept is
    // that the creation was tried.
    const ShopSale s = sale({line(gin, "Kestrel Gin", 1, 32, shop)});
    std::optional<SaleCompletionProgress> kept;
    // The listener stands in for the till's own storage and keeps the latest progress. It writes
    // to a local by reference, so it must be removed before that local goes away.
    completion->setProgressListener([&](const QString&, const SaleCompletionProgress& progress) -> QCoro::Task<> {
        kept = progress;
        co_return;
    });
    std::optional<bool> triedWhenSent;
    std::optional<qsizetype> draftsWhenDone;
    // The two hooks look at the same request from both sides: what had been kept just before the
    // store acted, and how many drafts existed just after. Each records its first call, so the
    // later sales do not overwrite the values.
    store.onOperation("draftOrderCreate", FakeShopifyStore::Phase::Before, [&] {
        if (!triedWhenSent)
            triedWhenSent = kept && kept->draftCreationTried;
    });
    store.onOperation("draftOrderCreate", FakeShopifyStore::Phase::After, [&] {
        if (!draftsWhenDone)
            draftsWhenDone = store.data().draftOrders.size();
    });
    // The draft is made but its answer is lost, and the 503 on the search stops this call from
    // finding it. Without that second fault the sale would simply recover and finish here.
    store.hangUpAfter("draftOrderCreate");
    store.inject(Fault{Fault::Kind::HttpStatus, "FindSaleDraft", 503});
    EXPECT_THROW(complete(s), Error);
    // The listener is taken off now, because the other sales below would replace the kept progress
    // with their own.
    completion->setProgressListener({});
    EXPECT_EQ(triedWhenSent, true) << "the creation is kept as tried before it is sent";
    EXPECT_EQ(draftsWhenDone, 1);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->draftCreationTried);
    // Tried but with no id is the state a restart has to handle: the draft may or may not exist.
    EXPECT_FALSE(kept->draftOrderId);
    ASSERT_EQ(store.data().draftOrders.size(), 1);
    EXPECT_EQ(count("CreateBarTab"), 1) << "a write whose connection broke is not sent again underneath";

    // Other sales' drafts came after it.
    for (int i = 0; i < 3; ++i)
        complete(sale({line(rum, "Harbour Rum", 1, 28.5, shop)}));
    // A new object knows nothing of the earlier call, so all it can go on is the progress restored
    // on the next line.
    const auto restarted = std::make_shared<SaleCompletion>(kPauses, nullptr);
    restarted->restore(SaleCompletion::tillSaleKey(s.saleKey), *kept);
    store.clearLog();
    const ShopSaleOrder sold = await(restarted->completeShopSale(drafts, s, std::nullopt, shop));
    EXPECT_EQ(count("CreateBarTab"), 0);
    // One draft from before the restart and three from the other sales make 4, so the resumed sale
    // added none.
    EXPECT_EQ(store.data().draftOrders.size(), 4);
    EXPECT_EQ(store.data().orders.size(), 4);
    EXPECT_TRUE(draftOf(sold).customAttributes.contains(QPair<QString, QString>("sale_key", s.saleKey)));
}

TEST_F(TillSales, AStoreRefusalIsNotDoneAndIsNotAskedAfter)
{
    struct Row {
        const char* name;
        Fault fault;
    };
    // A status of 400 counts as a refusal, unlike the 503 used earlier, which leaves the outcome
    // open.
    const Row rows[] = {
        {"draft refused", Fault{Fault::Kind::UserErrors, "CreateBarTab", 500, {"Line items can't be blank"}}},
        {"completion refused", Fault{Fault::Kind::UserErrors, "CompleteDraftOrder", 500, {"Draft order is being edited"}}},
        {"draft refused with 400", Fault{Fault::Kind::HttpStatus, "CreateBarTab", 400}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype orders0 = store.data().orders.size();
        store.clearLog();
        store.inject(row.fault);
        // The unknown outcome is caught first so that it cannot pass for the expected refusal,
        // whatever its base class. Reaching the line after the call means that nothing was thrown.
        try {
            complete(sale({line(gin, "Kestrel Gin", 1, 32, shop)}));
            ADD_FAILURE() << "expected a refusal";
        } catch (const StoreOutcomeUnknown&) {
            ADD_FAILURE() << "a refusal is not an unknown outcome";
        } catch (const ShopifyException&) {
        }
        // A refusal is a definite answer, so neither look-up may be sent. Orders are counted
        // rather than drafts, because a refused completion leaves its draft behind.
        EXPECT_EQ(count("FindSaleDraft") + count("DraftOrderCompletion"), 0);
        EXPECT_EQ(store.data().orders.size(), orders0);
    }
}

} // namespace
