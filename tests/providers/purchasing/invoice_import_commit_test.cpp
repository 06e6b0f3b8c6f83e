// Committing invoice imports on the fake online store and one embedded store file: the
// requests each step makes, what a failure leaves, and a purchase order changed on
// another device meanwhile.
#include "models/purchasing/supplier_order.h"
#include "platform/document_store/document_store.h"
#include "platform/ids.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/purchasing/invoice_import_commit.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/supplier_order_receiving.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "services/online_store/shopify_exception.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

// A shop with two locations and two products, worked on by devices that share one store. Device 0
// does most of the committing, and device 1, named till-2 in messages, plays the other till. Tests
// build an ask, turn it into a plan with planOf() and run it with commitFailure(), then look at
// the fake shop and the stored documents.
class InvoiceCommitting : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache"), QStringLiteral("supplier_catalogue")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        shopLocation = shop.addLocation(QStringLiteral("Shop"));
        back = shop.addLocation(QStringLiteral("Warehouse"));
        gin = shop.product(shop.addProduct(QStringLiteral("Hedgerow Gin 70cl"), {QStringLiteral("20.00")})).variantIds[0];
        rum = shop.product(shop.addProduct(QStringLiteral("Dark Rum 70cl"), {QStringLiteral("25.00")})).variantIds[0];
        // Both products start with 2 bottles at the shop and none in the warehouse, so 12 bottles
        // received at the shop give 14.
        for (const QString& variant : {gin, rum}) {
            shop.stock(itemOf(variant), shopLocation, 2);
            shop.stock(itemOf(variant), back, 0);
        }
        for (int i = 0; i < devices->count(); ++i) {
            state::ProviderContainer& device = devices->device(i);
            await(device.notifier(productsProvider).downloadAll());
            // Planning reads this provider with an empty list as its fallback, so a plan made
            // before the download has arrived would be made without the products.
            ASSERT_TRUE(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 2; }));
        }
        for (const QString& variant : {gin, rum}) {
            // The supplier code is the part of the variant id after its last slash, which keeps
            // the two codes apart. A case of 6 at 60 puts the old cost at 10 a bottle.
            SupplierProduct row = SupplierProduct::create({.supplierId = QStringLiteral("s1"), .priceListId = QStringLiteral("pl1"),
                .supplierName = variant == gin ? QStringLiteral("Hedgerow Gin") : QStringLiteral("Dark Rum"),
                .supplierCode = variant.section(u'/', -1), .price = 60, .packSize = 6});
            row.shopifyVariantId = variant;
            rows.append(row);
        }
        // The rows are added on device 0 only. Another device gets them through the shared store,
        // so a test that plans on device 1 has to wait for them first.
        await(device(0).notifier(supplierCatalogueProvider).addProducts(rows));
        // Setting up has sent requests of its own; clearing the log makes calls() count only what
        // the test causes.
        devices->shop().clearLog();
    }
    state::ProviderContainer& device(int i) { return devices->device(i); }
    QString itemOf(const QString& variant) { return devices->shop().variant(variant).itemId; }
    qint64 available(const QString& variant, const QString& location)
    {
        return devices->shop().item(itemOf(variant)).levels[location].available;
    }
    qsizetype calls(const char* operation) { return devices->shop().operations().count(QString::fromLatin1(operation)); }
    QList<platform::DocumentSnapshot> stored(const QString& collection)
    {
        return await(devices->documents().get(platform::Query(devices->collection(collection)))).documents;
    }
    // Both lines cost 66 a case (was 60) and are received; the gin is sold for 22.50
    // (was 20.00) and arrives in two rows at the shop.
    InvoiceCommitAsk ask(PoMode mode = PoMode::none, std::optional<QString> order = std::nullopt)
    {
        InvoiceCommitAsk ask;
        ask.operationId = QStringLiteral("op-1");
        ask.supplierId = QStringLiteral("s1");
        ask.supplierName = QStringLiteral("Speyside Traders");
        ask.fileName = QStringLiteral("march.csv");
        for (const SupplierProduct& row : rows) {
            InvoiceLine line{.productName = row.supplierName, .casePrice = 66, .caseQty = 2, .catalogueMatch = row,
                .referenceCaseCost = 60, .currentSellPrice = 20};
            line.updateCostPrice = true;
            line.receiveStock = true;
            ask.lines.append(line);
        }
        ask.lines[0].updateSellPrice = true;
        ask.lines[0].overrideSellPrice = 22.5;
        // Allocations belong to lines by position. The gin's 5 and 7 make 12 bottles, as do the
        // rum's 12, which is 2 cases of 6 for each.
        ask.allocations = {{{shopLocation, 5}, {shopLocation, 7}}, {{back, 12}}};
        ask.poMode = mode;
        ask.selectedPoId = order;
        ask.now = devices->now();
        return ask;
    }
    // Plans from what the given device holds at this moment. New ids come from a random source, so
    // two plans of one ask are not identical; a test that runs a commit again keeps the plan and
    // passes the same one.
    InvoiceCommitPlan planOf(const InvoiceCommitAsk& asked, int on = 0)
    {
        return planInvoiceCommit(asked, device(on).read(supplierCatalogueProvider),
            device(on).read(allProductsUnfilteredProvider).valueOr({}), [] { return platform::uuidV4(); });
    }
    // Runs the plan and gives the failure's text, or an empty string when it succeeded. Each call
    // makes a new InvoiceImportCommit, so a second run can know of the first only through what was
    // stored, as after a restart of the program.
    QString commitFailure(int on, const InvoiceCommitPlan& plan)
    {
        try {
            InvoiceImportCommit commit(device(on));
            await(commit.run(plan, {}));
        } catch (...) {
            return failureText(std::current_exception());
        }
        return {};
    }
    // Writes an order in the sent state straight to the store, past the providers. Its one line is
    // 2 cases of 6 gin at 66 a case, the same 12 bottles that ask() receives.
    SupplierOrder putSent()
    {
        SupplierOrder order = SupplierOrder::create(
            {{std::nullopt, gin, QStringLiteral("Hedgerow Gin"), std::nullopt, std::nullopt, 2, 66.0, 6}}, "s1", devices->now());
        order.status = SupplierOrderStatus::sent;
        order.sentAt = devices->now();
        await(devices->documents().set(devices->collection("supplier_orders") + "/" + order.id, order.toMap()));
        return order;
    }
    // Reads the order from the store, not from a device's list. The order has to exist, since the
    // result is dereferenced without a check.
    SupplierOrder storedOrder(const QString& id)
    {
        return *await(device(0).read(supplierOrderRepositoryProvider)->getStored(id)).order;
    }

    std::unique_ptr<test::ShopDevices> devices;
    QString shopLocation, back, gin, rum;
    QList<SupplierProduct> rows;
};

