/*
 * Checks the plan made before an invoice is committed: the stock, price, label, audit and order
 * changes that follow from the ticks on its lines. The plan is worked out from the request, the
 * current catalogue rows and the cached products, and can be stored as JSON and read back
 * unchanged. The last test covers the identity of an invoice and the ids made from a seed, which
 * have to come out the same wherever they are computed.
 */
#include "utils/purchasing/invoice_commit_plan.h"

#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Row, product, variant and stock item share a number, so line(2) leads to row2, p2, v2 and item2.
// Tests may change the rows before planning, as plan() reads them when it is called.
struct CommitPlanFixture : ::testing::Test {
    QList<SupplierProduct> rows;
    Catalogue products;
    int ids = 0;

    void SetUp() override
    {
        for (int i = 1; i <= 3; ++i) {
            SupplierProduct row;
            row.id = QStringLiteral("row%1").arg(i);
            row.price = 60;
            row.packSize = 6;
            row.shopifyVariantId = QStringLiteral("v%1").arg(i);
            rows.append(row);
            ShopifyProduct product;
            product.id = QStringLiteral("p%1").arg(i);
            ProductVariant variant;
            variant.id = QStringLiteral("v%1").arg(i);
            variant.inventoryItemId = QStringLiteral("item%1").arg(i);
            product.variants = {variant};
            // The third variant is not in the cached catalogue.
            if (i < 3)
                products.append(makeProductRecord(product));
        }
    }
    // Numbered from 1. The case price of 66 stands against a reference of 60, and no action is
    // ticked, so a test has to switch on what it wants planned.
    InvoiceLine line(int row) const
    {
        return InvoiceLine{.productName = QStringLiteral("Gin %1").arg(row), .casePrice = 66, .caseQty = 2,
            .catalogueMatch = rows.at(row - 1), .referenceCaseCost = 60};
    }
    // Allocations belong to lines by position: the first inner list is for the first line.
    InvoiceCommitAsk ask(QList<InvoiceLine> lines, QList<LineAllocation> allocations = {}) const
    {
        InvoiceCommitAsk ask;
        ask.operationId = QStringLiteral("op1");
        ask.supplierId = QStringLiteral("s1");
        ask.supplierName = QStringLiteral("Speyside");
        ask.fileName = QStringLiteral("march.csv");
        ask.lines = std::move(lines);
        ask.allocations = std::move(allocations);
        ask.now = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
        return ask;
    }
    // Not const, because each id drawn moves the counter on; two plans made in one test get
    // different ids.
    InvoiceCommitPlan plan(const InvoiceCommitAsk& ask) { return planInvoiceCommit(ask, rows, products, [this] { return QStringLiteral("id%1").arg(++ids); }); }
};

TEST_F(CommitPlanFixture, StockOfOneItemAndLocationIsOneDeltaWhileTheReceiptKeepsItsRows)
{
    InvoiceLine gin = line(1);
    gin.receiveStock = true;
    InvoiceLine zero = line(2);
    zero.receiveStock = true;
    InvoiceLine missing = line(3);
    missing.receiveStock = true;
    const InvoiceCommitPlan made = plan(ask({gin, zero, missing},
        {{{"shop", 5}, {"shop", 7}, {"back", 0}}, {{"shop", 0}}, {{"shop", 3}}}));
    // The two rows for the shop merge into 5 + 7 = 12, while the row of 0 for the back gives no
    // change.
    EXPECT_EQ(made.deltas, (QList<StockDelta>{{12, "item1", "shop"}}));
    ASSERT_EQ(made.receipts.size(), 1);
    // The receipt keeps 5 and 7 apart, as they were entered, and drops only the row of 0.
    EXPECT_EQ(made.receipts[0].allocs, (QList<ReceivedAllocation>{{"shop", 5}, {"shop", 7}}));
    EXPECT_EQ(made.linesReceived, 1) << "rows of 0 receive nothing; a variant not cached is skipped";
    EXPECT_EQ(made.stockReference(), "Invoice import \u2014 Speyside");
}