TEST_F(InvoiceCommitting, TheCostsInOneRequestOnePriceCallAndOneAdjustmentOfMergedRows)
{
    const InvoiceCommitPlan plan = planOf(ask());
    EXPECT_EQ(commitFailure(0, plan), QString());
    EXPECT_EQ(calls("UpdateItemCosts"), 1);
    EXPECT_EQ(calls("BulkUpdateProductPrices"), 1);
    EXPECT_EQ(calls("MoveInventory"), 1);
    // The rows of 5 and 7 for one location are added together, so the gin goes from 2 to 14 by a
    // single adjustment.
    EXPECT_EQ(available(gin, shopLocation), 2 + 12);
    EXPECT_EQ(available(rum, back), 12);
    EXPECT_EQ(devices->shop().variant(gin).price, "22.50");
    // The shop keeps its cost per bottle: 66 a case divided by 6 is 11.
    EXPECT_EQ(devices->shop().item(itemOf(gin)).cost, "11");
    // Request bodies and operation names are logged side by side, so the position of a name also
    // finds its body.
    const QString move = QString::fromUtf8(QJsonDocument(devices->shop().graphqlBodies().at(
        devices->shop().operations().indexOf(QStringLiteral("MoveInventory")))).toJson());
    EXPECT_TRUE(move.contains(QStringLiteral("\"received\"")));
    // The supplier's name stands percent-encoded in the request, with the long dash as its three
    // UTF-8 bytes.
    EXPECT_TRUE(move.contains(QStringLiteral("Invoice%20import%20%E2%80%94%20Speyside%20Traders"))) << qPrintable(move);
    EXPECT_EQ(stored("price_audit").size(), 3) << "two costs, one selling price";
    EXPECT_EQ(stored("price_label_changes").size(), 1);
    EXPECT_EQ(device(0).read(supplierCatalogueProvider).at(0).price, 66);
    // The journal entry is kept after the commit, but closed. That is how the run below can be
    // refused instead of starting afresh.
    EXPECT_FALSE(device(0).read(operationJournalProvider)->find(InvoiceCommitPlan::kJournalKind, "op-1")->isOpen());
    EXPECT_FALSE(commitFailure(0, plan).isEmpty()) << "a finished commit is not run again";
    EXPECT_EQ(calls("MoveInventory"), 1);
}