TEST_F(CommitPlanFixture, PricesLabelsAndAuditsFollowTheTicks)
{
    InvoiceLine cost = line(1);
    cost.updateCostPrice = true;
    InvoiceLine sell = line(2);
    sell.updateSellPrice = true;
    sell.currentSellPrice = 20;
    sell.overrideSellPrice = 22.5;
    // Set up without a current sell price: it can be priced and labelled, but there is no old
    // value to record a change from.
    InvoiceLine fresh = line(2);
    fresh.updateSellPrice = true;
    fresh.overrideSellPrice = 18;
    InvoiceLine notCached = line(3);
    notCached.updateSellPrice = true;
    notCached.overrideSellPrice = 30;
    const InvoiceCommitPlan made = plan(ask({cost, sell, fresh, notCached}));
    ASSERT_EQ(made.catalogue.size(), 1);
    EXPECT_EQ(made.catalogue[0].price, 66.0) << "no bottle cost: the case price";
    EXPECT_TRUE(made.unitCosts.isEmpty() == false);
    // The reference row has a pack of 6, so 66 / 6 = 11 a bottle.
    EXPECT_EQ(made.unitCosts[0].cost, 11.0) << "the case price over the pack";
    // From the two lines for v2; the third variant has no cached product to price.
    EXPECT_EQ(made.prices.size(), 2);
    EXPECT_EQ(made.prices[0].price, "22.50");
    ASSERT_EQ(made.labels.size(), 2);
    EXPECT_EQ(made.labels[1].oldPrice, 0) << "no current price: a label from 0";
    ASSERT_EQ(made.audits.size(), 2) << "no audit without a current price, none for a variant not cached";
    EXPECT_EQ(made.audits[0].changeType, PriceChangeType::costPrice);
    EXPECT_EQ(made.audits[1].changeType, PriceChangeType::sellPrice);
    // One import session ties together the audits of a plan.
    EXPECT_EQ(made.audits[0].importSessionId, made.audits[1].importSessionId);
    // Only the line with a current price appears, since a change needs both an old and a new one.
    EXPECT_EQ(made.priceChanges, (QList<CommittedPriceChange>{{"22.50", "20.00", "p2", "Gin 2", "v2"}}));
    EXPECT_EQ(made.summary(), "1 cost price updated \u00b7 1 sell price adjusted \u00b7 0 lines received");
}

TEST_F(CommitPlanFixture, PurchaseOrderByTheChoice)
{
    InvoiceLine gin = line(1);
    gin.receiveStock = true;
    // Takes precedence over the case quantity of 2 read from the invoice, hence 3 cases on the
    // order. No allocations are given, so the order line follows the tick for receiving stock.
    gin.overrideQty = 3;
    InvoiceCommitAsk asked = ask({gin});
    asked.poMode = PoMode::createNew;
    const InvoiceCommitPlan created = plan(asked);
    ASSERT_TRUE(created.newOrder);
    EXPECT_EQ(created.newOrder->status, SupplierOrderStatus::received);
    EXPECT_EQ(created.newOrder->notes, "Created from invoice import: march.csv");
    ASSERT_EQ(created.newOrder->lines.size(), 1);
    EXPECT_EQ(created.newOrder->lines[0].casesOrdered, 3);
    EXPECT_EQ(created.newOrder->lines[0].packSize, 6);

    asked.lines = {line(1)};
    EXPECT_TRUE(plan(asked).newOrder->lines.isEmpty()) << "nothing to receive: an empty order still";
    // Linking without a chosen order leaves the plan with no link instead of failing.
    asked.poMode = PoMode::linkExisting;
    EXPECT_FALSE(plan(asked).linkOrderId) << "no order chosen";
    asked.selectedPoId = QStringLiteral("po7");
    EXPECT_EQ(plan(asked).linkOrderId, "po7");
    // The chosen order is still set, but the mode decides, so it is ignored.
    asked.poMode = PoMode::none;
    EXPECT_FALSE(plan(asked).linkOrderId);
}