TEST_F(InvoiceCommitting, ARefusalAtTheUnitCostsKeepsTheCataloguePricesAndResumesAfterTheLastStepDone)
{
    // The refusal meets the first run only; the second run further down passes the same step
    // without anything being lifted.
    devices->refuse(QStringLiteral("UpdateItemCosts"), QStringLiteral("Cost refused"));
    const InvoiceCommitPlan plan = planOf(ask());
    EXPECT_TRUE(commitFailure(0, plan).contains(QStringLiteral("Cost refused")));
    // The catalogue step comes before the unit costs and is not undone when they fail, while the
    // stock, which comes later, has not been touched.
    EXPECT_EQ(device(0).read(supplierCatalogueProvider).at(0).price, 66) << "what was done stays done";
    EXPECT_EQ(calls("MoveInventory"), 0);
    InvoiceImportCommit commit(device(0));
    const QList<OperationEntry> open = commit.unfinished(QStringLiteral("s1"));
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(open.at(0).problem->contains(QStringLiteral("Cost refused")));

    // The same plan carries the same operation id, and by it the run finds the open entry and goes
    // on from there. A catalogue step done twice would show as more than three audit records.
    EXPECT_EQ(commitFailure(0, plan), QString());
    EXPECT_EQ(available(gin, shopLocation), 14);
    EXPECT_EQ(stored("price_audit").size(), 3) << "nothing recorded twice";
    EXPECT_TRUE(commit.unfinished(QStringLiteral("s1")).isEmpty());
}

TEST_F(InvoiceCommitting, ALostAnswerAtTheStockIsSentAgainUnderItsKeyAndAddedOnce)
{
    // The shop carries out the adjustment, but its answer never arrives. The commit therefore
    // reports a failure although the stock already stands at 14.
    devices->loseAnswer(QStringLiteral("MoveInventory"));
    const InvoiceCommitPlan plan = planOf(ask());
    EXPECT_FALSE(commitFailure(0, plan).isEmpty());
    EXPECT_EQ(available(gin, shopLocation), 14);
    // The commit cannot know whether the bottles were added, so it has to send the request again.
    // Without the repeated key the gin would go from 14 to 26.
    EXPECT_EQ(commitFailure(0, plan), QString());
    EXPECT_EQ(available(gin, shopLocation), 14) << "the same key: added at most once";
    EXPECT_EQ(calls("UpdateItemCosts"), 1) << "the costs were done before";
}

TEST_F(InvoiceCommitting, AnOpenCommitBelongsToItsInvoiceAndAnotherIsNeverFinishedInItsPlace)
{
    InvoiceCommitAsk march = ask();
    march.operationId = QStringLiteral("op-march");
    march.invoiceIdentity = QStringLiteral("number:mar-1");
    devices->refuse(QStringLiteral("UpdateItemCosts"), QStringLiteral("Cost refused"));
    // March stops at the unit costs, before any stock was moved. The 14 bottles found later are
    // therefore April's alone.
    EXPECT_FALSE(commitFailure(0, planOf(march)).isEmpty());
    InvoiceImportCommit commit(device(0));
    // An open commit is looked up by supplier and invoice together. Going by the supplier alone
    // would offer March's commit to somebody importing April's invoice.
    EXPECT_FALSE(commit.unfinishedOf(QStringLiteral("s1"), QStringLiteral("number:apr-1")));
    ASSERT_TRUE(commit.unfinishedOf(QStringLiteral("s1"), QStringLiteral("number:mar-1")));

    // April's commit is April's own: its bottles are received, March's stays open.
    InvoiceCommitAsk april = ask();
    april.operationId = QStringLiteral("op-april");
    april.invoiceIdentity = QStringLiteral("number:apr-1");
    EXPECT_EQ(commitFailure(0, planOf(april)), QString());
    EXPECT_EQ(available(gin, shopLocation), 14);
    EXPECT_EQ(commit.unfinishedOf(QStringLiteral("s1"), QStringLiteral("number:mar-1"))->id, QStringLiteral("op-march"));
    EXPECT_FALSE(commit.unfinishedOf(QStringLiteral("s1"), QStringLiteral("number:apr-1")));
}