TEST_F(CommitPlanFixture, FrozenPlanReadsBackAsMadeAndAMissingRowFailsFirst)
{
    // Ticks all three actions and fills the optional fields so that the JSON comparison has
    // something to lose in each part of the plan.
    InvoiceLine gin = line(1);
    gin.updateCostPrice = true;
    gin.updateSellPrice = true;
    gin.currentSellPrice = 20;
    gin.receiveStock = true;
    gin.abv = 41.5;
    InvoiceCommitAsk asked = ask({gin}, {{{"shop", 6}}});
    asked.poMode = PoMode::createNew;
    asked.email = QStringLiteral("ann@example.com");
    InvoiceCommitPlan made = plan(asked);
    EXPECT_EQ(InvoiceCommitPlan::fromJson(made.toJson()), made);
    // These two are filled in after planning, so they need a round trip of their own.
    made.invoiceIdentity = QStringLiteral("number:inv-1");
    made.stockLeftTo = QStringLiteral("Stock not received: received elsewhere.");
    EXPECT_EQ(InvoiceCommitPlan::fromJson(made.toJson()), made);
    // A number where text is expected is refused rather than read as an empty id.
    EXPECT_THROW(InvoiceCommitPlan::fromJson(QJsonObject{{"operationId", 3}}), Error);

    // The line still carries its own copy of the row, but planning looks it up among the current
    // rows and throws when it has gone.
    rows.removeFirst();
    EXPECT_THROW(plan(asked), Error);
}

TEST(InvoiceIdentity, TheSameInvoiceIsNamedAlikeOnEveryDeviceAndDayAndOthersApart)
{
    InvoiceExtractResult numbered;
    numbered.invoiceNumber = QStringLiteral(" INV-1 ");
    numbered.lines = {{QStringLiteral("Gin"), std::nullopt, 60, 2}};
    // Copies differ in one respect at a time: first without the number, then with another
    // quantity, so each comparison below tests a single source of identity.
    InvoiceExtractResult unnumbered = numbered;
    unnumbered.invoiceNumber.reset();
    InvoiceExtractResult otherLines = unnumbered;
    otherLines.lines[0].qty = 3;
    const QByteArray file("name,qty\nGin,2\n");
    // Trimmed and in lower case, so " INV-1 " and "inv-1" name one invoice.
    EXPECT_EQ(invoiceIdentityOf(numbered, file), QStringLiteral("number:inv-1")) << "the number first, as read";
    EXPECT_TRUE(invoiceIdentityOf(unnumbered, file).startsWith(QStringLiteral("file:")));
    // With a file at hand the lines read from it don't count, so reading the same file differently
    // keeps its identity.
    EXPECT_EQ(invoiceIdentityOf(otherLines, file), invoiceIdentityOf(unnumbered, file)) << "the same file";
    EXPECT_NE(invoiceIdentityOf(unnumbered, QByteArray("name,qty\nGin,3\n")), invoiceIdentityOf(unnumbered, file));
    EXPECT_TRUE(invoiceIdentityOf(unnumbered, std::nullopt).startsWith(QStringLiteral("read:")));
    // With neither number nor file the lines are all that is left, and a quantity of 3 instead of
    // 2 sets the invoices apart.
    EXPECT_NE(invoiceIdentityOf(otherLines, std::nullopt), invoiceIdentityOf(unnumbered, std::nullopt));
    EXPECT_EQ(invoiceIdentityOf(std::nullopt, std::nullopt), QString());
    // Ids made from one seed are the same, in order, wherever they are made.
    std::function<QString()> a = idsFrom(QStringLiteral("s1/number:inv-1"));
    std::function<QString()> b = idsFrom(QStringLiteral("s1/number:inv-1"));
    // Takes the first id of one sequence to compare with the first of the other; the next draw
    // from the same sequence must differ.
    const QString first = a();
    EXPECT_EQ(first, b());
    EXPECT_NE(a(), first);
}

} // namespace