TEST_F(InvoiceCommitting, OneInvoiceCommittedOnTwoDevicesAtOnceIsCommittedOnce)
{
    // The second plan is made from device 1's own catalogue, which fills only after the rows have
    // come through the store.
    ASSERT_TRUE(processUntil([&] { return device(1).read(supplierCatalogueProvider).size() == 2; }));
    InvoiceCommitAsk first = ask();
    first.invoiceIdentity = QStringLiteral("number:inv-7");
    InvoiceCommitAsk second = first;
    // Only the operation id differs. The two commits are recognised as one piece of work by the
    // invoice's identity, not by their ids.
    second.operationId = QStringLiteral("op-2");
    // Till 1 is inside its commit, its claim on its way to the shared store, while till 2
    // commits the same invoice.
    devices->holdStoreWrite(0, QStringLiteral("work_claims"));
    auto held = std::make_shared<QString>();
    // The first commit is started and not awaited, because it cannot end before release() is
    // called below. Its lambda takes the device, the plan and the failure text as parameters,
    // since captures would not outlive this statement.
    const std::shared_ptr<const bool> done = devices->start(
        [](state::ProviderContainer& on, InvoiceCommitPlan plan, std::shared_ptr<QString> failure) -> QCoro::Task<> {
            try {
                co_await InvoiceImportCommit(on).run(std::move(plan), {});
            } catch (const std::exception& e) {
                *failure = errorMessage(e);
            }
        }(device(0), planOf(first), held));
    ASSERT_TRUE(processUntil([&] { return devices->holding(); }));
    // Till 2 runs its whole commit while till 1's claim is held back. When released, that claim
    // comes too late, and till 1 must give up without having moved stock.
    EXPECT_EQ(commitFailure(1, planOf(second, 1)), QString());
    devices->release();
    ASSERT_TRUE(processUntil([&] { return *done; }));
    EXPECT_EQ(*held, QStringLiteral("Committing invoice INV-7 from Speyside Traders was already done on till-2."));
    EXPECT_EQ(available(gin, shopLocation), 14);
    EXPECT_EQ(calls("MoveInventory"), 1);
    EXPECT_EQ(stored("price_audit").size(), 3);
    EXPECT_EQ(stored("price_label_changes").size(), 1);
    // The refused commit must not stay open on till 1, or it would be offered there for finishing
    // although the work is done.
    EXPECT_TRUE(InvoiceImportCommit(device(0)).unfinished(QStringLiteral("s1")).isEmpty());
}

TEST_F(InvoiceCommitting, ADeliveryReceivedOnItsOrderIsNotReceivedAgainThroughItsInvoice)
{
    const SupplierOrder order = putSent();
    // Receiving the order adds its 2 cases of 6, taking the gin from 2 to 14 before the invoice is
    // looked at.
    await(order_receiving::receive(device(1), order.id, shopLocation, QStringLiteral("Received from Speyside Traders")));
    EXPECT_EQ(available(gin, shopLocation), 14);
    InvoiceCommitAsk linking = ask(PoMode::linkExisting, order.id);
    linking.invoiceIdentity = QStringLiteral("number:inv-8");
    // The rum's line and its allocation are removed together, as the two lists are matched by
    // position. What is left is the gin, the delivery that is already in.
    linking.lines.removeLast();
    linking.allocations.removeLast();
    const InvoiceCommitPlan done = [&] {
        InvoiceImportCommit commit(device(0));
        return await(commit.run(planOf(linking), {}));
    }();
    // A second receipt would make it 26. The refused stock step does not stop the commit: it is
    // told in the summary, and the order still ends up received.
    EXPECT_EQ(available(gin, shopLocation), 14) << "one delivery, one receipt";
    EXPECT_TRUE(done.summary().contains(QStringLiteral("Stock not received: Receiving this purchase order was already done on till-2.")))
        << qPrintable(done.summary());
    EXPECT_EQ(storedOrder(order.id).status, SupplierOrderStatus::received);
}

TEST_F(InvoiceCommitting, PurchaseOrdersCreatedOrMarkedReceivedKeepingAnotherDevicesEdit)
{
    InvoiceCommitPlan created = planOf(ask(PoMode::createNew));
    EXPECT_EQ(commitFailure(0, created), QString());
    const SupplierOrder made = storedOrder(created.newOrder->id);
    EXPECT_EQ(made.status, SupplierOrderStatus::received);
    EXPECT_EQ(made.lines.size(), 2);

    const SupplierOrder sent = putSent();
    InvoiceCommitAsk linking = ask(PoMode::linkExisting, sent.id);
    linking.operationId = QStringLiteral("op-2");
    // Without lines the commit has nothing to price or receive, so what happens below comes from
    // its purchase order step.
    linking.lines = {};
    // Device B writes the order's notes while A's commit is on its way.
    SupplierOrder edited = sent;
    edited.notes = QStringLiteral("Driver calls ahead");
    await(device(1).notifier(supplierOrdersProvider).save(edited));
    // The ask names the order only by its id. The commit has to set the status on the order as it
    // is stored; writing an earlier copy back would lose the notes.
    EXPECT_EQ(commitFailure(0, planOf(linking)), QString());
    const SupplierOrder both = storedOrder(sent.id);
    EXPECT_EQ(both.status, SupplierOrderStatus::received);
    EXPECT_EQ(both.notes, "Driver calls ahead");
    EXPECT_TRUE(both.receivedAt);

    linking.operationId = QStringLiteral("op-3");
    linking.selectedPoId = QStringLiteral("gone");
    EXPECT_EQ(commitFailure(0, planOf(linking)), QString()) << "an order deleted meanwhile: nothing";
    // The two are the order created by the first commit and the one sent; the missing order has
    // not been made anew.
    EXPECT_EQ(stored("supplier_orders").size(), 2);
}

} // namespace
